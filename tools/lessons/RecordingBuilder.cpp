/*
 * Makes the three wave files each sentence needs in its lesson folder under lstDir: a scenario
 * take mixed with scene noise (0), a fast reading (1) and a slow reading (2). build clears each
 * lesson's folder and lets speakWithFestival synthesise the Festival voices' sentences in batches.
 * Worker threads then run makeSentence for each sentence. makeSentence copies all three takes from
 * the cache when they are there; otherwise it speaks the sentence or cleans up the teacher's
 * recording, derives the takes with sox and stores them in the cache. Each step returns a failure
 * message, empty on success, and build collects these with file and line.
 */
#include "RecordingBuilder.h"

#include "Voices.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace course {

namespace {

// Part of the key of every cached recording: change it when the way
// recordings are made changes.
constexpr const char* kRecipe =
    "recipe 3: 16k mono, trim 1%, pauses 0.2, norm -2, tempo 0.8/1.1, pad 0.5, scenario ima-adpcm";

// Runs a program to its end; empty when it succeeded, else what went wrong.
QString run(const QStringList& command, const QByteArray& input = {}) {
    // run waits up to 30 s for the program to start and 120 s for it to finish. Any input is
    // written to stdin, and stdin is then closed so a program reading it sees its end. Only a
    // normal exit with code 0 counts as success; otherwise the message carries the command line
    // and the trimmed stderr.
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
    // The silence effect trims only the start, so the sound is reversed, trimmed again and
    // reversed back to trim the end as well. highpass 60 first removes rumble below 60 Hz.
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
    // The tempo is stretched without changing pitch only when the role's speed is not 100; for
    // example, speed 80 gives tempo 0.8.
    if (tempo != 1.0)
        effects << QStringLiteral("tempo") << QStringLiteral("-s") << QString::number(tempo);
    // The peak is normalised to -2 dB, and the sound is padded with 0.15 s of silence before and
    // 0.2 s after.
    effects << QStringLiteral("norm") << QStringLiteral("-2") << QStringLiteral("pad")
            << QStringLiteral("0.15") << QStringLiteral("0.2");
    return effects;
}

// The scenario recordings as stored: IMA ADPCM, a quarter of the size of
// 16-bit samples, still a plain wave file. Their background noise covers
// what the coding adds; the slow and fast readings, which the learner
// imitates, stay 16-bit (coded the same way, the recogniser accepted 71% of
// them at difficulty 5 rather than 78%).
const QString kStored[] = {QStringLiteral("-e"), QStringLiteral("ima-adpcm")};

// These are the sox output options, placed before the output file name: 16 kHz, one channel, 16
// bits.
const QStringList kFormat = {QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
                             QStringLiteral("1"),  QStringLiteral("-b"),    QStringLiteral("16")};

} // namespace

// The first name is the full dlgId plus ".wav". The other two use the 11-character stem with "1"
// and "2", the same stem derive and makeSentence use for the fast and slow takes.
QStringList RecordingBuilder::fileNames(const QString& dlgId) {
    const QString stem = dlgId.left(11);
    return {dlgId + QStringLiteral(".wav"), stem + QStringLiteral("1.wav"),
            stem + QStringLiteral("2.wav")};
}

// Speech comes from one of three sources, tried in order: a file Festival already spoke (spoken),
// cleaned at the role's speed; the teacher's recording, cleaned at its own pace; or the role's
// voice run now into a temporary raw.wav. The raw file lives in work and disappears with it; only
// the cleaned result at path remains.
QString RecordingBuilder::speak(const Lesson& lesson, const Sentence& sentence, const QString& path,
                                const QString& spoken) {
    QTemporaryDir work;
    if (!spoken.isEmpty()) {
        const Role* role = lesson.role(sentence.role);
        return sox(QStringList{spoken} + kFormat + QStringList{path} +
                   cleanUp(role ? role->speed / 100.0 : 1.0));
    }
    if (!sentence.recording.isEmpty())
        return sox(QStringList{sentence.recording} + kFormat + QStringList{path} + cleanUp(1.0));
    const Role* role = lesson.role(sentence.role);
    const Voices::Voice* voice = role ? Voices::find(role->voice) : nullptr;
    if (!voice)
        return QStringLiteral("no voice for the role \"%1\"").arg(sentence.role);
    const QString raw = work.filePath(QStringLiteral("raw.wav"));
    // Voices::command reports through stdinText whether the voice reads its text from stdin. If it
    // does, the sentence is sent followed by a newline.
    bool stdinText = false;
    const QStringList command = Voices::command(*voice, sentence.english, raw, stdinText);
    if (QString failed = run(command, stdinText ? sentence.english.toUtf8() + '\n' : QByteArray());
        !failed.isEmpty())
        return failed;
    // role cannot be null here, because a voice is only found through it.
    return sox(QStringList{raw} + kFormat + QStringList{path} + cleanUp(role->speed / 100.0));
}

