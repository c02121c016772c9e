/*
 * Measures recognition of recorded learner readings by splicing each lesson's readings into one
 * continuous stream with generated room noise between them. The stream is then decoded either
 * straight through the phrase decoder or in real time through a recognition context fed by a
 * pacing thread. Each stream keeps where every reading's speech ends, and readingAt uses those
 * ascending positions to credit each judgement to a reading. A lesson's outcomes are appended in
 * the order its readings were spliced, so a reading index is also the offset from that lesson's
 * first outcome. The table scores only first judgements.
 */
#include "LearnerBench.h"

#include "BenchAudioSource.h"
#include "BenchFigures.h"
#include "speech/IRecognizer.h"
#include "speech/ISpeechGrammar.h"
#include "speech/RecoContext.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <time.h>

namespace {

using bench::percentile;
using bench::share;
using bench::Tally;
using bench::writeGrammar;

// Both the raw decode and the live feeder step through a stream in blocks of this size, and fedAt
// is indexed by block, so a sample position maps to its block by dividing by 480.
constexpr std::size_t kBlock = 480; // 30 ms, as the microphone delivers it
// Each reading is preceded by one such gap and close() adds one more after the last, so a lesson
// of n readings carries n + 1 gaps.
constexpr std::size_t kGap = 24000; // 1.5 s of room noise between readings
// Sample counts become seconds and milliseconds with this rate, which matches the 16 kHz that
// LearnerCorpus::audio insists on.
constexpr double kRate = 16000;
using Clock = std::chrono::steady_clock;

// Root mean square of audio[at, at + n). Squares are summed in double so full-scale samples cannot
// overflow; the caller must keep the range inside the vector and n above zero.
double frameRms(const std::vector<std::int16_t>& audio, std::size_t at, std::size_t n) {
    double sum = 0;
    for (std::size_t i = at; i < at + n; ++i)
        sum += static_cast<double>(audio[i]) * audio[i];
    return std::sqrt(sum / static_cast<double>(n));
}

// The reading's own background level (its quietest tenth) and where its
// speech ends: the end of the last 10 ms well above that background and
// within 35 dB of its loudest.
struct Levels {
    // Defaults returned for a reading shorter than one 10 ms frame: gap noise at level 30, and a
    // speech end at the reading's first sample.
    double background = 30;
    std::size_t speechEnd = 0;
};

// Splits the reading into 160-sample (10 ms) frames, dropping a trailing partial one. Background
// is the frame RMS a tenth of the way up the sorted list, at least 5. The speech threshold is the
// larger of three times that and the loudest frame 35 dB down (× about 0.0178). For background 20
// and loudest 3000 the threshold is max(60, 53.3) = 60; if frame 249 is the last above it,
// speechEnd is 250 × 160 = 40000. No frame above it leaves speechEnd at 0.
Levels levelsOf(const std::vector<std::int16_t>& audio) {
    Levels levels;
    std::vector<double> rms;
    for (std::size_t at = 0; at + 160 <= audio.size(); at += 160)
        rms.push_back(frameRms(audio, at, 160));
    if (rms.empty())
        return levels;
    std::vector<double> sorted = rms;
    std::sort(sorted.begin(), sorted.end());
    levels.background = std::max(sorted[sorted.size() / 10], 5.0);
    const double floor = std::max(3 * levels.background, sorted.back() * std::pow(10, -35 / 20.0));
    // Scanning from the end finds the last loud frame, so pauses between words inside the reading
    // do not cut the speech short.
    for (std::size_t i = rms.size(); i-- > 0;)
        if (rms[i] > floor) {
            levels.speechEnd = (i + 1) * 160;
            break;
        }
    return levels;
}

// Room noise at a given level: low-passed noise (a fan, traffic, a room's
// hum) with a little hiss, never digital silence.
class RoomNoise {
public:
    // A 32-bit linear congruential generator drives the noise. Its top 24 bits are scaled to white
    // noise in [−1, 1), which a one-pole low-pass taking 3% of each new value smooths; the mix is
    // scaled by the wanted level and clamped to 16 bits. m_state and m_low carry over between
    // calls, so successive gaps differ while a whole run repeats exactly from the fixed seed.
    std::vector<std::int16_t> make(std::size_t n, double rms) {
        std::vector<std::int16_t> out(n);
        for (std::size_t i = 0; i < n; ++i) {
            m_state = m_state * 1664525u + 1013904223u;
            const double white = static_cast<double>(m_state >> 8) / 8388608.0 - 1.0;
            m_low = 0.97 * m_low + 0.03 * white;
            // Low-passed part scaled to about unit variance, plus hiss.
            const double v = (m_low * 7.0 + 0.3 * white) * rms;
            out[i] = static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
        }
        return out;
    }

private:
    std::uint32_t m_state = 12345;
    double m_low = 0;
};

// One lesson's stream: noise, reading, noise, reading, ..., noise; with
// where each reading's audio begins and its speech ends.
struct Stream {
    std::vector<std::int16_t> audio;
    // Sample index in audio where each reading's own samples begin.
    std::vector<long long> starts;
    // Absolute sample index where each reading's speech ends. These are ascending because readings
    // are appended in order, and readingAt's binary search relies on that.
    std::vector<long long> speechEnds;
};

// Adds the gap at the reading's own background level, so the noise matches the recording's floor.
// Then it records the reading's start and speech end, and only after that inserts the samples; the
// recorded positions depend on this order.
void append(Stream& s, RoomNoise& noise, const std::vector<std::int16_t>& reading) {
    const Levels levels = levelsOf(reading);
    const auto gap = noise.make(kGap, levels.background);
    s.audio.insert(s.audio.end(), gap.begin(), gap.end());
    s.starts.push_back(static_cast<long long>(s.audio.size()));
    s.speechEnds.push_back(static_cast<long long>(s.audio.size() + levels.speechEnd));
    s.audio.insert(s.audio.end(), reading.begin(), reading.end());
}

// The trailing gap, at the default level 30, gives the decoder 1.5 s of noise after the last
// reading in which to end its utterance.
void close(Stream& s, RoomNoise& noise) {
    const auto tail = noise.make(kGap, 30);
    s.audio.insert(s.audio.end(), tail.begin(), tail.end());
}

// The reading a judgement ending at `sample` is counted for: the first whose
// speech had not ended a second before (the voice-activity tail lies within
// that); noise in the gap before a reading counts for that reading.
int readingAt(const Stream& s, long long sample) {
    // Finds the first reading whose speech end is at or after sample − 1 s. With speech ends
    // {40000, 120000}, a judgement at 50000 searches 34000 and falls to reading 0. One at 60000
    // searches 44000 and falls to reading 1, whose preceding noise is included. Past the last end
    // the index is clamped to the last reading; with no readings the result is −1, which callers
    // skip.
    constexpr long long kTail = 16000;
    const auto it = std::lower_bound(s.speechEnds.begin(), s.speechEnds.end(), sample - kTail);
    const auto r = static_cast<int>(it - s.speechEnds.begin());
    return std::min(r, static_cast<int>(s.speechEnds.size()) - 1);
}

// Keeps the whole Utterance beside phrase and confidence so dumpLearners can write the decoder's
// own figures.
LearnerJudgement judgementOf(const platform::Utterance& u) {
    LearnerJudgement j;
    j.phrase = u.phrase;
    j.confidence = u.confidence;
    j.utterance = u;
    return j;
}

// CPU time of the calling thread only, in milliseconds, so sleeps and other threads do not count.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Feeds a stream to the decoder; every utterance goes to the reading it follows.
void decodeStream(platform::PhraseDecoder& decoder, const Stream& stream,
                  std::vector<LearnerOutcome*> outcomes) {
    // The last block may be shorter than 480 samples.
    for (std::size_t at = 0; at < stream.audio.size(); at += kBlock) {
        const std::size_t n = std::min(kBlock, stream.audio.size() - at);
        // workMs spans only the process call that returned the ended utterance, measured on this
        // thread.
        const double before = threadCpuMs();
        const auto step = decoder.process(stream.audio.data() + at, n);
        if (!step.ended)
            continue;
        // The work between the voice-activity tail and the judgement.
        LearnerJudgement j = judgementOf(*step.ended);
        j.workMs = threadCpuMs() - before;
        // The judgement is placed at the end of the block that produced it, so its position is
        // rounded up to a block boundary.
        const int r = readingAt(stream, static_cast<long long>(at + n));
        if (r < 0)
            continue;
        // Audio between the speech end and the block end. A block ending at 48000 with speech
        // ending at 40000 gives 8000 / 16000 s = 500 ms; the value is negative when the utterance
        // ends before the measured speech end.
        j.waitMs = 1000.0 *
                   static_cast<double>(static_cast<long long>(at + n) -
                                       stream.speechEnds[static_cast<std::size_t>(r)]) /
                   kRate;
        // Every judgement is kept, not only the first, so the table can count readings judged more
        // than once; outcomes must hold reading r's outcome at index r.
        outcomes[static_cast<std::size_t>(r)]->judgements.push_back(j);
    }
}

// Accepted at threshold t only when the judgement names a lesson phrase and its confidence reaches
// t; the table's difficulty d uses t = 10 × d.
bool accepted(const LearnerJudgement& j, int threshold) {
    return j.phrase >= 0 && j.confidence >= threshold;
}

} // namespace

