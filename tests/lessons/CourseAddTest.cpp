/*
 * Tests that adding a changed version of a course to an existing lesson database keeps the
 * learner's practice results. The fixture builds a two-lesson course, writes a fresh database from
 * it with LessonDbWriter::create, then marks some sentences, units and one day in TAB_Box as
 * practised. Each test calls changeCourse to rewrite lesson 1 and add a third lesson, reads the
 * course again and calls LessonDbWriter::add on the same file. The first test checks which
 * sentence rows keep their cishu and chengji after a sentence is inserted and another edited. The
 * second kills a child process midway through add, checks the file is unchanged, then runs add to
 * the end.
 */
#include "CourseFixture.h"
#include "CourseReader.h"
#include "LessonDbWriter.h"

#include "core/LessonDatabase.h"
#include "db/Database.h"

#include <QDate>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace course;
using platform::db::Database;

namespace {

// Opens only a file that already exists, with the same LessonDatabase::Key the writer uses, so
// every check reads the database the writer made.
std::unique_ptr<Database> openDb(const QString& path) {
    return Database::open(path, LessonDatabase::Key, Database::OpenMode::ExistingOnly);
}

// Each reader diagnostic becomes a non-fatal failure, so a bad fixture lesson is reported while
// the test still gets whatever course was read.
Course readCourse(const QString& folder) {
    CourseReader reader(folder);
    Course course = reader.read();
    for (const Diagnostic& d : reader.diagnostics())
        ADD_FAILURE() << d.text().toStdString();
    return course;
}

// The learner's results: every total of every row, by id.
QMap<QString, QString> results(Database& db) {
    QMap<QString, QString> all;
    // UNION ALL merges the three tables into one map of "cishu/chengji" strings. Sentences are
    // keyed by id plus English text, so an edited sentence appears under a new key; a null column
    // gives an empty string on its side of the slash.
    for (const auto& r :
         db.query("SELECT UnitID, cishu, chengji FROM TAB_Unit UNION ALL "
                  "SELECT DlgID || ' ' || EDlg, cishu, chengji FROM TAB_Dlg UNION ALL "
                  "SELECT NowData, NowCishu, NowChengji FROM TAB_Box")
             .rows)
        all.insert(r[0].toString(), r[1].toString() + "/" + r[2].toString());
    return all;
}

class CourseAdd : public ::testing::Test {
protected:
    void SetUp() override {
        // Lessons 1 and 2 of part 1, unit 1, whose ids come out as 010101 and 010102.
        f.twoLessons();
        db = f.root() + "/qvedbdemo.aaa";
        const Course first = readCourse(f.course());
        LessonDbWriter(first).create(db);
        // A learner has practised both lessons.
        auto d = openDb(db);
        // The first and third sentences of lesson 1 and the second of lesson 2 get 3/20, so an
        // unchanged sentence, an edited one and one in the untouched lesson can be told apart.
        d->exec("UPDATE TAB_Dlg SET cishu=3, chengji=20 WHERE DlgID IN "
                "('010101000010','010101000030','010102000020')");
        d->exec("UPDATE TAB_Unit SET cishu=9, chengji=60 WHERE UnitID IN "
                "('010000','010100','010101')");
        d->exec("INSERT INTO TAB_Box VALUES ('2026-12-01', 60, 9)");
    }
    // The teacher's new version: lesson 1 gets a sentence in front and its
    // last sentence changed; a third lesson comes.
    void changeCourse() {
        // The replacements put a new first sentence in front and change the third, so lesson 1
        // goes from 3 to 4 sentences.
        f.addLesson("01-daily", "01-hello", "01-meeting.txt",
                    QString::fromUtf8(CourseFixture::kFirstLesson)
                        .replace("Li Ming: Hello, I'm Li Ming.",
                                 "Anna: Good morning! | 早上好！\nLi Ming: Hello, I'm Li Ming.")
                        .replace("Where do you work?", "Where do you live?"));
        // A second unit folder with a copy of lesson 2's text; it becomes lesson 010201, the one
        // lesson added.
        f.addLesson("01-daily", "02-more", "01-new.txt",
                    QString::fromUtf8(CourseFixture::kSecondLesson));
    }

