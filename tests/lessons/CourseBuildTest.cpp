/*
 * Runs the build command of the lessons program on the two-lesson fixture and checks what the
 * trainer and the CD start program would read afterwards. Units and sentences are read back
 * through MyDataEm and its recordsets, recordings as WAV files in both the program's and the CD's
 * lst folders, and the CD's lesson list and texts through GbkIniFiles. The other tests check that
 * one bad sentence line makes the build stop without creating the program folder, and that a
 * teacher's own recording stored beside a lesson replaces the generated voice for that sentence.
 */
#include "CourseFixture.h"

#include "core/MyDataEm.h"
#include "exercise/ExerPlayback.h"
#include "ini/GbkIniFiles.h"
#include "paths/PathLookup.h"
#include "speech/WaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

// The course as the trainer and the CD start program find it after one build.
TEST(CourseBuild, TwoLessonsOpenInTheProgramWithTheirRecordingsAndCdTexts) {
    CourseFixture f;
    f.twoLessons();
    const QString program = f.root() + "/program/";
    const QString cd = f.root() + "/cd/";
    QString output;
    ASSERT_EQ(CourseFixture::run({"build", f.course(), "--program", program, "--cd", cd,
                                  "--no-recognition", "--jobs", "2"},
                                 &output),
              0)
        << output.toStdString();
    // 5 sentences is 3 + 2; 15 recordings is three per sentence, the three names checked below.
    EXPECT_TRUE(output.contains("done: 2 lessons, 5 sentences, 15 recordings"))
        << output.toStdString();

    MyDataEm em;
    em.OpenDatabase(program);
    QStringList ids;
    // RecordCount and ValueAt count records from 1.
    for (int i = 1; i <= em.rsSelUnit.RecordCount(); ++i)
        ids << em.rsSelUnit.ValueAt(i, em.rsSelUnit.FieldIndex("UnitID")).toString();
    // The part 010000, its unit 010100 and the two lessons: each level fills its own digit pair
    // and leaves zeros below it.
    EXPECT_EQ(ids, QStringList({"010000", "010100", "010101", "010102"}));
    em.rsSelUnit.Find("UnitID = '010100'");
    EXPECT_EQ(em.rsSelUnit.Field("CName").toString(), QStringLiteral("问候"));
    em.rsSelUnit.Find("UnitID = '010101'");
    EXPECT_EQ(em.rsSelUnit.Field("CName").toString(), QStringLiteral("初次见面"));
    // DlgObj lists the role names in their order; DlgObjE labels them A and B.
    EXPECT_EQ(em.rsSelUnit.Field("DlgObj").toString(), "Li Ming,Anna");
    EXPECT_EQ(em.rsSelUnit.Field("DlgObjE").toString(), "A: Li Ming   B: Anna");
    EXPECT_EQ(em.rsSelUnit.Field("ObjNums").toInt(), 2);
    // A fresh build holds no practice results, so cishu is null.
    EXPECT_FALSE(em.rsSelUnit.Field("cishu").isValid());

    em.Reopen(em.SelUnitContent, "UnitID", "010101");
    platform::db::Recordset& rs = em.rsSelUnitContent;
    ASSERT_EQ(rs.RecordCount(), 3);
    // Position 2 is the second sentence, whose id ends in 000020 (number 2 times ten).
    rs.SetAbsolutePosition(2);
    EXPECT_EQ(rs.Field("DlgID").toString(), "010101000020");
    EXPECT_EQ(rs.Field("DlgNum").toInt(), 2);
    EXPECT_EQ(rs.Field("DlgObj").toString(), "Anna");
    EXPECT_EQ(rs.Field("EDlg").toString(), "Nice to meet you, Li Ming!");
    EXPECT_EQ(rs.Field("CDlg").toString(), QStringLiteral("很高兴认识你，李明！"));
    // EDlgSB holds the English with punctuation removed, as Sentence::recogniserText derives it.
    EXPECT_EQ(rs.Field("EDlgSB").toString(), "Nice to meet you Li Ming");

    platform::PathLookup paths(f.root());
    platform::GbkIniFiles ini(paths);
    // The last argument, "-", comes back when the key is absent, so a missing entry cannot match
    // the expected text.
    EXPECT_EQ(ini.readString(cd + "2003.ini", "cunit", "2", "-"), QStringLiteral("第2课  去超市"));
    EXPECT_EQ(ini.readString(cd + "2003.ini", "dir", "1", "-"), "010101");
    EXPECT_EQ(ini.readString(cd + "2003.ini", "dir", "90", "-"), "lesson90");
    for (const char* lesson : {"010101", "010102"}) {
        em.Reopen(em.SelUnitContent, "UnitID", lesson);
        for (int n = 1; n <= rs.RecordCount(); ++n) {
            rs.SetAbsolutePosition(n);
            const QString id = rs.Field("DlgID").toString();
            SCOPED_TRACE(id.toStdString());
            // The exercise window's names: slow, fast, and the scenario recording.
            for (const auto& [speed, scenario] :
                 {std::pair{"2", false}, std::pair{"1", false}, std::pair{"2", true}}) {
                // Speed "2" and "1" name the slow and fast recordings; the flag picks the scenario
                // recording.
                const QString name = ExerPlayback::RecordingName(id, speed, scenario) + ".wav";
                const QString path = program + "lst/" + lesson + "/" + name;
                ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
                const auto wave = platform::WaveFile::read(path);
                EXPECT_EQ(wave.sampleRate, 16000);
                EXPECT_EQ(wave.channels, 1);
                // 8000 frames at 16000 Hz is half a second.
                EXPECT_GT(wave.frames(), 8000u) << "at least half a second of speech";
                EXPECT_TRUE(QFile::exists(cd + "lst/" + lesson + "/" + name));
            }
            // The CD's player keys the texts by the scenario recording's name.
            EXPECT_EQ(ini.readString(cd + "e.ini", "ed", id, "-"), rs.Field("EDlg").toString());
            EXPECT_EQ(ini.readString(cd + "c.ini", "cd", id, "-"), rs.Field("CDlg").toString());
        }
        // Exactly three WAV files per sentence, so nothing stray is written into the lesson
        // folder.
        EXPECT_EQ(QDir(program + "lst/" + lesson).entryList({"*.wav"}, QDir::Files).size(),
                  3 * rs.RecordCount());
    }
    // Lesson lists are in code page 936, not UTF-8.
    QFile raw(cd + "2003.ini");
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().contains("\xB5\xDA\x32\xBF\xCE")); // 第2课
}

