/*
 * Runs platform::PulseSound against several kinds of server: a real one named by PULSE_SERVER, a
 * socket path that does not exist, a socket that accepts but never answers, and a pulseaudio
 * daemon started for one test on a machine without a sound card. writeTone and writeBytes build
 * the test files in a temporary folder. Tests that need a server skip when none is found, or fail
 * instead when VERBARO_REQUIRE_SERVICES is "1". CardlessServer starts its daemon detached, reads
 * its sinks through pactl and sends it SIGTERM when destroyed.
 */
#include "sound/PulseSound.h"

#include "platform/EnvOverride.h"
#include "platform/SilentServer.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Writes a mono 16-bit PCM wave of a 440 Hz tone.
void writeTone(const QString& path, std::chrono::milliseconds length) {
    constexpr quint32 rate = 22050;
    // The frame count is the rate times the length in seconds: 700 ms gives 22050 * 700 / 1000 =
    // 15435 frames, or 30870 data bytes at two bytes per frame.
    const auto frames = static_cast<quint32>(rate * length.count() / 1000);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size counts everything after this field: the 36 header bytes that follow plus the
    // samples, so 36 + 30870 for 700 ms.
    out << quint32(36 + frames * 2);
    out.writeRawData("WAVEfmt ", 8);
    // The fmt chunk is 16 bytes: format 1 (PCM), 1 channel, the rate, 44100 bytes per second, 2
    // bytes per frame and 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(frames * 2);
    // An amplitude of 8000 stays well inside the 16-bit range, so no sample overflows.
    for (quint32 i = 0; i < frames; ++i)
        out << qint16(8000 * std::sin(2 * M_PI * 440 * i / rate));
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class PulseSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test runs only when PULSE_SERVER is set and the server reports at least one device;
        // FAIL() returns from SetUp, so the skip after it is not reached.
        if (!qEnvironmentVariableIsSet("PULSE_SERVER") || sound.waveOutDeviceCount() == 0) {
            if (qgetenv("VERBARO_REQUIRE_SERVICES") == "1")
                FAIL() << "no PulseAudio server answers";
            GTEST_SKIP() << "no PulseAudio server (start scripts/services.sh)";
        }
    }
    QString path(const char* name) const { return dir.filePath(name); }

    // Built before `sound`, and removed with its files when the fixture is destroyed, so each test
    // gets a folder of its own.
    QTemporaryDir dir;
    platform::PulseSound sound;
};

// The server may give the stream's buffer to the sink a little ahead of
// real time, but never far ahead with the short buffer the player asks for.
TEST_F(PulseSoundTest, PlayWaveSyncReturnsOnlyAfterTheSoundHasPlayed) {
    constexpr auto length = 700ms;
    writeTone(path("tone.wav"), length);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(sound.playWaveSync(path("tone.wav")));
    // Elapsed time at least equal to the tone's length shows that the call waited for playback and
    // not just for the start of it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, length);
}

// A sound played without waiting: the call returns at once; each end comes
// later through the event loop, in the order asked, with whether the file
// played; a receiver gone by then hears nothing.
TEST_F(PulseSoundTest, PlayWaveEndsLaterThroughTheEventLoop) {
    // QCoreApplication keeps a reference to argc and uses argv, so both must outlive `app`; they
    // are locals of the whole test for that reason.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    writeTone(path("tone.wav"), 300ms);
    std::vector<bool> ends;
    bool goneHeard = false;
    QObject receiver;
    auto gone = std::make_unique<QObject>();
    sound.playWave(path("tone.wav"), gone.get(), [&](bool) { goneHeard = true; });
    // The first receiver is destroyed before the event loop runs, so its end must be dropped and
    // goneHeard stay false.
    gone.reset();
    sound.playWave(path("tone.wav"), &receiver, [&](bool played) { ends.push_back(played); });
    // This callback quits the loop, so the order check below also proves that the playing tone's
    // end arrived before the missing file's end.
    sound.playWave(path("missing.wav"), &receiver, [&](bool played) {
        ends.push_back(played);
        app.quit();
    });
    EXPECT_TRUE(ends.empty()) << "nothing ends before the call returned";
    // Only a guard against waiting for ever, not a measure of speed.
    QTimer::singleShot(60000, &app, [&] {
        ADD_FAILURE() << "no end came";
        app.quit();
    });
    app.exec();
    EXPECT_EQ(ends, (std::vector<bool>{true, false}));
    EXPECT_FALSE(goneHeard);
}

TEST_F(PulseSoundTest, CountsTheNullSink) {
    EXPECT_GE(sound.waveOutDeviceCount(), 1);
}

TEST_F(PulseSoundTest, FilesThatAreNoSoundAreNotPlayed) {
    writeBytes(path("text.wav"), "This is a note, not a recording.\n");
    writeBytes(path("empty.wav"), "");
    // The length is given explicitly because the embedded zero bytes would end a plain C string
    // early. The 16 bytes stop right after the "fmt " tag, with no format data.
    writeBytes(path("header.wav"), QByteArray("RIFF\x24\x00\x00\x00WAVEfmt ", 16));
    for (const char* name : {"missing.wav", "text.wav", "empty.wav", "header.wav"})
        EXPECT_FALSE(sound.playWaveSync(path(name))) << name;
    // A folder can be opened by name but holds no sound, so it must fail like the broken files.
    EXPECT_FALSE(sound.playWaveSync(dir.path())) << "a folder";
}

