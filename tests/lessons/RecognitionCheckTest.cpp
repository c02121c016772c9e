/*
 * Builds recordings for a three-sentence lesson in which two sentences sound alike, then runs
 * RecognitionCheck over them and checks which lines its diagnostics warn about. Diagnostics name
 * the file and line of a confused sentence and the line it was taken for, while the clearly
 * different sentence draws no warning and is heard as itself.
 */
#include "RecognitionCheck.h"
#include "CourseFixture.h"
#include "CourseReader.h"
#include "RecordingBuilder.h"

#include <gtest/gtest.h>

using namespace course;

// Sentences that sound the same are reported with both lines; one clearly
// different from the rest is not.
TEST(RecognitionCheck, ReportsTheSentencesTheRecogniserConfuses) {
    CourseFixture f;
    f.addLesson("01-daily", "01-hello", "01-flowers.txt",
                "title: 花\nscene: home\nrole: Tom | rms\nrole: Ann | kal16\n\n"
                "Tom: The flowers are for you. | 这些花是给你的。\n"
                "Ann: The flours are four you. | 面粉是四个你。\n"
                "Tom: Would you like a cup of coffee? | 你想来杯咖啡吗？\n");
    CourseReader reader(f.course());
    const Course course = reader.read();
    ASSERT_FALSE(reader.hasErrors());
    const QString lst = f.root() + "/lst";
    // An empty result from build is required before any recognition is tried.
    ASSERT_TRUE(RecordingBuilder(course, {QString(), 2}).build(lst).isEmpty());

    RecognitionCheck check(course, lst);
    const auto results = check.run();
    ASSERT_EQ(results.size(), 3);
    QStringList texts;
    for (const Diagnostic& d : check.diagnostics(results, f.course()))
        texts << d.text();
    const QString all = texts.join('\n');
    const QString place = "01-daily/01-hello/01-flowers.txt:";
    // Either of the two alike sentences may be the one reported, each naming the other's line.
    const bool firstReported =
        all.contains(place + "6: warning: the recogniser") && all.contains("line 7");
    const bool secondReported =
        all.contains(place + "7: warning: the recogniser") && all.contains("line 6");
    EXPECT_TRUE(firstReported || secondReported) << all.toStdString();
    EXPECT_FALSE(all.contains(place + "8: warning: the recogniser")) << all.toStdString();
    // heard holds the zero-based index of the sentence the recogniser chose, so the third sentence
    // must give 2.
    EXPECT_EQ(results[2].heard, 2) << "the different sentence is heard as itself";
}
