/*
 * Counts output sinks and plays wave files, each call over its own PulseAudio connection whose
 * loop runs until a condition or a deadline. playWaveSync decodes with libsndfile to native float
 * samples, connects a playback stream with a short buffer, writes a chunk each time the server has
 * room, then waits for the drain answer. playWave wraps that same call in a job on the SoundWorker
 * thread and posts the result back to the application object's event loop, where the receiver
 * check happens.
 */
#include "sound/PulseSound.h"

#include "sound/PulseConnection.h"
#include "sound/SoundWorker.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <pulse/pulseaudio.h>
#include <sndfile.h>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

struct OperationUnref {
    void operator()(pa_operation* o) const { pa_operation_unref(o); }
};
// Disconnects before dropping the reference, so each early return in playWaveSync also takes the
// stream off the server.
struct StreamClose {
    void operator()(pa_stream* s) const {
        pa_stream_disconnect(s);
        pa_stream_unref(s);
    }
};
struct SndfileClose {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using Operation = std::unique_ptr<pa_operation, OperationUnref>;
using Stream = std::unique_ptr<pa_stream, StreamClose>;

// Most frames decoded and written in one step while playing.
constexpr std::size_t kChunkFrames = 4096;
// The playback buffer we ask for. A short one keeps the server from taking
// seconds of sound ahead of the speaker, so a finished drain means heard.
constexpr pa_usec_t kTargetLatencyUsec = 100 * 1000;

struct SinkCount {
    int sinks = 0;
    bool done = false;
};

// The sink the sound server offers on a machine without a sound card
// ("Dummy Output"), so that clients have somewhere to play: not a device.
constexpr char kPlaceholderSink[] = "auto_null";

// Called once per sink, then once more with eol non-zero; only that last call sets done, which
// ends the wait in waveOutDeviceCount.
void countSink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto* count = static_cast<SinkCount*>(userdata);
    if (eol != 0)
        count->done = true;
    else if (info && qstrcmp(info->name, kPlaceholderSink) != 0)
        ++count->sinks;
}

struct DrainResult {
    bool done = false;
    bool success = false;
};

void drained(pa_stream*, int success, void* userdata) {
    auto* result = static_cast<DrainResult*>(userdata);
    result->done = true;
    result->success = success != 0;
}

// Only the target length is chosen; -1 leaves the other fields to the server. At 44100 Hz stereo
// float (8-byte frames), 100 ms is 4410 frames, 35280 bytes.
pa_buffer_attr shortBuffer(const pa_sample_spec& spec) {
    constexpr auto serverDefault = static_cast<std::uint32_t>(-1);
    pa_buffer_attr buffer;
    buffer.maxlength = serverDefault;
    buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLatencyUsec, &spec));
    buffer.prebuf = serverDefault;
    buffer.minreq = serverDefault;
    buffer.fragsize = serverDefault;
    return buffer;
}

// Ready, failed and terminated all count as settled; the caller then accepts only ready.
bool streamSettled(pa_stream* stream) {
    return pa_stream_get_state(stream) != PA_STREAM_CREATING;
}

} // namespace

PulseSound::PulseSound(std::chrono::milliseconds answerTimeout,
                       std::chrono::milliseconds stallTimeout)
    : m_answerTimeout(answerTimeout), m_stallTimeout(stallTimeout),
      m_worker(std::make_unique<SoundWorker>()) {}

PulseSound::~PulseSound() = default;

void PulseSound::playWave(const QString& path, QObject* receiver,
                          std::function<void(bool played)> ended) {
    // The notice is made here, on the window thread: the worker only posts
    // it, and whether the receiver still lives is asked where it lives.
    auto notice = [guard = QPointer<QObject>(receiver), ended = std::move(ended)](bool played) {
        if (guard)
            ended(played);
    };
    // The job captures this: m_worker is declared last, so it is destroyed first, and its end
    // waits for a running job while the timeouts it reads still exist.
    m_worker->post([this, path, notice = std::move(notice)]() mutable {
        const bool played = playWaveSync(path);
        // Queued to the application object, so the notice runs on that object's thread, never on
        // the worker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [notice = std::move(notice), played]() mutable { notice(played); },
            Qt::QueuedConnection);
    });
}

