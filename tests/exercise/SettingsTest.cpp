/*
 * Drives the settings window against the exercise window and the fixture's fake mixer, recogniser
 * and agent. Most tests load a lesson, open the settings window, change one control and read the
 * result back from the global variables, the exercise window or the fakes' recorded calls. The
 * window is opened either by calling Form_Load directly, or through Show with a timer that hides
 * it to end the modal wait. Mixer writes are kept as line and level pairs in order, so a test can
 * check which line was written and when. The level bars are probed through the style's own
 * geometry, so clicks and thumb positions match what is drawn.
 */
#include "ExerFixture.h"
#include "FakeRecoContext.h"
#include "FakeSpeechGrammar.h"
#include "exercise/ExerButtons.h"
#include "exercise/ExerModes.h"
#include "exercise/frmExer.h"
#include "widgets/LevelBar.h"
#include "widgets/UpDown.h"
#include "windows/FrmSet.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using platform::MixerLine;

namespace {

class SettingsTest : public ExerFixture {
protected:
    // Runs the load handler without showing the window, so no modal wait starts.
    FrmSet& Open() {
        FrmSet& set = program->forms.get<FrmSet>();
        set.Form_Load();
        return set;
    }
    // Loads the window as its Show() does, without the modal wait.
    FrmSet& Loaded() {
        FrmSet& set = program->forms.get<FrmSet>();
        // Show() waits while the window is open; this 5 ms poll hides it as soon as it is visible,
        // which lets Show() return with the window still loaded.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (set.isVisible()) {
                poll.stop();
                set.hide();
            }
        });
        poll.start();
        set.Show();
        return set;
    }
    int Threshold(const char* name) {
        // Reads a confidence threshold as the recogniser holds it now.
        return reco().properties.GetPropertyNumber(QString::fromLatin1(name));
    }
    std::vector<std::uint32_t> MicWrites() {
        // Keeps only the microphone writes, in the order they were made; speaker writes are left
        // out.
        std::vector<std::uint32_t> levels;
        for (const auto& [line, level] : fake.mixer.writes)
            if (line == MixerLine::Microphone)
                levels.push_back(level);
        return levels;
    }
};

TEST_F(SettingsTest, CaptionsAreTheWindowsOwn) {
    LoadLesson("010101");
    FrmSet& set = program->forms.get<FrmSet>();
    EXPECT_EQ(set.windowTitle(), "设置");
    EXPECT_EQ(set.fraAgent->title(), "人物选项");
    // The character options are numbered from 1, so COption[i] holds agents[i - 1].
    const char* const agents[] = {"Genine", "Merlin", "Peedy", "Robby", "None"};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(set.COption[i]->text(), agents[i - 1]);
    EXPECT_EQ(set.fraSound->title(), "声音打分");
    EXPECT_EQ(set.fraSpeed->title(), "声音选项");
    EXPECT_EQ(set.fraRC->title(), "识别控制");
    EXPECT_EQ(set.fraVolume->title(), "声音控制");
    EXPECT_EQ(set.Command1->text(), "关 闭");
}

TEST_F(SettingsTest, LoadSelectsTheCurrentValues) {
    frmExer& w = LoadLesson("010101");
    GlobalVars& g = program->vars;
    // The values are set before opening, since loading reads them to select its controls.
    g.ScoreSound = 3;
    g.ReadSpeed = "1";
    w.RETRYNUMS = 4;
    w.Fenshu = 6;
    FrmSet& set = Open();
    // ScoreSound 3 selects Option_Sound[3] and ReadSpeed "1" selects duyin[0]; the attempts and
    // difficulty show as 4 and 6.
    EXPECT_TRUE(set.COption[2]->isChecked());
    EXPECT_TRUE(set.Option_Sound[3]->isChecked());
    EXPECT_TRUE(set.duyin[0]->isChecked());
    EXPECT_EQ(set.txtNum->text(), "4");
    EXPECT_EQ(set.sldRCRate->value(), 6);
    // Loading changes nothing the learner has chosen.
    EXPECT_EQ(g.ScoreSound, 3);
    EXPECT_EQ(g.ReadSpeed, "1");
    EXPECT_EQ(w.Fenshu, 6);
    EXPECT_EQ(w.RETRYNUMS, 4);
}

