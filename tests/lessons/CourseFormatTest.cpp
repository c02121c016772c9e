/*
 * Feeds lesson text to CourseReader and checks its diagnostics, the parsed lesson and the values
 * derived for the database. readLesson parses one file's bytes under the name used in messages,
 * and diagnostics() returns the messages found. read() walks a whole course folder and also
 * reports folder and file-name problems. The table-driven test only checks that the first message
 * starts with the expected text, so a message may carry more after it.
 */
#include "CourseFixture.h"
#include "CourseReader.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace course;

namespace {

const QString kHead =
    QStringLiteral("title: 问路\nscene: street\nrole: Tom | rms\nrole: Ann | slt\n");

QStringList errorsOf(const QByteArray& text) {
    // An empty folder is enough because readLesson is given its bytes directly.
    CourseReader reader{QString()};
    reader.readLesson("lesson.txt", text);
    QStringList texts;
    for (const Diagnostic& d : reader.diagnostics())
        texts << d.text();
    return texts;
}

} // namespace

TEST(CourseFormat, EveryBadLineGetsItsFileLineAndReason) {
    const struct {
        QString text;
        const char* expected; // the one message, with its place
    } cases[] = {
        {kHead + "Tom: Hello there.\n", "lesson.txt:5: error: the Chinese translation is missing"},
        {kHead + "Tom: Hello there. | \n",
         "lesson.txt:5: error: the Chinese translation is missing"},
        {kHead + "Bob: Hello there. | 你好。\n",
         "lesson.txt:5: error: \"Bob\" is not one of the lesson's roles (Tom, Ann)"},
        {kHead + "Tom:  | 你好。\n", "lesson.txt:5: error: the English sentence is missing"},
        {kHead + "Hello there | 你好。\n", "lesson.txt:5: error: not understood"},
        {kHead + "Tom: See you at 7:30. | 七点半见。\n",
         "lesson.txt:5: error: write numbers as words"},
        {kHead + "Tom: A caf\u00e9 au lait. | 一杯咖啡。\n",
         "lesson.txt:5: error: the English sentence has the character \"\u00e9\""},
        {kHead + "Tom: Hello | 你好 | again\n", "lesson.txt:5: error: more than one \"|\""},
        {kHead + "Tom: " + QString(91, 'a') + " | 啊。\n",
         "lesson.txt:5: error: the English sentence is 91 characters long; a grid row holds 90"},
        {kHead + "Tom: Hello. | " + QString(41, QChar(0x597D)) + "\n",
         "lesson.txt:5: error: the Chinese translation is 41 characters long"},
        {kHead + "Tom: Hello. | 你好\u0E01\n", "lesson.txt:5: error: the Chinese translation has "
                                               "characters outside code page 936"},
        {kHead + "Tom: Hello. | 你好。\nAnn: Hello! | 你好！\n",
         "lesson.txt:6: error: the same words as the sentence on line 5"},
        {kHead + "Tom: Hi. | 嗨。\ntitle: 又一个\n",
         "lesson.txt:6: error: \"title:\" belongs before the first sentence"},
        {kHead + "title: 又一个\nTom: Hi. | 嗨。\n",
         "lesson.txt:5: error: a second \"title:\" line"},
        {"title: 问路\nscene: moon\nrole: Tom | rms\nTom: Hi. | 嗨。\n",
         "lesson.txt:2: error: unknown scene \"moon\""},
        {"title: 问路\nscene: street\nrole: Tom | robot\nTom: Hi. | 嗨。\n",
         "lesson.txt:3: error: unknown voice \"robot\"; voices: slt, rms"},
        {"title: 问路\nscene: street\nrole: Tom | rms | 300\nTom: Hi. | 嗨。\n",
         "lesson.txt:3: error: speed \"300\" must be a whole number of per cent from 50 to 200"},
        {"title: 问路\nscene: street\nrole: Tom\nTom: Hi. | 嗨。\n",
         "lesson.txt:3: error: a role is written \"role: name | voice | speed\""},
        {"title: 问路\nscene: street\nrole: Tom, Jr | rms\n",
         "lesson.txt:3: error: a role name is"},
        {kHead + "role: Tom | awb\nTom: Hi. | 嗨。\nAnn: Hey. | 嘿。\n",
         "lesson.txt:5: error: the role \"Tom\" is listed twice"},
        {"title: 问路\nscene: street\nrole: Tom | rms\nrole: Ann | rms\nTom: Hi. | 嗨。\nAnn: Yo. "
         "| 哟。\n",
         "lesson.txt:4: error: the roles \"Tom\" and \"Ann\" have the same voice \"rms\""},
        {kHead + "role: Bo | awb\nrole: Cy | kal\nTom: Hi. | 嗨。\nAnn: Yo. | 哟。\n",
         "lesson.txt:6: error: a lesson has at most 3 roles"},
        {"scene: street\nrole: Tom | rms\nTom: Hi. | 嗨。\n",
         "lesson.txt: error: no \"title:\" line with the lesson's Chinese title"},
        {"title: 问路\nrole: Tom | rms\nTom: Hi. | 嗨。\n",
         "lesson.txt: error: no \"scene:\" line"},
        {kHead, "lesson.txt: error: the lesson has no sentences"},
    };
    for (const auto& c : cases) {
        const QStringList errors = errorsOf(c.text.toUtf8());
        const QString expected = QString::fromUtf8(c.expected);
        ASSERT_FALSE(errors.isEmpty()) << c.text.toStdString();
        // A prefix match, so an entry such as "a role name is" leaves the rest of the message
        // open.
        EXPECT_TRUE(errors.first().startsWith(expected))
            << "text:\n"
            << c.text.toStdString() << "got: " << errors.join('\n').toStdString();
    }
    // A file saved in the system's Chinese code page rather than UTF-8.
    const QStringList errors = errorsOf("# GBK\ntitle: \xce\xca\xc2\xb7\nscene: street\n");
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.first(),
              "lesson.txt:2: error: the line is not UTF-8 text; save the file as UTF-8");
}