// Each step runs only when all earlier ones succeeded, so the first failure is the one returned.
// The padded and noise files are removed in every case.
QString RecordingBuilder::derive(const QString& speech, const QString& scene, const QString& base) {
    // base + "0", "1", "2" + ".wav"
    const QString slow = base + QStringLiteral("2.wav");
    const QString fast = base + QStringLiteral("1.wav");
    const QString scenario = base + QStringLiteral("0.wav");
    const QString padded = base + QStringLiteral(".padded.wav");
    const QString noise = base + QStringLiteral(".noise.wav");
    // The slow and fast readings are tempo changes of the cleaned speech, by kSlow and kFast.
    QString failed =
        sox({speech, slow, QStringLiteral("tempo"), QStringLiteral("-s"), QString::number(kSlow)});
    if (failed.isEmpty())
        failed = sox(
            {speech, fast, QStringLiteral("tempo"), QStringLiteral("-s"), QString::number(kFast)});
    // The scene's background runs half a second before and after the voice.
    if (failed.isEmpty())
        failed = sox(
            {speech, padded, QStringLiteral("pad"), QStringLiteral("0.5"), QStringLiteral("0.5")});
    // synth is given the padded voice as input, which makes the noise as long as the padded voice.
    if (failed.isEmpty())
        failed = sox(QStringList{padded, noise, QStringLiteral("synth")} + sceneNoise(scene));
    // -m mixes voice and noise at equal volume. The result is stored as IMA ADPCM and normalised
    // to -2 dB.
    if (failed.isEmpty())
        failed = sox({QStringLiteral("-m"), QStringLiteral("-v"), QStringLiteral("1.0"), padded,
                      QStringLiteral("-v"), QStringLiteral("1.0"), noise, kStored[0], kStored[1],
                      scenario, QStringLiteral("norm"), QStringLiteral("-2")});
    QFile::remove(padded);
    QFile::remove(noise);
    return failed;
}

// The key is a SHA-1 over the recipe, the scene, and either the bytes of the teacher's file or the
// role's voice, speed and English text, so changing any of them gives a new key. The key is empty
// when the teacher's file cannot be opened or the role is not defined, which turns the cache off
// for that sentence.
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

bool RecordingBuilder::cached(const Lesson& lesson, const Sentence& sentence) const {
    // With no cache folder there is no key, so nothing counts as cached.
    const QString key = m_options.cacheDir.isEmpty() ? QString() : cacheKey(lesson, sentence);
    if (key.isEmpty())
        return false;
    for (const char* take : {"0.wav", "1.wav", "2.wav"})
        if (!QFile::exists(QDir(m_options.cacheDir).filePath(key + QLatin1String(take))))
            return false;
    return true;
}

// Sentences whose role's voice runs text2wave, that have no teacher recording and are not cached,
// are grouped by voice. Each voice's list is dealt round-robin into at most jobs shares: with jobs
// 3 and 7 sentences, the shares get indices 0,3,6 then 1,4 then 2,5. Each share becomes one
// festival script that saves a file per sentence and sets job.spoken, so makeSentence later only
// has to clean it up.
QStringList RecordingBuilder::speakWithFestival(std::vector<Job>& jobs,
                                                const QString& workDir) const {
    // Runs of one voice each, at most `jobs` runs of about the same size a voice.
    std::vector<std::pair<QString, std::vector<Job*>>> runs;
    QMap<QString, std::vector<Job*>> byVoice;
    for (Job& job : jobs) {
        const Role* role = job.lesson->role(job.sentence->role);
        const Voices::Voice* voice = role ? Voices::find(role->voice) : nullptr;
        if (!voice || QLatin1String(voice->program) != QLatin1String("text2wave") ||
            !job.sentence->recording.isEmpty() || cached(*job.lesson, *job.sentence))
            continue;
        byVoice[QLatin1String(voice->id)].push_back(&job);
    }
    const std::size_t parts = static_cast<std::size_t>(std::max(1, m_options.jobs));
    for (auto it = byVoice.begin(); it != byVoice.end(); ++it)
        for (std::size_t p = 0; p < parts && p < it.value().size(); ++p) {
            std::vector<Job*> share;
            for (std::size_t i = p; i < it.value().size(); i += parts)
                share.push_back(it.value()[i]);
            runs.emplace_back(it.key(), share);
        }
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    QStringList errors;
    auto worker = [&] {
        // next is a shared atomic counter: each thread takes the next run index until none is
        // left, so no run is done twice.
        for (std::size_t r = next++; r < runs.size(); r = next++) {
            const auto& [voice, share] = runs[r];
            QByteArray script = "(voice_" + voice.toLatin1() + ")\n";
            for (Job* job : share) {
                job->spoken = QDir(workDir).filePath(job->sentence->dlgId(job->lesson->unitId) +
                                                     QStringLiteral(".raw.wav"));
                QString text = job->sentence->english;
                // Backslashes become spaces and double quotes are escaped, so the text stays one
                // Scheme string literal.
                text.replace(QLatin1Char('\\'), QLatin1String(" "))
                    .replace(QLatin1Char('"'), QLatin1String("\\\""));
                script += "(utt.save.wave (utt.synth (Utterance Text \"" + text.toUtf8() +
                          "\")) \"" + job->spoken.toUtf8() + "\" 'riff)\n";
            }
            const QString file = QDir(workDir).filePath(QStringLiteral("festival-%1.scm").arg(r));
            QFile out(file);
            QString failed;
            if (!out.open(QIODevice::WriteOnly) || out.write(script) != script.size())
                failed = QStringLiteral("cannot write %1").arg(file);
            out.close();
            if (failed.isEmpty())
                failed = run({QStringLiteral("festival"), QStringLiteral("-b"), file});
            // A sentence whose file is missing has spoken cleared, so makeSentence speaks it on
            // its own. Only the first problem of a run is reported.
            for (Job* job : share)
                if (!QFile::exists(job->spoken)) {
                    job->spoken.clear();
                    if (failed.isEmpty())
                        failed = QStringLiteral("festival did not speak \"%1\"")
                                     .arg(job->sentence->english);
                }
            if (!failed.isEmpty()) {
                const std::lock_guard<std::mutex> guard(lock);
                errors << failed;
            }
        }
    };
    std::vector<std::thread> threads;
    // parts - 1 extra threads are started, and the calling thread works too.
    for (std::size_t t = 1; t < parts; ++t)
        threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads)
        t.join();
    return errors;
}

