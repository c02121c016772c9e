// verbaro-lessons: builds a course folder into the lesson database, the
// recordings and the CD's lesson lists, or adds it to a learner's database.
#include "CdIniWriter.h"
#include "CourseReader.h"
#include "LessonDbWriter.h"
#include "PronunciationCheck.h"
#include "RecognitionCheck.h"
#include "RecordingBuilder.h"
#include "Voices.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <exception>

using namespace course;

namespace {

// One shared stream on stderr, so progress lines and reports from every function come out in the
// order they were written.
QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// One progress line, rewritten in place: what, how far, time left.
class ProgressLine {
public:
    explicit ProgressLine(QString what) : m_what(std::move(what)) { m_clock.start(); }
    void show(int done, int total) {
        const qint64 ms = m_clock.elapsed();
        // Estimates the time left from the average so far: 30000 ms with 10 of 40 done gives
        // 30000*30/10/1000 = 90 seconds. With nothing done yet there is no average, so it stays 0.
        const qint64 left = done > 0 ? ms * (total - done) / done / 1000 : 0;
        err() << "\r" << m_what << " " << done << "/" << total;
        // The estimate is shown only while work is under way, and as minutes and zero-padded
        // seconds, so 90 becomes "1:30 left" and 5 becomes "0:05 left".
        if (done < total && done > 0)
            err() << QStringLiteral(", %1:%2 left")
                         .arg(left / 60)
                         .arg(left % 60, 2, 10, QLatin1Char('0'));
        // The trailing spaces cover what is left of a longer previous line after the carriage
        // return. The line is ended only once done reaches total, so a run that stops early leaves
        // the cursor on it.
        err() << "        " << (done == total ? "\n" : "") << Qt::flush;
    }
    double seconds() const { return static_cast<double>(m_clock.elapsed()) / 1000.0; }

private:
    QString m_what;
    QElapsedTimer m_clock;
};

// Prints every diagnostic and both counts, then returns how many should stop the run. With 0
// errors and 3 warnings this is 3 under --strict and 0 without it.
int report(const QList<Diagnostic>& diagnostics, bool strict) {
    int errors = 0, warnings = 0;
    for (const Diagnostic& d : diagnostics) {
        err() << d.text() << "\n";
        (d.severity == Severity::Error ? errors : warnings)++;
    }
    err() << errors << " error(s), " << warnings << " warning(s)\n" << Qt::flush;
    return errors + (strict ? warnings : 0);
}

// Copies every file below `from` to the same relative path below `to`, making folders as needed.
bool copyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite an existing file, so the old target is removed first. A
        // failed copy stops at once, leaving the files copied so far in place.
        QFile::remove(target);
        if (!QFile::copy(source, target))
            return false;
    }
    return true;
}

// Moves each lesson's freshly made folder over the old one.
bool moveLessons(const Course& course, const QString& staging, const QString& lst) {
    QDir().mkpath(lst);
    for (const Lesson* lesson : course.lessons()) {
        const QString target = QDir(lst).filePath(lesson->unitId);
        // Removing a target that does not exist yet is harmless, so a new lesson is handled like a
        // changed one.
        QDir(target).removeRecursively();
        // A rename of a staged lesson that fails stops the loop. Lessons moved before it stay
        // moved, and the staging folder is left behind.
        if (!QDir().rename(QDir(staging).filePath(lesson->unitId), target))
            return false;
    }
    // Once every lesson is moved, only the emptied staging folder is left to remove.
    return QDir(staging).removeRecursively();
}

// Filled in main from the command line in this field order: course folder, program, CD and
// database paths, cache folder, parallel jobs, whether the recogniser runs, strict mode, the take
// judged, and whether separation is used.
struct Settings {
    QString course;
    QString program;
    QString cd;
    QString database;
    QString cache;
    int jobs = 2;
    bool recognition = true;
    bool strict = false;
    QString take = QStringLiteral("2");
    bool separation = true;
};