// One decoder serves every lesson, with its phrase list replaced per lesson. Each lesson with
// readings becomes one stream, and its outcomes are pushed in splice order, so reading r of the
// stream is run.outcomes[first + r]. With nearMisses, each reading is then decoded again alone
// against the lesson with its own sentence swapped for the near miss. target keeps that index, so
// a near-miss hit means the unchanged audio was accepted as the near-miss text.
LearnerRun runLearnersRaw(const LearnerCorpus& corpus, bool nearMisses) {
    LearnerRun run;
    // Room for one right outcome and one near-miss outcome per reading.
    run.outcomes.reserve(corpus.readings.size() * 2);
    platform::PhraseDecoder decoder;
    RoomNoise noise;
    auto account = [&](const Stream& s) {
        run.audioSeconds += static_cast<double>(s.audio.size()) / kRate;
    };
    for (int l = 0; l < static_cast<int>(corpus.lessons.size()); ++l) {
        const QStringList& phrases = corpus.lessons[static_cast<std::size_t>(l)].phrases;
        Stream stream;
        std::vector<LearnerOutcome*> outcomes;
        std::vector<const LearnerReading*> readings;
        for (const LearnerReading& r : corpus.readings)
            if (r.lesson == l)
                readings.push_back(&r);
        // Lessons whose readings were all skipped by select's every are left out.
        if (readings.empty())
            continue;
        decoder.setPhrases(phrases);
        const std::size_t first = run.outcomes.size();
        for (const LearnerReading* r : readings) {
            append(stream, noise, LearnerCorpus::audio(*r));
            run.outcomes.push_back({r, false, r->sentence, {}});
        }
        close(stream, noise);
        // The pointers are taken only after this lesson's pushes are done, and they are used
        // before anything more is pushed.
        for (std::size_t i = first; i < run.outcomes.size(); ++i)
            outcomes.push_back(&run.outcomes[i]);
        decodeStream(decoder, stream, outcomes);
        // Audio seconds include the noise gaps, so the real-time factor is per second of whole
        // stream.
        account(stream);
        if (!nearMisses)
            continue;
        // Each near miss in its own lesson copy: the spoken sentence replaced by it.
        for (const LearnerReading* r : readings) {
            QStringList changed = phrases;
            changed[r->sentence] = r->nearMiss;
            decoder.setPhrases(changed);
            Stream one;
            append(one, noise, LearnerCorpus::audio(*r));
            close(one, noise);
            run.outcomes.push_back({r, true, r->sentence, {}});
            decodeStream(decoder, one, {&run.outcomes.back()});
            account(one);
        }
    }
    return run;
}

