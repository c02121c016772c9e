#include "RecordingBuilder.h"

#include "Voices.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace course {

namespace {

// Raised into the key of every cached recording: change it when the way
// recordings are made changes.
constexpr const char* kRecipe =
    "recipe 2: 16k mono, trim 1%, pauses 0.2, norm -2, tempo 0.8/1.1, pad 0.5";

// Runs a program to its end; empty when it succeeded, else what went wrong.
QString run(const QStringList& command, const QByteArray& input = {}) {
    QProcess process;
    process.setProgram(command.first());
    process.setArguments(command.mid(1));
    process.start();
    if (!process.waitForStarted(30000))
        return QStringLiteral("%1 cannot be started").arg(command.first());
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0)
        return {};
    return QStringLiteral("%1 failed: %2")
        .arg(command.join(QLatin1Char(' ')),
             QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
}

QString sox(const QStringList& args) {
    return run(QStringList{QStringLiteral("sox")} + args);
}

// Trims silence at both ends, levels the peak and makes it 16 kHz mono 16-bit.
QStringList cleanUp(double tempo) {
    QStringList effects{
        QStringLiteral("highpass"), QStringLiteral("60"),      QStringLiteral("silence"),
        QStringLiteral("1"),        QStringLiteral("0.02"),    QStringLiteral("1%"),
        QStringLiteral("reverse"),  QStringLiteral("silence"), QStringLiteral("1"),
        QStringLiteral("0.02"),     QStringLiteral("1%"),      QStringLiteral("reverse")};
    // Pauses inside a sentence are kept short: a long one ends the utterance
    // for the recogniser, and a learner imitating it would be cut off too.
    effects << QStringLiteral("silence") << QStringLiteral("-l") << QStringLiteral("1")
            << QStringLiteral("0.02") << QStringLiteral("1%") << QStringLiteral("-1")
            << QString::number(RecordingBuilder::kLongestPause) << QStringLiteral("1%");
    if (tempo != 1.0)
        effects << QStringLiteral("tempo") << QStringLiteral("-s") << QString::number(tempo);
    effects << QStringLiteral("norm") << QStringLiteral("-2") << QStringLiteral("pad")
            << QStringLiteral("0.15") << QStringLiteral("0.2");
    return effects;
}

const QStringList kFormat = {QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                             QStringLiteral("1"),  QStringLiteral("-b"),    QStringLiteral("16")};

} // namespace

QStringList RecordingBuilder::fileNames(const QString& dlgId) {
    const QString stem = dlgId.left(11);
    return {dlgId + QStringLiteral(".wav"), stem + QStringLiteral("1.wav"),
            stem + QStringLiteral("2.wav")};
}

QString RecordingBuilder::speak(const Lesson& lesson, const Sentence& sentence,
                                const QString& path) {
    QTemporaryDir work;
    if (!sentence.recording.isEmpty())
        return sox(QStringList{sentence.recording} + kFormat + QStringList{path} + cleanUp(1.0));
    const Role* role = lesson.role(sentence.role);
    const Voices::Voice* voice = role ? Voices::find(role->voice) : nullptr;
    if (!voice)
        return QStringLiteral("no voice for the role \"%1\"").arg(sentence.role);
    const QString raw = work.filePath(QStringLiteral("raw.wav"));
    bool stdinText = false;
    const QStringList command = Voices::command(*voice, sentence.english, raw, stdinText);
    if (QString failed = run(command, stdinText ? sentence.english.toUtf8() + '\n' : QByteArray());
        !failed.isEmpty())
        return failed;
    return sox(QStringList{raw} + kFormat + QStringList{path} + cleanUp(role->speed / 100.0));
}

QString RecordingBuilder::derive(const QString& speech, const QString& scene, const QString& base) {
    // base + "0", "1", "2" + ".wav"
    const QString slow = base + QStringLiteral("2.wav");
    const QString fast = base + QStringLiteral("1.wav");
    const QString scenario = base + QStringLiteral("0.wav");
    const QString padded = base + QStringLiteral(".padded.wav");
    const QString noise = base + QStringLiteral(".noise.wav");
    QString failed =
        sox({speech, slow, QStringLiteral("tempo"), QStringLiteral("-s"), QString::number(kSlow)});
    if (failed.isEmpty())
        failed = sox(
            {speech, fast, QStringLiteral("tempo"), QStringLiteral("-s"), QString::number(kFast)});
    // The scene's background runs half a second before and after the voice.
    if (failed.isEmpty())
        failed = sox(
            {speech, padded, QStringLiteral("pad"), QStringLiteral("0.5"), QStringLiteral("0.5")});
    if (failed.isEmpty())
        failed = sox(QStringList{padded, noise, QStringLiteral("synth")} + sceneNoise(scene));
    if (failed.isEmpty())
        failed =
            sox({QStringLiteral("-m"), QStringLiteral("-v"), QStringLiteral("1.0"), padded,
                 QStringLiteral("-v"), QStringLiteral("1.0"), noise, QStringLiteral("-b"),
                 QStringLiteral("16"), scenario, QStringLiteral("norm"), QStringLiteral("-2")});
    QFile::remove(padded);
    QFile::remove(noise);
    return failed;
}