TEST_F(SettingsTest, OptionHandlersSetTheirValues) {
    LoadLesson("010101");
    FrmSet& set = Open();
    GlobalVars& g = program->vars;
    for (int i = 1; i <= 4; ++i) {
        // click() fires the handler as a learner's click would, so each sound option sets its own
        // index.
        set.Option_Sound[i]->click();
        EXPECT_EQ(g.ScoreSound, i);
    }
    // Read speed is a string: duyin[0] gives "1" and duyin[1] gives "2".
    set.duyin[0]->click();
    EXPECT_EQ(g.ReadSpeed, "1");
    set.duyin[1]->click();
    EXPECT_EQ(g.ReadSpeed, "2");
}

TEST_F(SettingsTest, SliderSetsDifficultyOptionAndThresholds) {
    frmExer& w = LoadLesson("010101");
    // Loaded() goes through Show(), so the slider acts on a window loaded the full way.
    FrmSet& set = Loaded();
    // Difficulty 7 sets Fenshu to 7, checks the option one index lower, SbOpn[6], and sets all
    // three thresholds to 7 × 10 = 70.
    set.sldRCRate->setValue(7);
    EXPECT_EQ(w.Fenshu, 7);
    EXPECT_TRUE(w.SbOpn[6]->isChecked());
    for (const char* name :
         {"HighConfidenceThreshold", "NormalConfidenceThreshold", "LowConfidenceThreshold"})
        EXPECT_EQ(Threshold(name), 70) << name;
    // The grammar is left listening.
    EXPECT_TRUE(Listening());
}

TEST_F(SettingsTest, AttemptsTakeOnlyWholeNumbersFromOne) {
    frmExer& w = LoadLesson("010101");
    FrmSet& set = Open();
    // One step up gives 2 attempts, shown in the exercise window's own txtNum, not the settings
    // one.
    set.updNum->StepUp();
    EXPECT_EQ(w.RETRYNUMS, 2);
    EXPECT_EQ(w.txtNum->text(), "2");
    // Each refused text (empty, not a number, zero, negative, fractional, in exponent form or too
    // large) leaves the count and its display at the last accepted value.
    for (const char* refused : {"", "abc", "0", "-3", "2.5", "1e3", "100000"}) {
        set.txtNum->setText(QString::fromLatin1(refused));
        set.updNum_Change();
        EXPECT_EQ(w.RETRYNUMS, 2) << refused;
        EXPECT_EQ(w.txtNum->text(), "2") << refused;
    }
    // A plain whole number is taken at once.
    set.txtNum->setText("7");
    set.updNum_Change();
    EXPECT_EQ(w.RETRYNUMS, 7);
    EXPECT_EQ(w.txtNum->text(), "7");
}

TEST_F(SettingsTest, FirstOpeningSetsTheMicrophoneToItsMaximumLaterOnesRestore) {
    LoadLesson("010101");
    FrmSet& first = Open();
    // The bar's 65535 / 2 = 32767 equals the written 65534 halved, the same halving the bar uses
    // for every level.
    EXPECT_EQ(first.vsMic->value(), 65535 / 2);
    EXPECT_EQ(MicWrites(), std::vector<std::uint32_t>{65534});
    EXPECT_EQ(program->vars.MicLevel, 65534);
    // The speaker bar shows the level found, halved.
    EXPECT_EQ(first.vsVolume->value(), 20000);
    // Moving the bar to 9000 stores 9000 × 2 = 18000 as the level.
    first.vsMic->setValue(9000);
    EXPECT_EQ(program->vars.MicLevel, 18000);
    first.Unload();
    QApplication::processEvents();

    // Cleared so the second opening's writes are seen alone.
    fake.mixer.writes.clear();
    FrmSet& again = Open();
    // A later opening restores the stored level: the bar at 18000 / 2 = 9000 and one write of
    // 18000.
    EXPECT_EQ(again.vsMic->value(), 9000);
    EXPECT_EQ(MicWrites(), std::vector<std::uint32_t>{18000});
    // The speaker bar doubles the same way: 30000 gives a write of 60000.
    again.vsVolume->setValue(30000);
    ASSERT_FALSE(fake.mixer.writes.empty());
    EXPECT_EQ(fake.mixer.writes.back(), std::make_pair(MixerLine::Speaker, 60000u));
    again.Unload();
    QApplication::processEvents();
    // Once the window has unloaded, no mixer device stays open.
    EXPECT_EQ(fake.mixer.openDevices, 0);
}

