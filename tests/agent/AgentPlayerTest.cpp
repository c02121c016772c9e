/*
 * Tests the queued playback of agent characters. The fixture builds a PathLookup rooted at a
 * temporary directory and an AgentControl on top of it, so files written into that directory can
 * be resolved by Load. Each test loads characters through the control and drives one
 * AgentCharacter's Play, MoveTo, Show, Hide and Stop requests. Requests start or queue and return
 * at once, so the tests pump the event loop through AgentTestSupport::waitUntil until the
 * character reaches the state they check. Failures are expected as PlatformError. Window placement
 * is checked both from the control's origin and, in a Wayland session, inside the shown main
 * window.
 */
#include "AgentTestSupport.h"
#include "PlatformError.h"
#include "agent/AgentCharacter.h"
#include "agent/AgentControl.h"
#include "agent/AgentWindow.h"
#include "paths/PathLookup.h"
#include "platform/EnvOverride.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using platform::AgentCharacter;
using platform::PlatformError;

namespace {

class AgentPlayerTest : public ::testing::Test {
protected:
    // Runs once before any test of the suite and before any fixture member is constructed, so the
    // application object exists before the control or a character window is made.
    static void SetUpTestSuite() { AgentTestSupport::ensureApplication(); }

    // Load is expected to throw on failure, as the error tests show, so the reference is only
    // taken once a load has succeeded.
    AgentCharacter& load(const QString& name) {
        control.Load(name, AgentTestSupport::characterFile(name));
        return *control.find(name);
    }
    // Busy covers requested work only: the idle-animation test expects a character playing "Idle"
    // to still count as not busy.
    static bool idle(const AgentCharacter& c) { return !c.isBusy(); }