int PulseSound::waveOutDeviceCount() {
    PulseConnection pulse;
    // One deadline covers both connecting and listing, so the whole count waits at most
    // answerTimeout.
    const auto deadline = Clock::now() + m_answerTimeout;
    if (!pulse.connect(deadline))
        return 0;
    SinkCount count;
    Operation listing(pa_context_get_sink_info_list(pulse.context(), countSink, &count));
    if (!listing || !pulse.runUntil([&count] { return count.done; }, deadline))
        return 0;
    return count.sinks;
}

bool PulseSound::playWaveSync(const QString& path) {
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileClose> file(
        sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    // Zero or too many channels, or a non-positive rate, cannot fit a pa_sample_spec; they are
    // rejected before the narrowing casts below.
    if (!file || info.channels < 1 || static_cast<unsigned>(info.channels) > PA_CHANNELS_MAX ||
        info.samplerate <= 0)
        return false;
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(info.samplerate),
                              static_cast<std::uint8_t>(info.channels)};
    if (!pa_sample_spec_valid(&spec))
        return false;

    PulseConnection pulse;
    if (!pulse.connect(Clock::now() + m_answerTimeout))
        return false;
    const QByteArray name = QFileInfo(path).fileName().toUtf8();
    Stream stream(pa_stream_new(pulse.context(), name.constData(), &spec, nullptr));
    const pa_buffer_attr buffer = shortBuffer(spec);
    // PA_STREAM_ADJUST_LATENCY asks the server to size its buffering to tlength.
    if (!stream || pa_stream_connect_playback(stream.get(), nullptr, &buffer,
                                              PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0)
        return false;
    pa_stream* s = stream.get();
    if (!pulse.runUntil([s] { return streamSettled(s); }, Clock::now() + m_answerTimeout) ||
        pa_stream_get_state(s) != PA_STREAM_READY)
        return false;

    // Feed the stream as fast as the server takes the sound.
    const std::size_t frameBytes = pa_frame_size(&spec);
    std::vector<float> samples(kChunkFrames * spec.channels);
    const auto writableOrFailed = [s] {
        return pa_stream_writable_size(s) > 0 || pa_stream_get_state(s) != PA_STREAM_READY;
    };
    for (;;) {
        // The stall deadline starts afresh for each chunk, so a long file may play far longer than
        // stallTimeout; only waiting for room is limited.
        if (!pulse.runUntil(writableOrFailed, Clock::now() + m_stallTimeout) ||
            pa_stream_get_state(s) != PA_STREAM_READY)
            return false;
        // Writable bytes become whole frames, at least 1 and at most a chunk: 10000 bytes at 8
        // bytes per frame give 1250 frames; 100000 give 12500, cut to 4096.
        const std::size_t wanted =
            std::clamp<std::size_t>(pa_stream_writable_size(s) / frameBytes, 1, kChunkFrames);
        const sf_count_t frames =
            sf_readf_float(file.get(), samples.data(), static_cast<sf_count_t>(wanted));
        // Nothing more read ends the loop; what was written is then drained.
        if (frames <= 0)
            break;
        if (pa_stream_write(s, samples.data(), static_cast<std::size_t>(frames) * frameBytes,
                            nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return false;
    }

    // The server answers the drain once the last sample has been played.
    DrainResult result;
    // A null operation, a timeout or a failed drain all give false.
    Operation drain(pa_stream_drain(s, drained, &result));
    return drain &&
           pulse.runUntil([&result] { return result.done; }, Clock::now() + m_stallTimeout) &&
           result.success;
}

} // namespace platform