// No server at all: runs without one, and must neither hang nor raise.
TEST(PulseSoundNoServerTest, MissingServerMeansNoDeviceAndNoPlayback) {
    QTemporaryDir dir;
    writeTone(dir.filePath("tone.wav"), 100ms);
    // The socket path lies in a fresh temporary folder, so nothing listens there.
    EnvOverride server("PULSE_SERVER", "unix:" + dir.filePath("no-such-socket").toUtf8());
    platform::PulseSound sound;
    EXPECT_EQ(sound.waveOutDeviceCount(), 0);
    EXPECT_FALSE(sound.playWaveSync(dir.filePath("tone.wav")));
}

TEST(PulseSoundNoServerTest, ServerThatNeverAnswersIsGivenUpAfterTheTimeout) {
    QTemporaryDir dir;
    writeTone(dir.filePath("tone.wav"), 100ms);
    SilentServer silent(dir.filePath("native"));
    ASSERT_TRUE(silent.listening());
    EnvOverride server("PULSE_SERVER", "unix:" + dir.filePath("native").toUtf8());
    // The 300 ms passed here keeps the wait on the silent server short.
    platform::PulseSound sound(300ms);
    EXPECT_EQ(sound.waveOutDeviceCount(), 0);
    EXPECT_FALSE(sound.playWaveSync(dir.filePath("tone.wav")));
}

// A sound server of its own for one test, on a machine without a sound card:
// PulseAudio then offers its placeholder sink "auto_null" ("Dummy Output").
class CardlessServer {
public:
    // When pulseaudio or pactl is missing, the constructor returns with m_pid still 0, and
    // started() reports false.
    CardlessServer() {
        const QString daemon = QStandardPaths::findExecutable("pulseaudio");
        if (daemon.isEmpty() || QStandardPaths::findExecutable("pactl").isEmpty())
            return;
        m_socket = m_dir.filePath("native");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("PULSE_SERVER");
        // A runtime folder of its own keeps the daemon's files out of the user's runtime folder.
        env.insert("XDG_RUNTIME_DIR", m_dir.path());
        process.setProcessEnvironment(env);
        process.setProgram(daemon);
        // "-n" skips the default startup script, so only the two modules loaded here run. An
        // exit-idle-time of -1 keeps the daemon alive while no client is connected, and
        // module-always-sink supplies the placeholder sink when no other sink exists.
        process.setArguments(
            {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disallow-exit",
             "--log-target=stderr",
             "--load=module-native-protocol-unix auth-anonymous=1 socket=" + m_socket,
             "--load=module-always-sink"});
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(m_dir.filePath("pulse.log"));
        // A detached process is not owned by `process`, so it survives this scope and must be
        // stopped by the destructor.
        if (!process.startDetached(&m_pid))
            m_pid = 0;
    }
    ~CardlessServer() {
        if (m_pid > 0)
            ::kill(static_cast<pid_t>(m_pid), SIGTERM);
    }
    QByteArray address() const { return "unix:" + m_socket.toUtf8(); }
    bool started() const { return m_pid > 0; }

    // The names of the server's sinks, once `wanted` is among them (or empty
    // after 10 s).
    QStringList sinksOnce(const std::function<bool(const QStringList&)>& wanted) const {
        QElapsedTimer timer;
        timer.start();
        // Polls every 50 ms for up to 10 s, because the daemon and its modules come up
        // asynchronously after startDetached returns.
        while (timer.elapsed() < 10000) {
            const QStringList sinks = pactl({"list", "short", "sinks"});
            QStringList names;
            for (const QString& line : sinks)
                names << line.section('\t', 1, 1);
            if (wanted(names))
                return names;
            QThread::msleep(50);
        }
        // The empty result on timeout makes the caller's ASSERT_EQ fail instead of hanging.
        return {};
    }
    QStringList pactl(const QStringList& args) const {
        QProcess process;
        process.start("pactl", QStringList{"-s", address()} + args);
        // Output is read even if pactl has not finished within 5 s; in that case the list may be
        // partial or empty.
        process.waitForFinished(5000);
        return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QString m_socket;
    qint64 m_pid = 0;
};

TEST(PulseSoundCardlessTest, ThePlaceholderSinkIsNoDevice) {
    CardlessServer server;
    if (!server.started()) {
        if (qgetenv("VERBARO_REQUIRE_SERVICES") == "1")
            FAIL() << "pulseaudio cannot be started";
        GTEST_SKIP() << "no pulseaudio to start";
    }
    EnvOverride env("PULSE_SERVER", server.address());
    platform::PulseSound sound;
    // Before any card exists, the only sink should be the placeholder, and the device count must
    // ignore it.
    ASSERT_EQ(server.sinksOnce([](const QStringList& s) { return s.contains("auto_null"); }),
              QStringList{"auto_null"});
    EXPECT_EQ(sound.waveOutDeviceCount(), 0);

    // A card comes: the placeholder goes, and the card counts.
    server.pactl({"load-module", "module-null-sink", "sink_name=card"});
    ASSERT_EQ(server.sinksOnce([](const QStringList& s) { return s == QStringList{"card"}; }),
              QStringList{"card"});
    EXPECT_EQ(sound.waveOutDeviceCount(), 1);
}

} // namespace