    // Order matters here: C++ initialises members in declaration order, so the directory exists
    // before paths takes its path, and paths exists before control is built from it.
    QTemporaryDir drives;
    platform::PathLookup paths{drives.path()};
    platform::AgentControl control{paths};
};

TEST_F(AgentPlayerTest, EveryCharacterPlaysEachOfItsAnimationsWithoutWaiting) {
    for (const auto& c : AgentTestSupport::characters()) {
        AgentCharacter& character = load(c.name);
        for (const QString& animation : c.animations) {
            // Play returns before the animation ends; the next check relies on that.
            character.Play(animation);
            // Still running when the call is back: Play only started it.
            EXPECT_EQ(character.playingAnimation(), animation) << c.name.toStdString();
            // ASSERT stops the test at the first animation that never finishes, instead of queuing
            // the rest behind it.
            ASSERT_TRUE(AgentTestSupport::waitUntil([&] { return idle(character); }))
                << animation.toStdString();
            EXPECT_TRUE(character.playingAnimation().isEmpty());
        }
        // Unloading after each run keeps a single character loaded at a time.
        control.Unload(c.name);
    }
}

TEST_F(AgentPlayerTest, UnknownCharacterAnimationOrFileIsAnError) {
    AgentCharacter& merlin = load("Merlin");
    // No character named "Genie" was loaded in this test.
    EXPECT_THROW(control.Characters("Genie"), PlatformError);
    EXPECT_THROW(merlin.Play("Fly"), PlatformError);
    EXPECT_THROW(merlin.Play(""), PlatformError);
    EXPECT_FALSE(merlin.isBusy()) << "a refused request is not queued";
    // The file is valid; only the name being taken makes this load fail.
    EXPECT_THROW(control.Load("Merlin", AgentTestSupport::characterFile("Merlin")), PlatformError)
        << "already loaded";
    // The temporary directory is empty, so this file does not exist; the next check shows that a
    // failed load leaves no entry behind.
    EXPECT_THROW(control.Load("Ghost", drives.path() + "/CHAR/Ghost.acs"), PlatformError);
    EXPECT_EQ(control.find("Ghost"), nullptr);
}

TEST_F(AgentPlayerTest, CorruptCharacterFileIsAnError) {
    QFile source(AgentTestSupport::characterFile("Peedy"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // Flips the lowest bit of the middle byte, e.g. byte 500 of a 1000-byte file, so the file
    // still opens and has its full length; the test expects Load to refuse it for its content.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
    const QString broken = drives.path() + "/Peedy.acs";
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    EXPECT_THROW(control.Load("Peedy", broken), PlatformError);
    // The failed load registered nothing under that name.
    EXPECT_THROW(control.Characters("Peedy"), PlatformError);
}

TEST_F(AgentPlayerTest, CharacterFileIsFoundWithoutRegardToCase) {
    QDir(drives.path()).mkpath("prog/CHAR");
    ASSERT_TRUE(QFile::copy(AgentTestSupport::characterFile("Robby"),
                            drives.path() + "/prog/CHAR/Robby.acs"));
    // Both the directory and the file name differ in case from what is on disk.
    control.Load("Robby", drives.path() + "/prog/char/ROBBY.ACS");
    // The lower-case name finds the character loaded as "Robby", so character names are matched
    // without regard to case as well.
    EXPECT_NO_THROW(control.Characters("robby").Play("sad"));
}

TEST_F(AgentPlayerTest, NamesAreHeldAsLoadedAndUnloadedCharactersRefuseCalls) {
    load("Genie");
    load("Robby");
    // The interface reference is kept across Unload, and every call through it is then expected to
    // throw.
    platform::IAgentCharacter& genie = control.Characters("Genie");
    genie.Show();
    control.Unload("Genie");
    // A second Unload of a name that is no longer loaded is expected to throw nothing.
    control.Unload("Genie"); // not loaded any more: nothing happens
    EXPECT_THROW(control.Characters("Genie"), PlatformError);
    EXPECT_THROW(genie.Play("suggest"), PlatformError);
    EXPECT_THROW(genie.Show(), PlatformError);
    // The cast discards the value Left returns; only the throw is checked.
    EXPECT_THROW(static_cast<void>(genie.Left()), PlatformError);
    EXPECT_NO_THROW(control.Characters("Robby").Play("sad"));
    load("Genie"); // the name is free again
    // The reload yields a different object, so references taken before an unload never reach the
    // new character.
    EXPECT_NE(&control.Characters("Genie"), &genie);
}

TEST_F(AgentPlayerTest, MoveToGlidesToTheTargetAndThenPlaysWhatWasQueued) {
    AgentCharacter& merlin = load("Merlin");
    merlin.setLeft(600);
    merlin.setTop(40);
    merlin.Show();
    // Queued behind Show's "Showing" animation, so nothing moves yet.
    merlin.MoveTo(8, 424, 300);
    merlin.Play("GestureLeft");
    EXPECT_EQ(merlin.Left(), 600) << "the glide waits for Showing";
    ASSERT_TRUE(AgentTestSupport::waitUntil([&] { return merlin.isMoving(); }));
    // While the glide runs, only the Play of "GestureLeft" is still waiting.
    EXPECT_EQ(merlin.queuedActions(), 1);
    ASSERT_TRUE(AgentTestSupport::waitUntil([&] {
        // Strictly between start 600 and target 8, which shows intermediate steps rather than a
        // jump.
        return merlin.Left() < 600 && merlin.Left() > 8;
    })) << "the character passes points between start and target";
    ASSERT_TRUE(AgentTestSupport::waitUntil([&] { return !merlin.isMoving(); }));
    EXPECT_EQ(merlin.playingAnimation(), "GestureLeft");
    EXPECT_EQ(QPoint(merlin.Left(), merlin.Top()), QPoint(8, 424));
    // With the origin never set, the window stands exactly at Left and Top.
    EXPECT_EQ(merlin.window()->pos(), QPoint(8, 424));
    // Lets the gesture finish before the fixture tears the control down.
    ASSERT_TRUE(AgentTestSupport::waitUntil([&] { return idle(merlin); }));
}

TEST_F(AgentPlayerTest, MoveWithNoDurationJumps) {
    AgentCharacter& robby = load("Robby");
    // A duration of 0 moves within the call and queues nothing, even before Show.
    robby.MoveTo(77, 55, 0);
    EXPECT_EQ(QPoint(robby.Left(), robby.Top()), QPoint(77, 55));
    EXPECT_FALSE(robby.isBusy());
}

TEST_F(AgentPlayerTest, StopDropsTheQueuedActions) {
    AgentCharacter& peedy = load("Peedy");
    // Starts at once because the queue is empty, so only the next two requests count as queued.
    peedy.Play("domagic1");
    peedy.MoveTo(500, 500, 200);
    peedy.Play("pleased");
    EXPECT_EQ(peedy.queuedActions(), 2);
    peedy.Stop();
    EXPECT_FALSE(peedy.isBusy());
    EXPECT_EQ(peedy.queuedActions(), 0);
    // 400 is longer than the dropped move's 200, so a move that had survived Stop would have
    // finished by now.
    AgentTestSupport::pump(400);
    EXPECT_TRUE(peedy.playingAnimation().isEmpty());
    // (0, 0) is where a freshly loaded character stands.
    EXPECT_EQ(QPoint(peedy.Left(), peedy.Top()), QPoint(0, 0)) << "the dropped move never ran";
    peedy.Play("decline"); // the queue works again after a stop
    EXPECT_EQ(peedy.playingAnimation(), "decline");
}

TEST_F(AgentPlayerTest, ShowAndHideChangeVisibilityAroundTheirAnimations) {
    AgentCharacter& genie = load("Genie");
    EXPECT_FALSE(genie.Visible());
    EXPECT_FALSE(genie.window()->isVisible());
    genie.Show();
    EXPECT_TRUE(genie.Visible());
    EXPECT_TRUE(genie.window()->isVisible());
    EXPECT_EQ(genie.playingAnimation(), "Showing");
    // Visible is already true, so this second Show adds nothing to the queue.
    genie.Show(); // already shown: nothing more is queued
    EXPECT_EQ(genie.queuedActions(), 0);
    genie.Hide();
    EXPECT_FALSE(genie.Visible());
    // Visible drops at once, while the window stays up until the hiding animation ends.
    EXPECT_TRUE(genie.window()->isVisible()) << "still showing, then hiding";
    ASSERT_TRUE(AgentTestSupport::waitUntil([&] { return !genie.window()->isVisible(); }));
    EXPECT_FALSE(genie.isBusy());

    genie.Show();
    genie.Play("announce");
    genie.Hide();
    // Stop drops "announce" and the hiding animation, yet the window is hidden within the call.
    genie.Stop(); // the hide still happens, without its animation
    EXPECT_FALSE(genie.window()->isVisible());
}

TEST_F(AgentPlayerTest, LanguageAndBalloonStyleAreKept) {
    AgentCharacter& merlin = load("Merlin");
    // Both values are only expected to be read back as they were set.
    merlin.setLanguageID(2052);
    merlin.setBalloonStyle(0x00200006);
    EXPECT_EQ(merlin.LanguageID(), 2052);
    EXPECT_EQ(merlin.BalloonStyle(), 0x00200006);
}

TEST_F(AgentPlayerTest, ANewRequestInterruptsTheIdleAnimation) {
    AgentCharacter& robby = load("Robby");
    robby.Show();
    ASSERT_TRUE(AgentTestSupport::waitUntil([&] { return idle(robby); }));
    ASSERT_TRUE(
        AgentTestSupport::waitUntil([&] { return robby.playingAnimation() == "Idle"; }, 20000));
    EXPECT_FALSE(robby.isBusy()) << "idling is not a request";
    robby.Play("surprised");
    EXPECT_EQ(robby.playingAnimation(), "surprised");
}

} // namespace

namespace {

// The character's place counts from the control's origin: the corner of the
// designed screen, wherever the program's windows are centred.
TEST_F(AgentPlayerTest, PlacesCountFromTheOrigin) {
    // Left 10 and Top 530 plus the origin (240, 30) put the window at (250, 560).
    control.setOrigin(QPoint(240, 30));
    AgentCharacter& genie = load("Genie");
    genie.setLeft(10);
    genie.setTop(530);
    EXPECT_EQ(genie.window()->pos(), QPoint(250, 560));
    EXPECT_EQ(genie.Left(), 10) << "Left and Top stay the caller's";
    // The window moves to (10, 530) without Left or Top being set again, so a change of origin
    // re-places characters that are already placed.
    control.setOrigin(QPoint(0, 0));
    EXPECT_EQ(genie.window()->pos(), QPoint(10, 530));
}

// In a Wayland session the character stands inside the largest main window
// shown, at the same place, follows when another comes up or that one
// goes, and waits hidden while none is shown.
TEST_F(AgentPlayerTest, InAWaylandSessionTheCharacterStandsInTheMainWindow) {
    // The override lasts to the end of the test, so the character is loaded while the session
    // looks like Wayland.
    EnvOverride session("WAYLAND_DISPLAY", "wayland-test");
    control.setOrigin(QPoint(240, 30));
    AgentCharacter& merlin = load("Merlin");
    // The cast reaches insideWindow, which the character interface does not offer.
    auto* window = static_cast<platform::AgentWindow*>(merlin.window());
    ASSERT_TRUE(window->insideWindow());
    // Held in a unique_ptr so the test can destroy the window partway through.
    auto menu = std::make_unique<QWidget>();
    menu->resize(1024, 768);
    QWidget dialog(nullptr, Qt::Dialog);
    dialog.resize(400, 300);
    menu->show();
    merlin.setLeft(10);
    merlin.setTop(530);
    merlin.Show();
    EXPECT_EQ(window->parentWidget(), menu.get());
    // Inside a window the origin (240, 30) is not added: the position counts from the parent's
    // inside.
    EXPECT_EQ(window->pos(), QPoint(10, 530)) << "counted from the window's inside";
    EXPECT_TRUE(window->isVisible());

    dialog.show();
    EXPECT_EQ(window->parentWidget(), menu.get()) << "a dialog is no place to stand";

    QWidget exercise;
    exercise.resize(1024, 768);
    // Same size as the menu, and shown later, so the character is expected to move into it.
    exercise.show();
    EXPECT_EQ(window->parentWidget(), &exercise);
    EXPECT_TRUE(window->isVisible());
    exercise.hide();
    EXPECT_EQ(window->parentWidget(), menu.get()) << "back where it was";
    EXPECT_TRUE(window->isVisible());

    // The menu goes as an unloaded window goes: hidden, then destroyed.
    menu->hide();
    // Destroying the parent leaves the character unparented and hidden rather than taking it down
    // with the menu.
    menu.reset();
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_FALSE(window->isVisible());
    exercise.show();
    EXPECT_EQ(window->parentWidget(), &exercise);
    EXPECT_TRUE(window->isVisible()) << "the waiting character appears with the next window";
    merlin.Hide();
    // Waits for the hiding animation before the windows on the stack are destroyed.
    ASSERT_TRUE(AgentTestSupport::waitUntil([&] { return !window->isVisible(); }));
}

} // namespace