// The recogniser's checks of recordings already made in the program folder.
int judge(const Settings& s) {
    // Any error in reading the course ends with 1 once the diagnostics are printed, whatever the
    // strict count is.
    CourseReader reader(s.course);
    const Course course = reader.read();
    if (reader.hasErrors())
        return report(reader.diagnostics(), s.strict) > 0 ? 1 : 1;
    ProgressLine judging(QStringLiteral("recogniser checks"));
    // Judges what is already installed in the program's lst folder, not a staging folder, so
    // nothing is made or moved here.
    RecognitionCheck check(course, QDir(s.program).filePath(QStringLiteral("lst")), s.take,
                           s.separation);
    const auto results = check.run([&](int done, int total) { judging.show(done, total); });
    int passed = 0;
    for (const auto& r : results)
        passed += r.passes(RecognitionCheck::kCourseDifficulty) ? 1 : 0;
    // The exit status follows the diagnostics' count, not the pass tally, which is only reported.
    const int failed = report(check.diagnostics(results, s.course), s.strict);
    err() << QStringLiteral("own recordings accepted at difficulty %1: %2 of %3 (%4 s)\n")
                 .arg(RecognitionCheck::kCourseDifficulty)
                 .arg(passed)
                 .arg(results.size())
                 .arg(judging.seconds(), 0, 'f', 1);
    return failed > 0 ? 1 : 0;
}

// Seconds spent on each stage, for the closing summary. passShare stays -1 when the recogniser did
// not run, which tells build to leave out the acceptance line.
struct Timing {
    double recordings = 0;
    double recognition = 0;
    double passShare = -1;
};

// Makes the course's recordings in `staging` and lets the recogniser judge
// them; false (with the staging folder gone) when anything stops the build.
bool makeRecordings(const Course& course, const Settings& s, const QString& staging,
                    Timing& timing) {
    // Clears anything left in staging by an earlier run that stopped, so only this run's files get
    // moved later.
    QDir(staging).removeRecursively();
    ProgressLine recording(QStringLiteral("recordings"));
    // build returns one message per failure. Any failure throws away the whole staging folder, so
    // no half-made lesson is ever moved.
    const QStringList failed = RecordingBuilder(course, {s.cache, s.jobs})
                                   .build(staging, [&](int done, int total, const QString&) {
                                       recording.show(done, total);
                                   });
    timing.recordings = recording.seconds();
    if (!failed.isEmpty()) {
        for (const QString& f : failed)
            err() << f << "\n";
        QDir(staging).removeRecursively();
        err() << "nothing was written\n";
        return false;
    }
    // With --no-recognition, the recordings count as good as soon as they are made.
    if (!s.recognition)
        return true;
    ProgressLine judging(QStringLiteral("recogniser checks"));
    RecognitionCheck check(course, staging, s.take, s.separation);
    const auto results = check.run([&](int done, int total) { judging.show(done, total); });
    timing.recognition = judging.seconds();
    int passed = 0;
    for (const auto& r : results)
        passed += r.passes(RecognitionCheck::kCourseDifficulty) ? 1 : 0;
    // A percentage of the checked recordings, e.g. 45 accepted of 50 gives 90.0. It is 0 when
    // there was nothing to check, which avoids dividing by zero.
    timing.passShare = results.isEmpty() ? 0 : 100.0 * passed / static_cast<double>(results.size());
    // Failing diagnostics discard the recordings as well, so an installation is never given
    // recordings the recogniser rejected.
    if (report(check.diagnostics(results, s.course), s.strict) > 0) {
        QDir(staging).removeRecursively();
        err() << "nothing was written\n";
        return false;
    }
    return true;
}