// Where a part of a level bar is on the screen: its arrows, the trough on
// either side of the thumb, the thumb.
QPoint PartOf(const QScrollBar& bar, QStyle::SubControl part) {
    // The option copies the bar's range, position, steps and inversion, so the style works out the
    // same rectangles it draws with; upsideDown matters because the parts of an inverted bar sit
    // at the opposite ends.
    QStyleOptionSlider opt;
    opt.initFrom(&bar);
    opt.subControls = QStyle::SC_All;
    opt.orientation = bar.orientation();
    opt.minimum = bar.minimum();
    opt.maximum = bar.maximum();
    opt.sliderPosition = bar.sliderPosition();
    opt.sliderValue = bar.value();
    opt.singleStep = bar.singleStep();
    opt.pageStep = bar.pageStep();
    opt.upsideDown = bar.invertedAppearance();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, &bar).center();
}

// The top of each bar is its loudest end in drawing and in every control:
// arrows, clicks in the trough, the wheel and the keys.
TEST_F(SettingsTest, TheTopOfEachBarIsTheLoudestInEveryControl) {
    LoadLesson("010101");
    FrmSet& set = Open();
    set.show();
    // The sub-line arrow is the top one and the add-line arrow the bottom one; the assert holds
    // that before the cases rely on it.
    const int topEnd = PartOf(*set.vsVolume, QStyle::SC_ScrollBarSubLine).y();
    const int bottomEnd = PartOf(*set.vsVolume, QStyle::SC_ScrollBarAddLine).y();
    ASSERT_LT(topEnd, bottomEnd);
    enum class Input { Click, WheelUp, WheelDown, KeyUp, KeyDown, PageUp, PageDown };
    const struct Case {
        const char* what;
        Input input;
        QStyle::SubControl part;
        int louder; // +1 louder, -1 quieter
    } cases[] = {
        {"top arrow", Input::Click, QStyle::SC_ScrollBarSubLine, +1},
        {"bottom arrow", Input::Click, QStyle::SC_ScrollBarAddLine, -1},
        {"trough above the thumb", Input::Click, QStyle::SC_ScrollBarSubPage, +1},
        {"trough below the thumb", Input::Click, QStyle::SC_ScrollBarAddPage, -1},
        {"wheel up", Input::WheelUp, QStyle::SC_ScrollBarSlider, +1},
        {"wheel down", Input::WheelDown, QStyle::SC_ScrollBarSlider, -1},
        {"up key", Input::KeyUp, QStyle::SC_None, +1},
        {"down key", Input::KeyDown, QStyle::SC_None, -1},
        {"page up key", Input::PageUp, QStyle::SC_None, +1},
        {"page down key", Input::PageDown, QStyle::SC_None, -1},
    };
    for (platform::LevelBar* bar : {set.vsVolume, set.vsMic}) {
        for (const Case& c : cases) {
            // Each case starts from the middle so the value can move either way.
            bar->setValue((bar->minimum() + bar->maximum()) / 2);
            const int before = bar->value();
            const int thumbBefore = PartOf(*bar, QStyle::SC_ScrollBarSlider).y();
            const QPoint at = PartOf(*bar, c.part);
            switch (c.input) {
            case Input::Click:
                QTest::mouseClick(bar, Qt::LeftButton, {}, at);
                break;
            case Input::WheelUp:
            case Input::WheelDown: {
                // 120 is one notch in Qt's angle-delta units; a positive value is a turn upward.
                const int turn = c.input == Input::WheelUp ? 120 : -120;
                QWheelEvent wheel(at, bar->mapToGlobal(at), {}, {0, turn}, Qt::NoButton, {},
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(bar, &wheel);
                break;
            }
            default: {
                const Qt::Key key = c.input == Input::KeyUp     ? Qt::Key_Up
                                    : c.input == Input::KeyDown ? Qt::Key_Down
                                    : c.input == Input::PageUp  ? Qt::Key_PageUp
                                                                : Qt::Key_PageDown;
                QTest::keyClick(bar, key);
                break;
            }
            }
            const int thumbAfter = PartOf(*bar, QStyle::SC_ScrollBarSlider).y();
            // Both the value change and the thumb move are reduced to +1, -1 or 0 and must match
            // the case's direction; a smaller y is higher on the screen.
            EXPECT_EQ(bar->value() > before   ? 1
                      : bar->value() < before ? -1
                                              : 0,
                      c.louder)
                << c.what;
            EXPECT_EQ(thumbAfter < thumbBefore   ? 1
                      : thumbAfter > thumbBefore ? -1
                                                 : 0,
                      c.louder)
                << c.what << ": the thumb moves toward the louder end";
        }
    }
    // The thumb of the loudest setting sits at the top.
    set.vsVolume->setValue(set.vsVolume->maximum());
    // At the maximum the thumb sits above the bar's midpoint, and the speaker gets twice the bar's
    // value.
    EXPECT_LT(PartOf(*set.vsVolume, QStyle::SC_ScrollBarSlider).y(), (topEnd + bottomEnd) / 2);
    EXPECT_EQ(fake.mixer.writes.back(),
              std::make_pair(MixerLine::Speaker, std::uint32_t(set.vsVolume->maximum() * 2)));
    set.hide();
}

// A sound server lets the speaker go past its full level; opening the window
// leaves such a level as it is until the learner moves the bar.
TEST_F(SettingsTest, ASpeakerAboveFullLevelIsLeftUntilTheBarIsMoved) {
    LoadLesson("010101");
    // The fake speaker starts at 98000 before the window opens.
    fake.mixer.lines[MixerLine::Speaker].level = 98000;
    FrmSet& set = Open();
    EXPECT_EQ(set.vsVolume->value(), set.vsVolume->maximum()) << "the thumb at the top";
    // Opening writes nothing to the speaker, and its level is still 98000 afterward.
    for (const auto& [line, level] : fake.mixer.writes)
        EXPECT_NE(line, MixerLine::Speaker) << level;
    EXPECT_EQ(fake.mixer.lines[MixerLine::Speaker].level, 98000u);
    // Only moving the bar below its maximum writes to the speaker, now below 65535.
    set.vsVolume->setValue(set.vsVolume->maximum() - 1000);
    ASSERT_FALSE(fake.mixer.writes.empty());
    EXPECT_EQ(fake.mixer.writes.back().first, MixerLine::Speaker);
    EXPECT_LT(fake.mixer.writes.back().second, 65535u);
}

TEST_F(SettingsTest, WithoutAMixerTheWindowStaysUsable) {
    LoadLesson("010101");
    // With the mixer unavailable, opening shows a single message, and the other options still work
    // with no mixer writes.
    fake.mixer.available = false;
    FrmSet& set = Open();
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_EQ(fake.messages.shown[0].text, "不能打开混音器！");
    set.Option_Sound[2]->click();
    EXPECT_EQ(program->vars.ScoreSound, 2);
    EXPECT_TRUE(fake.mixer.writes.empty());
}

TEST_F(SettingsTest, ClosingPlacesTheChosenCharacter) {
    struct Case {
        int option;
        const char* name; // nullptr: no character
        std::int16_t choice;
    };
    // Option 1 loads the file named Genie and option 5 loads none; the stored choice is the
    // option's index.
    const Case cases[] = {
        {2, "Merlin", 2}, {1, "Genie", 1}, {3, "Peedy", 3}, {4, "Robby", 4}, {5, nullptr, 5}};
    LoadLesson("010101");
    GlobalVars& g = program->vars;
    // Each path lies under AppPath/CHAR, so the expected Load call can be built from the name.
    g.GeniePath = g.AppPath + "CHAR/Genie.acs";
    g.MerlinPath = g.AppPath + "CHAR/Merlin.acs";
    g.PeedyPath = g.AppPath + "CHAR/Peedy.acs";
    g.RobbyPath = g.AppPath + "CHAR/Robby.acs";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // Cleared for each case, so only this case's calls are checked.
        fake.agent.calls.clear();
        FrmSet& set = Open();
        set.COption[c.option]->setChecked(true);
        // The close button unloads the window; processing events lets that finish before the
        // checks.
        set.Command1->click();
        QApplication::processEvents();
        EXPECT_FALSE(program->forms.isLoaded<FrmSet>());
        EXPECT_EQ(program->vars.AgentChoice, c.choice);
        if (!c.name) {
            EXPECT_EQ(program->vars.AgentChar, nullptr);
            EXPECT_FALSE(fake.agent.calls.join(' ').contains("Load "));
            continue;
        }
        // The load call is recorded as Load, the name and the file path.
        EXPECT_TRUE(fake.agent.calls.contains(QString("Load %1 ").arg(c.name) +
                                              program->vars.AppPath + "CHAR/" + c.name + ".acs"))
            << qPrintable(fake.agent.calls.join(", "));
        const FakeAgentCharacter* shown = fake.agent.character(c.name);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(program->vars.AgentChar, shown);
        EXPECT_TRUE(shown->visible);
        // Every loaded character is placed at the same spot, left 850 and top 550.
        EXPECT_EQ(shown->left, 850);
        EXPECT_EQ(shown->top, 550);
    }
}