TEST(CourseBuild, AMistakeWritesNothingAndSaysWhere) {
    CourseFixture f;
    f.twoLessons();
    f.addLesson("01-daily", "01-hello", "03-bad.txt",
                "title: 坏\nscene: street\nrole: Tom | rms\n\nTom: Hi there | \n");
    const QString program = f.root() + "/program";
    QString output;
    EXPECT_EQ(CourseFixture::run({"build", f.course(), "--program", program, "--no-recognition"},
                                 &output),
              1);
    EXPECT_TRUE(output.contains("01-daily/01-hello/03-bad.txt:5: error: the Chinese translation "
                                "is missing"))
        << output.toStdString();
    EXPECT_TRUE(output.contains("nothing was written"));
    // Not even the program folder itself may be created.
    EXPECT_FALSE(QFile::exists(program));
}

TEST(CourseBuild, ATeachersRecordingReplacesTheVoice) {
    CourseFixture f;
    f.twoLessons();
    // A stereo 44.1 kHz recording with silence around the speech.
    const QString own = f.course() + "/01-daily/01-hello/02-shop/2.flac";
    QDir().mkpath(QFileInfo(own).absolutePath());
    // sox makes 1.5 s of a 300 Hz sine on two channels at 44100 Hz, with 1 s of silence before and
    // after.
    ASSERT_EQ(QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", own, "synth", "1.5", "sine",
                                        "300", "pad", "1", "1"}),
              0);
    const QString program = f.root() + "/program/";
    QString output;
    ASSERT_EQ(CourseFixture::run({"build", f.course(), "--program", program, "--no-recognition"},
                                 &output),
              0)
        << output.toStdString();
    const auto wave = platform::WaveFile::read(program + "lst/010102/010102000022.wav");
    EXPECT_EQ(wave.sampleRate, 16000);
    EXPECT_EQ(wave.channels, 1);
    // Trimmed to the tone (1.5 s), slowed to 0.8 of its pace, a little padding.
    const double seconds = static_cast<double>(wave.frames()) / 16000.0;
    EXPECT_GT(seconds, 1.8);
    EXPECT_LT(seconds, 2.4);
}