int build(const Settings& s) {
    QElapsedTimer clock;
    clock.start();
    CourseReader reader(s.course);
    const Course course = reader.read();
    QList<Diagnostic> found = reader.diagnostics();
    found += PronunciationCheck().check(course, s.course);
    // Every role's voice is checked on this machine before any work starts. A voice name not in
    // the table is skipped by this loop.
    for (const Lesson* lesson : course.lessons())
        for (const Role& r : lesson->roles)
            if (const Voices::Voice* v = Voices::find(r.voice))
                if (const QString why = Voices::missing(*v); !why.isEmpty())
                    found.append({Severity::Error, QDir(s.course).relativeFilePath(lesson->file),
                                  r.line, QStringLiteral("voice \"%1\": %2").arg(r.voice, why)});
    const auto lessons = course.lessons();
    // The CD warning is given only when a CD folder was asked for and the course has more lessons
    // than the CD writer's limit.
    if (lessons.size() > CdIniWriter::kLessons && !s.cd.isEmpty())
        found.append({Severity::Warning, s.course, 0,
                      QStringLiteral("the CD's player lists 90 lessons: lessons after the 90th "
                                     "are left out of it")});
    // Either a failing count or a reading error stops the build before anything is made or
    // written.
    if (report(found, s.strict) > 0 || reader.hasErrors()) {
        err() << "nothing was written\n";
        return 1;
    }
    int sentences = 0;
    for (const Lesson* l : lessons)
        sentences += static_cast<int>(l->sentences.size());
    err() << course.parts.size() << " parts, " << lessons.size() << " lessons, " << sentences
          << " sentences\n";

    // Recordings are made beside the program's folder and judged before
    // anything of the installation is replaced.
    const QString staging = QDir(s.program).filePath(QStringLiteral("lst.partial"));
    Timing timing;
    if (!makeRecordings(course, s, staging, timing))
        return 1;
    // Without --database, the program folder's own database file is written.
    const QString database = s.database.isEmpty()
                                 ? QDir(s.program).filePath(QStringLiteral("data/qvedbdemo.aaa"))
                                 : s.database;
    ProgressLine writing(QStringLiteral("lessons"));
    LessonDbWriter(course).create(database,
                                  [&](int done, int total) { writing.show(done, total); });
    // The recordings are moved only after they passed the checks and the database was written.
    if (!moveLessons(course, staging, QDir(s.program).filePath(QStringLiteral("lst")))) {
        err() << "cannot move the recordings into " << s.program << "/lst\n";
        return 1;
    }
    if (!s.cd.isEmpty()) {
        QDir().mkpath(s.cd);
        if (const QString e = CdIniWriter(course).write(s.cd); !e.isEmpty()) {
            err() << e << "\n";
            return 1;
        }
        // Each lesson's CD folder is emptied and then filled from the installed copy just moved
        // into the program folder. Removing a folder that does not exist counts as success.
        for (const Lesson* lesson : lessons)
            if (!QDir(QDir(s.cd).filePath("lst/" + lesson->unitId)).removeRecursively() ||
                !copyTree(QDir(s.program).filePath("lst/" + lesson->unitId),
                          QDir(s.cd).filePath("lst/" + lesson->unitId))) {
                err() << "cannot copy the recordings to the CD folder\n";
                return 1;
            }
    }
    const double total = static_cast<double>(clock.elapsed()) / 1000.0;
    err() << QStringLiteral("done: %1 lessons, %2 sentences, %3 recordings in %4 s (recordings "
                            "%5 s, recogniser %6 s; %7 s a lesson)\n")
                 .arg(lessons.size())
                 .arg(sentences)
                 .arg(sentences * 3)
                 .arg(total, 0, 'f', 1)
                 .arg(timing.recordings, 0, 'f', 1)
                 .arg(timing.recognition, 0, 'f', 1)
                 .arg(lessons.isEmpty() ? 0 : total / static_cast<double>(lessons.size()), 0, 'f',
                      1);
    if (timing.passShare >= 0)
        err() << QStringLiteral("own recordings accepted at difficulty %1: %2%\n")
                     .arg(RecognitionCheck::kCourseDifficulty)
                     .arg(timing.passShare, 0, 'f', 1);
    err() << "database: " << database << "\n" << Qt::flush;
    return 0;
}