// The stream is handed to a BenchAudioSource in 30 ms blocks by a second thread at a microphone's
// pace. Meanwhile this thread runs the event loop, so the context's Recognition and
// FalseRecognition signals arrive. Events are collected, then credited to readings once the lesson
// has settled. Only latency is timed; decoder figures, work and wait stay empty.
LearnerRun runLearnersLive(const LearnerCorpus& corpus, int lessonEvery, const QString& cache) {
    LearnerRun run;
    auto owned = std::make_unique<BenchAudioSource>(false);
    BenchAudioSource& source = *owned;
    platform::RecoContext context(std::move(owned));
    // The three named threshold properties are zeroed on the recognizer; acceptance is decided
    // later in printLearnerTable from the confidence each event carries.
    for (const char* name :
         {"HighConfidenceThreshold", "NormalConfidenceThreshold", "LowConfidenceThreshold"})
        context.Recognizer().SetPropertyNumber(name, 0);
    struct Event {
        QString text;
        int confidence;
        long long sample;
        Clock::time_point at;
    };
    std::vector<Event> events;
    // Both signal kinds are recorded alike. The stream position is halved, from bytes of 16-bit
    // audio to samples, the unit speechEnds uses.
    auto record = [&](const QVariant& position, const platform::RecoResult& r) {
        events.push_back({r.PhraseInfo.GetText(0, -1, true), r.PhraseInfo.confidence,
                          position.toLongLong() / 2, Clock::now()});
    };
    QObject::connect(
        &context, &platform::IRecoContext::Recognition,
        [&](qint32, const QVariant& p, int, const platform::RecoResult& r) { record(p, r); });
    QObject::connect(
        &context, &platform::IRecoContext::FalseRecognition,
        [&](qint32, const QVariant& p, const platform::RecoResult& r) { record(p, r); });
    RoomNoise noise;
    // Samples fed in earlier lessons. Event positions count from the start of the whole source, so
    // subtracting this gives a position inside the current stream.
    long long fed = 0;
    run.outcomes.reserve(corpus.readings.size());
    // lessonEvery must be positive; main calls this only when --live is above zero.
    for (int l = 0; l < static_cast<int>(corpus.lessons.size()); l += lessonEvery) {
        const QStringList& phrases = corpus.lessons[static_cast<std::size_t>(l)].phrases;
        Stream stream;
        const std::size_t first = run.outcomes.size();
        for (const LearnerReading& r : corpus.readings)
            if (r.lesson == l) {
                append(stream, noise, LearnerCorpus::audio(r));
                run.outcomes.push_back({&r, false, r.sentence, {}});
            }
        if (run.outcomes.size() == first)
            continue;
        close(stream, noise);
        // A fresh grammar per lesson, loaded from a file in the cache folder that is rewritten
        // each lesson, with its rule 0 set active.
        auto grammar = context.CreateGrammar(0);
        grammar->CmdLoadFromFile(writeGrammar(cache + "/~Learner.xml", phrases), 1);
        grammar->CmdSetRuleIdState(0, platform::ISpeechGrammar::SGDSActive);
        // A microphone: 30 ms blocks at their real pace; when each was handed over.
        std::vector<Clock::time_point> fedAt(stream.audio.size() / kBlock + 1);
        std::atomic<bool> done = false;
        events.clear();
        std::thread feeder([&] {
            const Clock::time_point begin = Clock::now();
            for (std::size_t b = 0; b * kBlock < stream.audio.size(); ++b) {
                // Sleeping until a fixed offset from the start, rather than 30 ms after the last
                // feed, keeps the pace from drifting.
                std::this_thread::sleep_until(begin + std::chrono::microseconds(30000 * b));
                const std::size_t at = b * kBlock;
                const std::size_t n = std::min(kBlock, stream.audio.size() - at);
                // The handover time is taken just before feeding, and latency is measured from it.
                fedAt[b] = Clock::now();
                source.feed(std::vector<std::int16_t>(stream.audio.begin() + at,
                                                      stream.audio.begin() + at + n));
            }
            done = true;
        });
        // The event loop runs in 5 ms slices while feeding, so signals are delivered during the
        // stream and not only after it.
        while (!done) {
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
        feeder.join();
        // After the feed, 1.5 s more of event loop lets judgements about the trailing noise arrive
        // before the events are read.
        QEventLoop settle;
        QTimer::singleShot(1500, &settle, &QEventLoop::quit);
        settle.exec();
        for (const Event& e : events) {
            const long long local = e.sample - fed;
            const int r = readingAt(stream, local);
            if (r < 0)
                continue;
            LearnerOutcome& o = run.outcomes[first + static_cast<std::size_t>(r)];
            LearnerJudgement j;
            // Text that is no lesson phrase gives −1.
            j.phrase = static_cast<int>(phrases.indexOf(e.text));
            j.confidence = e.confidence;
            const long long end = stream.speechEnds[static_cast<std::size_t>(r)];
            // Latency runs from the handover of the block holding the speech end. Speech ending at
            // 40000 lies in block 40000 / 480 = 83, handed over about 83 × 30 = 2490 ms after the
            // start, so an event at 3100 ms gives about 610 ms. The index is clamped to the last
            // slot.
            const std::size_t block =
                std::min(static_cast<std::size_t>(end) / kBlock, fedAt.size() - 1);
            j.latencyMs = std::chrono::duration<double, std::milli>(e.at - fedAt[block]).count();
            o.judgements.push_back(j);
        }
        fed += static_cast<long long>(stream.audio.size());
        run.audioSeconds += static_cast<double>(stream.audio.size()) / kRate;
    }
    return run;
}

// For each difficulty d, with threshold t = 10 d, only an outcome's first judgement is scored.
// Tally index 0 pools everyone, and 1 + ageGroup picks under 12, 12 to 17 or adults. An outcome
// with no judgement counts as a miss in right or near, and as no wrong acceptance. other counts
// right readings accepted as a different lesson sentence, printed as a share and a raw count.
void printLearnerTable(const LearnerRun& run) {
    std::printf("\nLearners (recorded, held-out speakers unless stated): %zu outcomes, audio "
                "%.0f s\n\n",
                run.outcomes.size(), run.audioSeconds);
    std::printf("| difficulty | right accepted (all / under 12 / 12-17 / adults) | other sentence "
                "accepted | near miss accepted (all / under 12 / 12-17 / adults) |\n");
    std::printf("|---|---|---|---|\n");
    for (int d = 1; d <= 10; ++d) {
        const int t = d * 10;
        Tally right[4], near[4], other;
        for (const LearnerOutcome& o : run.outcomes) {
            if (o.judgements.empty()) {
                (o.nearMiss ? near : right)[0].add(false);
                (o.nearMiss ? near : right)[1 + ageGroup(o.reading->age)].add(false);
                if (!o.nearMiss)
                    other.add(false);
                continue;
            }
            const LearnerJudgement& j = o.judgements.front();
            const bool hit = accepted(j, t) && j.phrase == o.target;
            Tally* tallies = o.nearMiss ? near : right;
            tallies[0].add(hit);
            tallies[1 + ageGroup(o.reading->age)].add(hit);
            if (!o.nearMiss)
                other.add(accepted(j, t) && j.phrase != o.target);
        }
        std::printf("| %d | %s (%s / %s / %s) | %.2f%% (%d) | %s (%s / %s / %s) |\n", d,
                    qPrintable(right[0].text()), qPrintable(right[1].text()),
                    qPrintable(right[2].text()), qPrintable(right[3].text()),
                    share(other.hits, other.count), other.hits, qPrintable(near[0].text()),
                    qPrintable(near[1].text()), qPrintable(near[2].text()),
                    qPrintable(near[3].text()));
    }
    // The rest covers right readings only, at no threshold: how many judgements each drew and
    // whether the first named the sentence read.
    Tally many[4], empty[4], none[4], one[4], recognised[4];
    std::vector<double> latencies, work, waited, total;
    for (const LearnerOutcome& o : run.outcomes) {
        if (o.nearMiss)
            continue;
        // workMs is only set in raw runs, so these figures come from raw runs; live runs fill the
        // latencies below instead.
        if (!o.judgements.empty() && o.judgements.front().workMs > 0) {
            const LearnerJudgement& j = o.judgements.front();
            work.push_back(j.workMs);
            waited.push_back(j.waitMs);
            total.push_back(j.waitMs + j.workMs);
        }
        // Each reading is added to the pooled tally and to its age group's.
        for (const int g : {0, 1 + ageGroup(o.reading->age)}) {
            const bool first = !o.judgements.empty();
            many[g].add(o.judgements.size() > 1);
            empty[g].add(first && o.judgements.front().phrase < 0);
            none[g].add(!first);
            one[g].add(o.judgements.size() == 1 && o.judgements.front().phrase >= 0);
            recognised[g].add(first && o.judgements.front().phrase == o.target);
        }
        // Only live runs set latencyMs.
        if (!o.judgements.empty() && o.judgements.front().latencyMs > 0)
            latencies.push_back(o.judgements.front().latencyMs);
    }
    std::printf("\n| readings (all / under 12 / 12-17 / adults) | share |\n|---|---|\n");
    auto row = [](const char* what, const Tally* t) {
        std::printf("| %s | %s (%s / %s / %s) |\n", what, qPrintable(t[0].text()),
                    qPrintable(t[1].text()), qPrintable(t[2].text()), qPrintable(t[3].text()));
    };
    row("exactly one judgement, with text", one);
    row("more than one judgement", many);
    row("first judgement without text", empty);
    row("no judgement", none);
    row("first judgement names the sentence read (any confidence)", recognised);
    if (!work.empty())
        std::printf("\nCPU time from the voice-activity tail to the judgement: median %.0f ms, "
                    "95%% %.0f ms, max %.0f ms (%zu readings)\n",
                    percentile(work, 0.5), percentile(work, 0.95), percentile(work, 1.0),
                    work.size());
    if (!waited.empty())
        std::printf("audio waited after the end of speech: median %.0f ms, 95%% %.0f ms; waited "
                    "plus that CPU time (the latency on a free core): median %.0f ms, 95%% %.0f "
                    "ms\n",
                    percentile(waited, 0.5), percentile(waited, 0.95), percentile(total, 0.5),
                    percentile(total, 0.95));
    if (!latencies.empty())
        std::printf("\nend of speech to judgement: median %.0f ms, 95%% %.0f ms, max %.0f ms "
                    "(%zu readings)\n",
                    percentile(latencies, 0.5), percentile(latencies, 0.95),
                    percentile(latencies, 1.0), latencies.size());
}

// One tab-separated row per outcome, near misses included, with the first judgement's fields. An
// outcome without judgements writes a default judgement (phrase −1, confidence 0). A file that
// cannot be opened yields no output and no message.
void dumpLearners(const QString& path, const LearnerRun& run) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    out << "kind\tutterance\tspeaker\tage\tfold\tlesson\ttarget\tjudgements\tphrase\tconfidence\t"
           "margin\tworst\tgarbage\tgframes\tslowed\tframes\tcheck\tedits\tshortest\ttightest\n";
    for (const LearnerOutcome& o : run.outcomes) {
        const LearnerReading& r = *o.reading;
        const LearnerJudgement j = o.judgements.empty() ? LearnerJudgement{} : o.judgements.front();
        const platform::Utterance& u = j.utterance;
        out << (o.nearMiss ? "near" : "right") << '\t' << r.utterance << '\t' << r.speaker << '\t'
            << r.age << '\t' << r.fold << '\t' << r.lesson << '\t' << o.target << '\t'
            << o.judgements.size() << '\t' << j.phrase << '\t' << j.confidence << '\t' << u.margin
            << '\t' << u.worstWordMargin << '\t' << int(u.garbage) << '\t' << u.garbageFrames
            << '\t' << int(u.slowed) << '\t' << u.frames << '\t' << u.checkMargin << '\t'
            << u.checkEdits << '\t' << u.shortestWord << '\t' << u.tightestWord << '\n';
    }
}