QString RecordingBuilder::cacheKey(const Lesson& lesson, const Sentence& sentence) const {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray(kRecipe));
    hash.addData(lesson.scene.toUtf8() + '\n');
    if (!sentence.recording.isEmpty()) {
        QFile file(sentence.recording);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        hash.addData(&file);
    } else {
        const Role* role = lesson.role(sentence.role);
        if (!role)
            return {};
        hash.addData(QStringLiteral("%1\n%2\n%3")
                         .arg(role->voice)
                         .arg(role->speed)
                         .arg(sentence.english)
                         .toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString RecordingBuilder::makeSentence(const Lesson& lesson, const Sentence& sentence,
                                       const QString& lessonDir) const {
    const QString dlgId = sentence.dlgId(lesson.unitId);
    const QString base = QDir(lessonDir).filePath(dlgId.left(11));
    const QString key = m_options.cacheDir.isEmpty() ? QString() : cacheKey(lesson, sentence);
    const QDir cache(m_options.cacheDir);
    const QStringList takes{QStringLiteral("0.wav"), QStringLiteral("1.wav"),
                            QStringLiteral("2.wav")};
    if (!key.isEmpty()) {
        bool all = true;
        for (const QString& t : takes)
            all = all && QFile::exists(cache.filePath(key + t));
        if (all) {
            for (const QString& t : takes) {
                QFile::remove(base + t);
                if (!QFile::copy(cache.filePath(key + t), base + t))
                    return QStringLiteral("cannot copy %1").arg(base + t);
            }
            return {};
        }
    }
    const QString speech = base + QStringLiteral(".speech.wav");
    QString failed = speak(lesson, sentence, speech);
    if (failed.isEmpty())
        failed = derive(speech, lesson.scene, base);
    QFile::remove(speech);
    if (!failed.isEmpty() || key.isEmpty())
        return failed;
    // Into the cache under a temporary name first: another build may read it.
    cache.mkpath(QStringLiteral("."));
    for (const QString& t : takes) {
        const QString part = cache.filePath(key + t + QStringLiteral(".part"));
        QFile::remove(part);
        if (QFile::copy(base + t, part))
            QFile::rename(part, cache.filePath(key + t));
    }
    return {};
}

QStringList RecordingBuilder::build(const QString& lstDir, const Progress& progress) const {
    struct Job {
        const Lesson* lesson;
        const Sentence* sentence;
        QString dir;
    };
    std::vector<Job> jobs;
    for (const Lesson* lesson : m_course.lessons()) {
        const QString dir = QDir(lstDir).filePath(lesson->unitId);
        QDir().mkpath(dir);
        // Recordings of sentences the lesson no longer has would still play
        // in the CD's player.
        for (const QString& name : QDir(dir).entryList({QStringLiteral("*.wav")}, QDir::Files))
            QFile::remove(QDir(dir).filePath(name));
        for (const Sentence& s : lesson->sentences)
            jobs.push_back({lesson, &s, dir});
    }
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    QStringList errors;
    int done = 0;
    auto worker = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            const Job& job = jobs[i];
            const QString failed = makeSentence(*job.lesson, *job.sentence, job.dir);
            const std::lock_guard<std::mutex> guard(lock);
            ++done;
            if (!failed.isEmpty())
                errors << QStringLiteral("%1:%2: error: %3")
                              .arg(job.lesson->file)
                              .arg(job.sentence->line)
                              .arg(failed);
            if (progress)
                progress(done, static_cast<int>(jobs.size()),
                         job.sentence->dlgId(job.lesson->unitId));
        }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < std::max(1, m_options.jobs); ++t)
        threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads)
        t.join();
    return errors;
}

} // namespace course