// Unlike build, add checks only what the reader found: no pronunciation or voice checks are run.
int add(const Settings& s) {
    CourseReader reader(s.course);
    const Course course = reader.read();
    if (report(reader.diagnostics(), s.strict) > 0 || reader.hasErrors()) {
        err() << "nothing was written\n";
        return 1;
    }
    // With the program folder, the lessons' recordings come too (made and
    // judged before the database is touched).
    const QString staging = QDir(s.program).filePath(QStringLiteral("lst.partial"));
    Timing timing;
    if (!s.program.isEmpty() && !makeRecordings(course, s, staging, timing))
        return 1;
    ProgressLine writing(QStringLiteral("lessons"));
    // Merges the course into an existing database; the summary counts say which results were kept
    // and which were reset.
    const auto summary = LessonDbWriter(course).add(
        s.database, [&](int done, int total) { writing.show(done, total); });
    err() << QStringLiteral("%1 lessons added, %2 updated; %3 sentences written, results kept for "
                            "%4, dropped for %5 whose text changed or went\n")
                 .arg(summary.lessonsAdded)
                 .arg(summary.lessonsChanged)
                 .arg(summary.sentencesWritten)
                 .arg(summary.sentencesKept)
                 .arg(summary.sentencesReset)
          << Qt::flush;
    // The recordings are moved only after the database was written.
    if (!s.program.isEmpty() &&
        !moveLessons(course, staging, QDir(s.program).filePath(QStringLiteral("lst")))) {
        err() << "cannot move the recordings into " << s.program << "/lst\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("verbaro-lessons"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Builds a course folder into the trainer's lessons.\n\n"
        "  verbaro-lessons build COURSE --program DIR [--cd DIR]\n"
        "      checks the course, makes the recordings, writes DIR/data/qvedbdemo.aaa,\n"
        "      DIR/lst and, with --cd, the CD start program's lesson lists\n"
        "  verbaro-lessons check COURSE\n"
        "      only the checks of the course text (nothing is written)\n"
        "  verbaro-lessons judge COURSE --program DIR\n"
        "      the recogniser's checks of the recordings made before in DIR/lst\n"
        "  verbaro-lessons add COURSE --database FILE [--program DIR]\n"
        "      adds the course's lessons to a learner's database, keeping every result\n"
        "      (and, with --program, their recordings to DIR/lst)\n"
        "  verbaro-lessons voices\n"
        "      lists the voices a role can use"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("build, check, add or voices"));
    parser.addPositionalArgument(QStringLiteral("course"), QStringLiteral("the course folder"));
    const QCommandLineOption program(QStringLiteral("program"),
                                     QStringLiteral("the program folder"), QStringLiteral("dir"));
    const QCommandLineOption cd(QStringLiteral("cd"), QStringLiteral("the CD folder"),
                                QStringLiteral("dir"));
    const QCommandLineOption database(
        QStringLiteral("database"), QStringLiteral("the lesson database"), QStringLiteral("file"));
    const QCommandLineOption cache(QStringLiteral("cache"),
                                   QStringLiteral("keep made recordings here for the next build"),
                                   QStringLiteral("dir"));
    const QCommandLineOption jobs(QStringLiteral("jobs"), QStringLiteral("recordings made at once"),
                                  QStringLiteral("n"),
                                  QString::number(std::max(1, QThread::idealThreadCount())));
    const QCommandLineOption noRecognition(QStringLiteral("no-recognition"),
                                           QStringLiteral("skip the recogniser's checks"));
    const QCommandLineOption strict(QStringLiteral("strict"),
                                    QStringLiteral("treat warnings as errors"));
    const QCommandLineOption take(
        QStringLiteral("take"),
        QStringLiteral("the recording judged: 2 slow (the default), 1 fast, 0 scenario"),
        QStringLiteral("n"), QStringLiteral("2"));
    const QCommandLineOption noSeparation(
        QStringLiteral("no-separation"),
        QStringLiteral("judge each recording against the whole lesson only (half the time)"));
    parser.addOptions(
        {program, cd, database, cache, jobs, noRecognition, strict, take, noSeparation});
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    // Aggregate initialisation follows the field order of Settings, so a new field must be added
    // here at the same position. A --jobs value that is not a number becomes 0.
    Settings s{args.value(1),
               parser.value(program),
               parser.value(cd),
               parser.value(database),
               parser.value(cache),
               parser.value(jobs).toInt(),
               !parser.isSet(noRecognition),
               parser.isSet(strict),
               parser.value(take),
               !parser.isSet(noSeparation)};
    try {
        // voices is handled before the course folder is required, so it needs no other argument.
        if (command == QLatin1String("voices")) {
            for (const QString& name : Voices::names()) {
                const Voices::Voice* v = Voices::find(name);
                // v is never null here because each name comes from the same table.
                const QString why = Voices::missing(*v);
                QTextStream(stdout) << name << "\t" << v->description
                                    << (why.isEmpty() ? QString() : "  (" + why + ")") << "\n";
            }
            return 0;
        }
        // showHelp exits the program with status 2 when the course is missing or there are extra
        // arguments.
        if (s.course.isEmpty() || args.size() != 2)
            parser.showHelp(2);
        if (command == QLatin1String("check")) {
            CourseReader reader(s.course);
            const Course course = reader.read();
            QList<Diagnostic> found = reader.diagnostics();
            found += PronunciationCheck().check(course, s.course);
            return report(found, s.strict) > 0 || reader.hasErrors() ? 1 : 0;
        }
        // A known command that lacks its required option falls through to the help text below.
        if (command == QLatin1String("build") && !s.program.isEmpty())
            return build(s);
        if (command == QLatin1String("judge") && !s.program.isEmpty())
            return judge(s);
        if (command == QLatin1String("add") && !s.database.isEmpty())
            return add(s);
        parser.showHelp(2);
    } catch (const std::exception& e) {
        err() << "verbaro-lessons: " << e.what() << "\n";
        return 1;
    }
}
