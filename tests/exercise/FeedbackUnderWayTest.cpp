// What the learner can do while the reward sound of an attempt still plays:
// nothing waits for the sound, so every click is handled at once, and the
// attempt is counted whole, in the lesson it was made in.
#include "ExerFixture.h"
#include "FakeRecoContext.h"
#include "db/Database.h"
#include "exercise/ExerButtons.h"
#include "exercise/ExerFeedback.h"
#include "exercise/ExerModes.h"
#include "exercise/frmExer.h"
#include "widgets/FlexGrid.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <functional>

using platform::db::Database;

namespace {

class FeedbackUnderWayTest : public ExerFixture {
protected:
    // The learner's turn on row 1 of the lesson in the follow-one mode, with
    // the music sounds, whose every grade has a sound.
    frmExer& Listening(const QString& lesson) {
        frmExer& w = LoadLesson(lesson);
        program->vars.AgentChar = fake.agent.character("Merlin");
        program->vars.ScoreSound = 2;
        w.EGrid->SetRow(1);
        w.EGrid->SetRowSel(1);
        w.modes().CmdFollowOne_Click();
        EXPECT_EQ(w.TargetText, lesson == "030101" ? "One" : "Hello");
        EXPECT_TRUE(voice().playNext());
        EXPECT_TRUE(ExerFixture::Listening());
        return w;
    }
    // The learner says `text`, delivered as the recogniser's event is: from
    // the event loop. `whilePlaying` is queued as the reward sound starts, as
    // a click made while it plays.
    void Say(const QString& text, std::function<void()> whilePlaying) {
        fake.sound.onPlay = [whilePlaying] { QTimer::singleShot(0, whilePlaying); };
        QEventLoop loop;
        QTimer::singleShot(0, [&] {
            reco().hear(text);
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        loop.exec();
        fake.sound.onPlay = nullptr;
        QApplication::processEvents();
    }
    // "chengji/cishu" of a row as stored, "-" for Null.
    QString Stored(const char* table, const char* key, const QString& id) {
        auto db = Database::open(folder.path() + "/data/qvedbdemo.aaa", "pqlomvek",
                                 Database::OpenMode::ExistingOnly);
        const auto r =
            db->query(QString("SELECT chengji, cishu FROM %1 WHERE %2 = ?").arg(table, key), {id});
        auto text = [](const QVariant& v) { return v.isNull() ? QString("-") : v.toString(); };
        return text(r.rows.at(0).at(0)) + "/" + text(r.rows.at(0).at(1));
    }
};

// The return button or the window's close box clicked while the reward sound
// plays: the window goes back to the menu at once, the attempt stays stored,
// and the sound's end later finds nothing left to go on with.
TEST_F(FeedbackUnderWayTest, ReturnOrCloseWhileTheRewardSoundPlays) {
    const struct Case {
        const char* what;
        bool closeBox;
        const char* lesson;
        const char* said;
        const char* sentence;
    } cases[] = {
        {"return button", false, "030101", "One", "030101000010"},
        {"close box", true, "010101", "Hello", "010101000010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.sound.holdPlays = true;
        Listening(c.lesson);
        Say(c.said, [this, &c] {
            if (!program->forms.isLoaded<frmExer>())
                return;
            if (c.closeBox)
                exer().close();
            else
                exer().buttons().CmdReturn_Click();
        });
        EXPECT_FALSE(program->forms.isLoaded<frmExer>());
        fake.sound.finishPlays();
        QApplication::processEvents();
        EXPECT_FALSE(program->forms.isLoaded<frmExer>());
        EXPECT_EQ(Stored("TAB_Dlg", "DlgID", c.sentence), "1/1");
        EXPECT_TRUE(fake.programEnd.runtimeErrors.isEmpty());
    }
}

// The lesson arrows clicked while the reward sound plays: the points go to
// the lesson they were earned in, the next lesson shows its own total, and
// the stopped mode does not go on when the sound ends.
TEST_F(FeedbackUnderWayTest, SteppingWhileTheRewardSoundPlaysKeepsThePointsWithTheirLesson) {
    fake.sound.holdPlays = true;
    frmExer& w = Listening("010101");
    Say("Hello", [this] {
        if (program->forms.isLoaded<frmExer>())
            exer().buttons().SelLesson_Click(1);
    });
    QApplication::processEvents();
    EXPECT_EQ(program->vars.CurUnitID, "010102");
    EXPECT_EQ(program->vars.UnitScore, 12);
    EXPECT_EQ(w.LbRCTip->text(), " 12分");
    EXPECT_EQ(w.CurMode, 0);
    fake.sound.finishPlays();
    QApplication::processEvents();
    EXPECT_EQ(program->vars.UnitScore, 12);
    EXPECT_EQ(w.LbRCTip->text(), " 12分");
    EXPECT_EQ(w.CurMode, 0);
    EXPECT_FALSE(ExerFixture::Listening());
    EXPECT_EQ(Stored("TAB_Unit", "UnitID", "010101"), "1/1");
    EXPECT_EQ(Stored("TAB_Unit", "UnitID", "010102"), "12/-");
}

// Nothing goes on while the sound plays; the next step comes with its end.
TEST_F(FeedbackUnderWayTest, TheModeGoesOnWhenTheSoundHasFinished) {
    fake.sound.holdPlays = true;
    frmExer& w = Listening("030101");
    w.RETRYNUMS = 2;
    Say("Two", [] {}); // wrong: a second attempt follows
    EXPECT_TRUE(fake.sound.playing());
    EXPECT_TRUE(w.feedback().Running());
    EXPECT_FALSE(ExerFixture::Listening());
    EXPECT_EQ(w.Label1->text(), "0分");
    fake.sound.finishPlays();
    QApplication::processEvents();
    EXPECT_FALSE(w.feedback().Running());
    EXPECT_TRUE(ExerFixture::Listening()) << "the learner's second attempt";
    EXPECT_EQ(w.CurMode, 5);

    // Stopped while the sound plays: its end starts nothing.
    Say("One", [] {});
    EXPECT_TRUE(fake.sound.playing());
    w.modes().CmdFollowOne_Click();
    EXPECT_EQ(w.CurMode, 0);
    fake.sound.finishPlays();
    QApplication::processEvents();
    EXPECT_EQ(w.CurMode, 0);
    EXPECT_FALSE(ExerFixture::Listening());
    EXPECT_EQ(Stored("TAB_Dlg", "DlgID", "030101000010"), "1/2");
}

} // namespace
