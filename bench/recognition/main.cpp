// Recognition benchmark: how often the right sentence is recognised, another
// sentence of the lesson accepted in its place, speech outside the lesson
// accepted, and a near miss (a word added, dropped or changed) accepted as
// the sentence it was made from, at each difficulty, for the calibration
// voices and for held-out voices; plus the latency from the end of speech to
// the event, real-time factor and memory of the recognition context.
//
// --raw drives the phrase decoder directly (no event loop, no latency) and
// --dump writes one line per utterance with what its confidence is made of,
// for calibrating the confidence scale.
#include "BenchAudioSource.h"
#include "BenchFigures.h"
#include "Corpus.h"
#include "LearnerBench.h"
#include "speech/IRecognizer.h"
#include "speech/PhraseDecoder.h"
#include "speech/RecoContext.h"
#include "speech/WaveFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using platform::ISpeechGrammar;

namespace {

using bench::percentile;
using bench::share;
using bench::Tally;
using bench::writeGrammar;

// Result for one synthetic sample. heard is set once an event or ended utterance came. In context
// runs, utterance carries only the confidence; in decoder runs it carries the decoder's full
// figures.
struct Outcome {
    const BenchSample* sample = nullptr;
    bool heard = false;
    int phrase = -1; // index into the lesson, -1 when none
    platform::Utterance utterance;
    double latencyMs = 0; // from the end of the speech to the event
};

// The latest event for the sample being fed; runContext resets it before each sample and stops
// waiting at the first event.
struct LastEvent {
    bool arrived = false;
    QString text;
    int confidence = 0;
    // Where the recognizer ended the utterance, in samples since the source began.
    long long endSample = 0;
    BenchAudioSource::Clock::time_point at;
};

// Silence around every sample: 6400 samples (0.4 s) before and 16000 (1 s) after, so the
// voice-activity detection sees both a start and an end.
const std::vector<std::int16_t> kLead(6400, 0), kTail(16000, 0);
constexpr double kSampleRate = 16000;

// User plus system CPU of the whole process, all threads included, so time idling in the event
// loop adds little.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for ms milliseconds so queued signals are delivered.
void pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Lesson and near-miss samples go only with their own lesson. Every other kind is fed once per
// lesson, so an outside sentence is tried against each lesson's grammar.
bool belongsTo(const BenchSample& s, int lesson) {
    const bool lessonBound =
        s.kind == BenchSample::Kind::Lesson || s.kind == BenchSample::Kind::NearMiss;
    return !lessonBound || s.lesson == lesson;
}

// Through the real recognition context, as the exercise window listens.
struct ContextRun {
    std::vector<Outcome> outcomes;
    double audioSeconds = 0;
};

// For each lesson a grammar is loaded, then its samples are fed one at a time as lead silence,
// speech and tail silence. Source positions run on across samples and lessons, tracked by fed. The
// wait for a sample ends at the first event, or after 25 pumps of 10 ms that found the source
// drained. A sample with no event by then is kept as not heard.
ContextRun runContext(const std::vector<BenchLesson>& lessons,
                      const std::vector<const BenchSample*>& samples, const QString& cache) {
    ContextRun run;
    auto owned = std::make_unique<BenchAudioSource>();
    BenchAudioSource& source = *owned;
    platform::RecoContext context(std::move(owned));
    // Zeroes the three named threshold properties; printTable applies its own thresholds to the
    // reported confidence.
    for (const char* name :
         {"HighConfidenceThreshold", "NormalConfidenceThreshold", "LowConfidenceThreshold"})
        context.Recognizer().SetPropertyNumber(name, 0);
    LastEvent last;
    auto record = [&](const QVariant& position, const platform::RecoResult& r) {
        last = {true, r.PhraseInfo.GetText(0, -1, true), r.PhraseInfo.confidence,
                position.toLongLong() / 2, BenchAudioSource::Clock::now()};
    };
    QObject::connect(
        &context, &platform::IRecoContext::Recognition,
        [&](qint32, const QVariant& p, int, const platform::RecoResult& r) { record(p, r); });
    QObject::connect(
        &context, &platform::IRecoContext::FalseRecognition,
        [&](qint32, const QVariant& p, const platform::RecoResult& r) { record(p, r); });
    long long fed = 0;
    for (int l = 0; l < static_cast<int>(lessons.size()); ++l) {
        auto grammar = context.CreateGrammar(0);
        grammar->CmdLoadFromFile(writeGrammar(cache + "/~File.xml", lessons[l].phrases), 1);
        grammar->CmdSetRuleIdState(0, ISpeechGrammar::SGDSActive);
        for (const BenchSample* s : samples) {
            if (!belongsTo(*s, l))
                continue;
            const auto audio = platform::WaveFile::read(s->wave).toMono16k();
            last = {};
            source.feed(kLead);
            source.feed(audio);
            source.feed(kTail);
            // Where this sample's speech ends, in source samples, with the tail excluded.
            const long long speechEnd = fed + static_cast<long long>(kLead.size() + audio.size());
            fed += static_cast<long long>(kLead.size() + audio.size() + kTail.size());
            run.audioSeconds +=
                static_cast<double>(kLead.size() + audio.size() + kTail.size()) / kSampleRate;
            int idle = 0;
            while (!last.arrived && idle < 25) {
                pump(10);
                idle += source.drained() ? 1 : 0;
            }
            Outcome o;
            o.sample = s;
            if (last.arrived) {
                o.heard = true;
                // Text that is no lesson phrase gives −1, which counts as heard but never as
                // accepted.
                o.phrase = lessons[l].phrases.indexOf(last.text);
                o.utterance.confidence = last.confidence;
                // The audio the voice-activity detection waited for after the
                // speech, plus the time from reading its end to the event.
                const double hangover =
                    1000.0 * static_cast<double>(last.endSample - speechEnd) / kSampleRate;
                o.latencyMs = hangover + std::chrono::duration<double, std::milli>(
                                             last.at - source.readTimeOf(last.endSample))
                                             .count();
            }
            run.outcomes.push_back(o);
        }
    }
    return run;
}

// The phrase decoder alone: the first utterance of each sample.
ContextRun runDecoder(const std::vector<BenchLesson>& lessons,
                      const std::vector<const BenchSample*>& samples) {
    // The decoder's phrases are set per lesson, and each sample gets the same lead and tail as in
    // the context run. All blocks are processed even after the first ended utterance. Latency
    // stays 0, since no events are timed.
    ContextRun run;
    platform::PhraseDecoder decoder;
    for (int l = 0; l < static_cast<int>(lessons.size()); ++l) {
        decoder.setPhrases(lessons[l].phrases);
        for (const BenchSample* s : samples) {
            if (!belongsTo(*s, l))
                continue;
            std::vector<std::int16_t> audio = kLead;
            const auto speech = platform::WaveFile::read(s->wave).toMono16k();
            audio.insert(audio.end(), speech.begin(), speech.end());
            audio.insert(audio.end(), kTail.begin(), kTail.end());
            run.audioSeconds += static_cast<double>(audio.size()) / kSampleRate;
            Outcome o;
            o.sample = s;
            // 480-sample (30 ms) blocks; the last may be shorter.
            for (std::size_t at = 0; at < audio.size(); at += 480) {
                const std::size_t n = std::min<std::size_t>(480, audio.size() - at);
                const auto step = decoder.process(audio.data() + at, n);
                if (step.ended && !o.heard) {
                    o.heard = true;
                    o.utterance = *step.ended;
                    o.phrase = step.ended->phrase;
                }
            }
            run.outcomes.push_back(o);
        }
    }
    return run;
}

// Any kind other than the three named ones is written as "chinese".
const char* kindName(BenchSample::Kind kind) {
    switch (kind) {
    case BenchSample::Kind::Lesson:
        return "lesson";
    case BenchSample::Kind::NearMiss:
        return "near";
    case BenchSample::Kind::Outside:
        return "outside";
    default:
        return "chinese";
    }
}

// One tab-separated row per outcome, for calibrating confidence. In context runs, confidence is
// the only utterance figure filled. A file that cannot be opened is skipped silently.
void dump(const QString& path, const std::vector<Outcome>& outcomes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    out << "kind\theldout\tnoisy\tvoice\tlesson\tsentence\theard\tphrase\tconfidence\tmargin\t"
           "worst\tgarbage\tgframes\tslowed\tframes\tcheck\tedits\tshortest\ttightest\ttext\n";
    for (const Outcome& o : outcomes) {
        const BenchSample& s = *o.sample;
        const platform::Utterance& u = o.utterance;
        out << kindName(s.kind) << '\t' << int(s.heldOut) << '\t' << int(s.noisy) << '\t' << s.voice
            << '\t' << s.lesson << '\t' << s.sentence << '\t' << int(o.heard) << '\t' << o.phrase
            << '\t' << u.confidence << '\t' << u.margin << '\t' << u.worstWordMargin << '\t'
            << int(u.garbage) << '\t' << u.garbageFrames << '\t' << int(u.slowed) << '\t'
            << u.frames << '\t' << u.checkMargin << '\t' << u.checkEdits << '\t' << u.shortestWord
            << '\t' << u.tightestWord << '\t' << s.text << '\n';
    }
}

// For each difficulty d, an outcome is accepted when it named a phrase with confidence at least 10
// d. right is indexed by held-out, then by noisy. Near-miss samples count as hits when accepted as
// their source sentence. Any kind not bound to a lesson counts whenever anything is accepted.
void printTable(const std::vector<Outcome>& outcomes, const std::vector<BenchLesson>& lessons) {
    std::printf("| difficulty | right, calibration voices (clean / noisy) | right, held-out "
                "voices (clean / noisy) | other sentence accepted | outside accepted | near "
                "miss accepted as its sentence: calibration / held-out |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (int d = 1; d <= 10; ++d) {
        const int t = d * 10;
        Tally right[2][2], near[2], outside;
        // other is a share of every wrong sentence a reading could have been taken for. In a
        // lesson of 11 each reading adds 10 pairs, so 2 wrong acceptances over 100 readings print
        // as 2 / 1000 = 0.20%.
        int other = 0, pairs = 0;
        for (const Outcome& o : outcomes) {
            const BenchSample& s = *o.sample;
            const bool accepted = o.phrase >= 0 && o.utterance.confidence >= t;
            switch (s.kind) {
            case BenchSample::Kind::Lesson:
                right[s.heldOut][s.noisy].add(accepted && o.phrase == s.sentence);
                pairs += static_cast<int>(lessons[s.lesson].phrases.size()) - 1;
                other += accepted && o.phrase != s.sentence;
                break;
            case BenchSample::Kind::NearMiss:
                near[s.heldOut].add(accepted && o.phrase == s.sentence);
                break;
            default:
                outside.add(accepted);
            }
        }
        // Pools clean and noisy by their counts rather than averaging the two percentages.
        auto both = [](const Tally* t) {
            return share(t[0].hits + t[1].hits, t[0].count + t[1].count);
        };
        std::printf("| %d | %.1f%% (%.1f%% / %.1f%%) | %.1f%% (%.1f%% / %.1f%%) | %.2f%% (%d) | "
                    "%.1f%% | %.1f%% / %.1f%% |\n",
                    d, both(right[0]), right[0][0].percent(), right[0][1].percent(), both(right[1]),
                    right[1][0].percent(), right[1][1].percent(), share(other, pairs), other,
                    outside.percent(), near[0].percent(), near[1].percent());
    }
}

// Reads the corpus and picks folds. It then runs the raw decoder with near misses unless
// --live-only is set, and a real-time run when --live is above zero. A read error skips the
// learners and lets main carry on.
void runLearners(const QCommandLineParser& options, int every) {
    QString error;
    LearnerCorpus corpus = LearnerCorpus::read(options.value("learners"), &error);
    if (!error.isEmpty()) {
        std::printf("Learners: skipped, %s\n\n", qPrintable(error));
        return;
    }
    const bool training = options.value("learner-folds") == "training";
    std::vector<int> folds;
    // A fold is kept when being the held-out fold differs from training: held-out picks fold 0
    // alone, training picks folds 1 to 4.
    for (int f = 0; f < LearnerCorpus::kFolds; ++f)
        if ((f == LearnerCorpus::kHeldOutFold) != training)
            folds.push_back(f);
    corpus.select(folds, every);
    std::printf("Learners: %zu readings in %zu lessons, %s folds\n", corpus.readings.size(),
                corpus.lessons.size(), training ? "training" : "held-out");
    if (!options.isSet("live-only")) {
        // CPU time around the raw run alone gives its real-time factor over all stream audio,
        // noise included.
        const double cpuBefore = cpuSeconds();
        const LearnerRun run = runLearnersRaw(corpus, true);
        const double cpu = cpuSeconds() - cpuBefore;
        if (options.isSet("learner-dump"))
            dumpLearners(options.value("learner-dump"), run);
        printLearnerTable(run);
        std::printf("real-time factor (CPU seconds per audio second): %.3f\n",
                    cpu / run.audioSeconds);
    }
    const int live = options.value("live").toInt();
    if (live > 0) {
        const LearnerRun timed = runLearnersLive(corpus, live, options.value("cache"));
        std::printf("\nReal-time run through the recognition context, every %d-th lesson:", live);
        printLearnerTable(timed);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is in kilobytes on Linux, hence the division by 1024 for MiB; it is the peak of
    // the whole process up to this point.
    std::printf("peak memory (max RSS): %.1f MiB\n\n", usage.ru_maxrss / 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addOption({"lessons", "lesson sources (JSON), one or more", "file"});
    options.addOption({"outside", "sentences outside the lessons (JSON)", "file"});
    options.addOption({"cache", "folder for the generated speech", "dir"});
    options.addOption({"every", "use only every n-th utterance (quick runs)", "n", "1"});
    options.addOption({"raw", "the phrase decoder alone, without the recognition context"});
    options.addOption({"dump", "write every utterance's outcome to this file", "file"});
    options.addOption(
        {"learners", "recorded learners' corpus folder (speechocean762 layout)", "dir"});
    options.addOption({"learners-only", "skip the synthetic voices"});
    options.addOption({"learner-folds",
                       "folds to run: held-out (fold 0, the default) or training (1-4)", "which",
                       "held-out"});
    options.addOption({"live",
                       "also a real-time run through the recognition context over "
                       "every n-th lesson (latency)",
                       "n", "0"});
    options.addOption({"live-only", "only the real-time run of the learners"});
    options.addOption(
        {"learner-dump", "write every learner reading's outcome to this file", "file"});
    options.process(app);
    // every below 1 is raised to 1, so 0 or an unparsable value means every sample.
    const int every = std::max(1, options.value("every").toInt());
    if (options.isSet("learners"))
        runLearners(options, every);
    else
        std::printf("Learners: skipped, no corpus folder given (--learners)\n\n");
    // --learners-only stops here, before any synthetic lessons are read.
    if (options.isSet("learners-only"))
        return 0;

    std::vector<BenchLesson> lessons;
    for (const QString& path : options.values("lessons"))
        for (BenchLesson& lesson : Corpus::readLessons(path))
            lessons.push_back(std::move(lesson));
    Corpus corpus(options.value("cache"));
    const auto all = corpus.build(lessons, options.value("outside"));
    // No lessons, or no samples returned by Corpus::build, end the run with status 1.
    if (lessons.empty() || all.empty()) {
        std::fprintf(stderr, "no lessons or no speech (espeak-ng, flite and sox are needed)\n");
        return 1;
    }
    std::vector<const BenchSample*> samples;
    // Keeps every n-th sample of the full list, counted across all kinds together.
    for (std::size_t i = 0; i < all.size(); i += static_cast<std::size_t>(every))
        samples.push_back(&all[i]);

    // CPU seconds over audio seconds gives the real-time factor; the audio includes the lead and
    // tail silence.
    const double cpuBefore = cpuSeconds();
    const ContextRun run = options.isSet("raw")
                               ? runDecoder(lessons, samples)
                               : runContext(lessons, samples, options.value("cache"));
    const double cpu = cpuSeconds() - cpuBefore;
    if (options.isSet("dump"))
        dump(options.value("dump"), run.outcomes);

    std::printf("utterances: %zu, audio %.0f s, lessons %zu\n", run.outcomes.size(),
                run.audioSeconds, lessons.size());
    printTable(run.outcomes, lessons);
    std::vector<double> latencies;
    int silent = 0;
    // Unheard outcomes are left out of the latencies; with none heard, percentile prints 0.
    for (const Outcome& o : run.outcomes) {
        if (o.heard)
            latencies.push_back(o.latencyMs);
        silent += !o.heard;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Decoder runs time nothing, so the latency line is printed only for context runs.
    if (!options.isSet("raw"))
        std::printf("latency from the end of speech to the event: median %.0f ms, 95%% %.0f ms, "
                    "max %.0f ms\n",
                    percentile(latencies, 0.5), percentile(latencies, 0.95),
                    percentile(latencies, 1.0));
    std::printf("utterances without an event: %d\n", silent);
    std::printf("real-time factor (CPU seconds per audio second): %.3f\n", cpu / run.audioSeconds);
    std::printf("peak memory (max RSS): %.1f MiB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