TEST_F(SettingsTest, ACharacterThatWillNotLoadLeavesNoneAndTheProgramRuns) {
    LoadLesson("010101");
    program->vars.PeedyPath = program->vars.AppPath + "CHAR/Peedy.acs";
    // Peedy's file is marked missing, so loading it fails.
    fake.agent.missingFiles.insert(program->vars.PeedyPath);
    FrmSet& set = Open();
    set.COption[3]->setChecked(true);
    // Unloading applies the choice; the failed load leaves choice 5, no character and one message
    // naming Peedy, with the program still running and no runtime errors.
    set.Unload();
    EXPECT_EQ(program->vars.AgentChoice, 5);
    EXPECT_EQ(program->vars.AgentChar, nullptr);
    ASSERT_EQ(fake.messages.shown.size(), 1u);
    EXPECT_TRUE(fake.messages.shown[0].text.contains("Peedy"));
    EXPECT_FALSE(fake.programEnd.endedWith);
    EXPECT_TRUE(fake.programEnd.runtimeErrors.empty());
}

TEST_F(SettingsTest, SettingsButtonStopsTheModeAndWaitsForTheWindow) {
    frmExer& w = LoadLesson("010101");
    w.modes().CmdReadAll_Click();
    ASSERT_EQ(w.CurMode, 1);
    bool sawWindow = false;
    // CmdSet_Click does not return while the window is open, so this poll closes the window once
    // it is visible.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!program->forms.isLoaded<FrmSet>() || !program->forms.get<FrmSet>().isVisible())
            return;
        poll.stop();
        sawWindow = true;
        program->forms.get<FrmSet>().close();
    });
    poll.start();
    w.buttons().CmdSet_Click();
    EXPECT_TRUE(sawWindow);
    // The running mode was stopped, and closing the window with nothing changed leaves the
    // character choice at 2.
    EXPECT_EQ(w.CurMode, 0);
    EXPECT_FALSE(program->forms.isLoaded<FrmSet>());
    EXPECT_EQ(program->vars.AgentChoice, 2);
}

} // namespace