    CourseFixture f;
    QString db;
};

} // namespace

TEST_F(CourseAdd, KeepsEveryResultAndASentencesOwnOnlyWhileItsTextIsTheSame) {
    changeCourse();
    const Course second = readCourse(f.course());
    const auto summary = LessonDbWriter(second).add(db);
    EXPECT_EQ(summary.lessonsAdded, 1);
    EXPECT_EQ(summary.sentencesKept, 2);
    EXPECT_EQ(summary.sentencesReset, 1);

    auto d = openDb(db);
    const auto rows = d->query("SELECT DlgID, EDlg, cishu, chengji FROM TAB_Dlg WHERE "
                               "UnitID='010101' ORDER BY DlgNum")
                          .rows;
    // Four rows: the new sentence, the two kept ones and the edited one last.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][1].toString(), "Good morning!");
    EXPECT_TRUE(rows[0][2].isNull());
    // "Hello, I'm Li Ming." moved to second place with its results.
    EXPECT_EQ(rows[1][0].toString(), "010101000020");
    EXPECT_EQ(rows[1][2].toInt(), 3);
    EXPECT_EQ(rows[1][3].toInt(), 20);
    // The changed sentence starts again.
    EXPECT_EQ(rows[3][1].toString(), "Where do you live?");
    EXPECT_TRUE(rows[3][2].isNull());
    EXPECT_TRUE(rows[3][3].isNull());
    // Lesson, unit, part and day totals stay; the other lesson keeps its own.
    const auto totals = results(*d);
    for (const char* id : {"010000", "010100", "010101"})
        EXPECT_EQ(totals.value(id), "9/60") << id;
    EXPECT_EQ(totals.value("2026-12-01"), "9/60");
    EXPECT_EQ(totals.value("010102000020 The milk is over there."), "3/20");
    EXPECT_EQ(d->query("SELECT CName FROM TAB_Unit WHERE UnitID='010201'").rows.at(0).at(0),
              QStringLiteral("去超市"));
    // SQLite's integrity check returns a single "ok" row when it finds no damage.
    EXPECT_EQ(d->query("PRAGMA integrity_check").rows.at(0).at(0).toString(), "ok");
}

TEST_F(CourseAdd, AKillInTheMiddleLeavesTheDatabaseAsItWas) {
    changeCourse();
    // The temporary connection closes at the end of the statement, so none is held open across the
    // fork.
    const QMap<QString, QString> before = [&] { return results(*openDb(db)); }();
    const Course second = readCourse(f.course());

    // The kill ends only the child; the parent stays alive to inspect the file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed after the first lesson was written, inside the transaction.
        try {
            // The callback's first argument counts work done; at 2 the child sends itself SIGKILL,
            // which cannot be caught, so no destructor or commit runs.
            LessonDbWriter(second).add(db, [](int done, int) {
                if (done == 2)
                    ::kill(::getpid(), SIGKILL);
            });
        } catch (...) {
        }
        // Reached only if add ends or throws without the kill; the WIFSIGNALED check below then
        // fails.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    auto d = openDb(db);
    EXPECT_EQ(d->query("PRAGMA integrity_check").rows.at(0).at(0).toString(), "ok");
    EXPECT_EQ(results(*d), before);
    // Lesson 010201 must be absent, because the interrupted write left nothing behind.
    EXPECT_TRUE(d->query("SELECT * FROM TAB_Unit WHERE UnitID='010201'").rows.empty());
    // The connection is closed before add opens the file on its own.
    d.reset();

    // Run again to the end, it does the whole work.
    LessonDbWriter(second).add(db);
    // 4 sentences in the changed lesson 1, 2 in lesson 2 and 2 in the added lesson.
    EXPECT_EQ(openDb(db)->query("SELECT count(*) FROM TAB_Dlg").rows.at(0).at(0).toInt(),
              4 + 2 + 2);
}