TEST(CourseFormat, CommentsBlankLinesAndByteOrderMarkAreAllowed) {
    const QByteArray text =
        "\xEF\xBB\xBF# a lesson\n\n" + kHead.toUtf8() +
        "\n# the first line\nTom:Hi there, Ann!|嗨，安！\r\n   \nAnn: Hello. | 你好。\n";
    CourseReader reader{QString()};
    const Lesson lesson = reader.readLesson("lesson.txt", text);
    EXPECT_TRUE(reader.diagnostics().isEmpty())
        << reader.diagnostics().first().text().toStdString();
    ASSERT_EQ(lesson.sentences.size(), 2);
    EXPECT_EQ(lesson.sentences[0].english, "Hi there, Ann!");
    EXPECT_EQ(lesson.sentences[0].chinese, QStringLiteral("嗨，安！"));
    EXPECT_EQ(lesson.sentences[0].line, 9);
    EXPECT_EQ(lesson.sentences[1].number, 2);
    // The first role was written without a speed, which reads as 100.
    EXPECT_EQ(lesson.roles[0].speed, 100);
}

TEST(CourseFormat, DerivesWhatTheDatabaseHolds) {
    const struct {
        const char* english;
        const char* expected;
    } texts[] = {
        {"Hello, I'm Li Ming. I'm the new designer.", "Hello I'm Li Ming I'm the new designer"},
        {"It's twenty-five dollars... OK?", "It's twenty five dollars OK"},
        {"She said \u2018yes\u2019 \u2014 didn\u2019t she?", "She said yes didn't she"},
        {"  'Quoted'   words  ", "Quoted words"},
        {"The students' room", "The students room"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(Sentence::recogniserText(QString::fromUtf8(t.english)), t.expected);

    Lesson lesson;
    lesson.roles = {{"Li Ming", "rms", 100, 1}, {"Anna", "slt", 100, 2}, {"Tom", "awb", 100, 3}};
    EXPECT_EQ(lesson.dlgObj(), "Li Ming,Anna,Tom");
    // Roles are lettered A, B, C by position and joined with three spaces.
    EXPECT_EQ(lesson.dlgObjE(), "A: Li Ming   B: Anna   C: Tom");
    Sentence s;
    s.number = 12;
    // The sentence number times ten is appended as six digits: 12 gives "000120".
    EXPECT_EQ(s.dlgId("030207"), "030207000120");
}

TEST(CourseFormat, FolderMistakesNameTheFolderOrFile) {
    CourseFixture f;
    const QString good = QString::fromUtf8(CourseFixture::kSecondLesson);
    f.addLesson("01-daily", "01-hello", "01-a.txt", good);
    // "1-b" and "01-a" both parse to lesson number 1.
    f.addLesson("01-daily", "01-hello", "1-b.txt", good);   // number 1 again
    f.addLesson("01-daily", "01-hello", "100-c.txt", good); // out of range
    f.addLesson("01-daily", "01-hello", "notes.txt", good); // no number
    f.addLesson("02-travel", "01-bus", "01-a.txt", good);
    QFile::remove(f.course() + "/02-travel/title.txt"); // no title
    // A recording for sentence 12 of a two-sentence lesson is only a warning.
    f.write("01-daily/01-hello/01-a/12.wav", "RIFF");   // no sentence 12
    f.write("03-empty/title.txt", "空\n");

    CourseReader reader(f.course());
    const Course course = reader.read();
    QStringList texts;
    for (const Diagnostic& d : reader.diagnostics())
        texts << d.text();
    const QString all = texts.join('\n');
    for (const char* expected :
         {"01-daily/01-hello/1-b.txt: error: lesson number 1 is used twice (also by "
          "01-daily/01-hello/01-a.txt)",
          "01-daily/01-hello/100-c.txt: error: lesson number 100 is out of range",
          "01-daily/01-hello/notes.txt: error: the name of a lesson must begin with its number",
          "02-travel/title.txt: error: missing: every part and unit folder needs a title.txt",
          "01-daily/01-hello/01-a/12.wav: warning: the lesson has no sentence 12",
          "03-empty: error: the part has no units"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(expected))) << expected << "\nin:\n"
                                                               << all.toStdString();
    EXPECT_TRUE(reader.hasErrors());
    // Despite the errors, read returns all three parts, keeping only the one good lesson in part
    // 1, unit 1.
    ASSERT_EQ(course.parts.size(), 3);
    EXPECT_EQ(course.parts[0].units[0].lessons.size(), 1);
    // Folder 02-travel gives part id 020000, and its unit 01-bus with lesson 01-a gives 020101.
    EXPECT_EQ(course.parts[1].unitId, "020000");
    EXPECT_EQ(course.parts[1].units[0].lessons[0].unitId, "020101");
}