QString RecordingBuilder::makeSentence(const Job& job) const {
    const Lesson& lesson = *job.lesson;
    const Sentence& sentence = *job.sentence;
    const QString& lessonDir = job.dir;
    const QString dlgId = sentence.dlgId(lesson.unitId);
    const QString base = QDir(lessonDir).filePath(dlgId.left(11));
    const QString key = m_options.cacheDir.isEmpty() ? QString() : cacheKey(lesson, sentence);
    const QDir cache(m_options.cacheDir);
    const QStringList takes{QStringLiteral("0.wav"), QStringLiteral("1.wav"),
                            QStringLiteral("2.wav")};
    // The cache is used only when all three takes are in it. Existing files in the lesson folder
    // are removed first, because QFile::copy does not overwrite.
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
    QString failed = speak(lesson, sentence, speech, job.spoken);
    if (failed.isEmpty())
        failed = derive(speech, lesson.scene, base);
    // The cleaned speech is an intermediate file and is removed whether or not deriving succeeded.
    QFile::remove(speech);
    if (!failed.isEmpty() || key.isEmpty())
        return failed;
    // Into the cache under a temporary name first: another build may read it.
    cache.mkpath(QStringLiteral("."));
    // Each take is copied as key + take + ".part" and then renamed, so a reader never finds a
    // half-copied file under its final name. A failed copy only leaves that take out of the cache,
    // so the sentence is uncached next time.
    for (const QString& t : takes) {
        const QString part = cache.filePath(key + t + QStringLiteral(".part"));
        QFile::remove(part);
        if (QFile::copy(base + t, part))
            QFile::rename(part, cache.filePath(key + t));
    }
    return {};
}

QStringList RecordingBuilder::build(const QString& lstDir, const Progress& progress) const {
    std::vector<Job> jobs;
    for (const Lesson* lesson : m_course.lessons()) {
        // Each lesson's recordings go in a folder named by its unitId, and every .wav already
        // there is removed before rebuilding.
        const QString dir = QDir(lstDir).filePath(lesson->unitId);
        QDir().mkpath(dir);
        // Recordings of sentences the lesson no longer has would still play
        // in the CD's player.
        for (const QString& name : QDir(dir).entryList({QStringLiteral("*.wav")}, QDir::Files))
            QFile::remove(QDir(dir).filePath(name));
        for (const Sentence& s : lesson->sentences)
            jobs.push_back({lesson, &s, dir, QString()});
    }
    // work must outlive the threads below, because the job.spoken paths point into it.
    QTemporaryDir work;
    // A failed festival run leaves its sentences to be spoken one by one.
    (void)speakWithFestival(jobs, work.path());
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    QStringList errors;
    int done = 0;
    auto worker = [&] {
        // This uses the same shared-counter scheme as the Festival pass. The mutex guards done,
        // errors and the progress call, so progress is told from one thread at a time and done
        // rises by one each time.
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            const Job& job = jobs[i];
            const QString failed = makeSentence(job);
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
    // jobs - 1 extra threads are started, none when jobs is 1 or less, and the calling thread
    // works too.
    for (int t = 1; t < std::max(1, m_options.jobs); ++t)
        threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads)
        t.join();
    return errors;
}

} // namespace course
