/*
 * Tests the program's start-up against FakePlatformWithGlyphon. Some tests call the pure helpers
 * directly: FindAppPath, ComputeScaleFactor, FitDesign, OpenHelpFile and HasSoundDevice. Others
 * run StartUp on a program installed in a temporary folder, which can go two ways. If it succeeds,
 * FrmMain's load handler switches the display, its timer tick checks for a sound device and opens
 * the lesson database, and the unit menu appears. If a step fails, the program shows one message,
 * switches the display back and ends. The fixture's folder, fake and program are shared by the
 * TEST_F bodies, while loops build their own fake and Program and unload their forms themselves.
 */
#include "FakePlatform.h"
#include "GlyphonForTests.h"
#include "LessonDbFixture.h"
#include "core/FrmMain.h"
#include "core/Program.h"
#include "core/PubFunction.h"
#include "core/ScaleFactor.h"
#include "core/Start.h"
#include "db/Recordset.h"
#include "windows/frmUnit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using platform::DispChange;
using platform::MsgAnswer;
using platform::MsgButtons;

namespace {

// Runs the start-up of a program installed in a temporary folder against
// fake platform services, up to the unit menu or the end of the program.
class StartUpTest : public ::testing::Test {
protected:
    // The wait accepts either ending, so a failed start-up does not hang the test; it fails the
    // expectations that follow instead. Ten seconds is the limit before the EXPECT reports a
    // timeout.
    void runStartUp() {
        StartUp(program, folder.path());
        // The timer tick and the unit menu's activation come from the event loop.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return fake.programEnd.endedWith || program.forms.isLoaded<frmUnit>(); }, 10000));
        // This runs one more pass after the condition turns true, so events posted by the step
        // that satisfied it are handled before the test reads any state.
        QApplication::processEvents();
    }
    // This is the lesson database path that LessonDbFixture writes and the "not a database" case
    // imitates; MissingDatabaseLeavesNoFileBehind checks that it stays absent.
    QString dbFile() const { return folder.path() + "/data/qvedbdemo.aaa"; }
    // TearDown runs even when a test has already unloaded these forms or never loaded them, so the
    // tests rely on unload accepting that. The menu goes first, then the splash, then events are
    // flushed while program and fake still exist.
    void TearDown() override {
        program.forms.unload<frmUnit>();
        program.forms.unload<FrmMain>();
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    FakePlatformWithGlyphon fake;
    // Declaration order matters: program is built from fake.platform, so fake must come first.
    // Members are destroyed in reverse order, so the Program goes before the services it uses, and
    // the folder outlives both.
    Program program{fake.platform};
};

// Each case uses a fresh GlobalVars, so no earlier AppPath can hide a missing slash; the root
// folder must not become "//".
TEST(FindAppPathTest, EndsInExactlyOneSlash) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/verbaro", "/opt/verbaro/"},
        {"/", "/"},
        {"/media/cdrom/program", "/media/cdrom/program/"},
    };
    for (const auto& [folder, expected] : cases) {
        GlobalVars g;
        FindAppPath(g, folder);
        EXPECT_EQ(g.AppPath, QString(expected)) << folder;
    }
}

// The four cases fit scale times twips per pixel over 15. For example, 1.0 at 12 twips gives 12/15
// = 0.8, and 1.25 at 12 twips gives 1.25 × 12 / 15 = 1.0.
TEST(ScaleFactorTest, FollowsScaleAndDensity) {
    EXPECT_DOUBLE_EQ(ComputeScaleFactor(1.0, 15.0), 1.0);   // 96 dpi after the switch
    EXPECT_DOUBLE_EQ(ComputeScaleFactor(1.0, 12.0), 0.8);   // 120 dpi after the switch
    EXPECT_DOUBLE_EQ(ComputeScaleFactor(1.25, 15.0), 1.25); // switch refused
    EXPECT_DOUBLE_EQ(ComputeScaleFactor(1.25, 12.0), 1.0);
}

// The design fits whole inside the free area with the desktop's frame
// around it, centred; a switched screen keeps it 1:1 at its corner.
TEST(ScaleFactorTest, DesignFitsTheFreeAreaWithItsFrame) {
    // area is the client rectangle; frame is what the desktop adds around it. Worked case: 1920 x
    // 1048 free from y = 32 with a 37-pixel top leaves 1011 rows, so the scale is 1011/768. The
    // width is 1024 × 1011/768 ≈ 1348, and (1920 − 1348) / 2 = 286 gives the left edge. The top is
    // 32 + 37 = 69.
    struct Case {
        bool switched;
        QRect available;
        QMargins frame;
        double scale;
        QRect area;
    } cases[] = {
        {true, {0, 0, 1024, 768}, {}, 1.0, {0, 0, 1024, 768}},
        {true, {0, 0, 1024, 740}, {4, 30, 4, 4}, 1.0, {0, 0, 1024, 768}},
        {false, {0, 0, 1280, 1024}, {}, 1.25, {0, 32, 1280, 960}},
        {false, {0, 32, 1920, 1048}, {0, 37, 0, 0}, 1011 / 768.0, {286, 69, 1348, 1011}},
        {false, {0, 0, 1366, 768}, {}, 1.0, {171, 0, 1024, 768}},
        {false, {0, 0, 1366, 740}, {1, 26, 1, 1}, 713 / 768.0, {207, 26, 951, 713}},
        {false, {1920, 0, 1280, 1024}, {}, 1.25, {1920, 32, 1280, 960}},
        {false, {}, {}, 1.0, {0, 0, 1024, 768}},
    };
    for (const Case& c : cases) {
        const DesignFit fit = FitDesign(c.switched, c.available, c.frame);
        SCOPED_TRACE(
            QString("%1x%2").arg(c.available.width()).arg(c.available.height()).toStdString());
        EXPECT_DOUBLE_EQ(fit.scale, c.scale);
        EXPECT_EQ(fit.area, c.area);
        // Switched screens are left out because the second case overruns its 740-row area on
        // purpose. An empty area is left out because it falls back to 1024 x 768 at the origin.
        if (!c.switched && !c.available.isEmpty()) {
            EXPECT_TRUE(c.available.contains(fit.area.marginsAdded(c.frame)));
        }
    }
}

// ScoreSound is preset to 3 so the test proves StartUp overwrites it rather than keeping an
// existing value. The fake screen starts at 1280 x 1024, which StartUp records as StartWidth and
// StartHeight before switching.
TEST_F(StartUpTest, SetsDefaultsAndSwitchesTo1024x768) {
    LessonDbFixture::write(folder.path());
    program.vars.ScoreSound = 3;
    runStartUp();
    const GlobalVars& g = program.vars;
    EXPECT_EQ(g.ScoreSound, 1);
    EXPECT_EQ(g.MicLevel, 0);
    EXPECT_EQ(g.AgentChoice, 2) << "the menu's first activation introduces Merlin";
    EXPECT_TRUE(g.ReadSpeed.isEmpty());
    EXPECT_EQ(g.AppPath, folder.path() + "/");
    EXPECT_EQ(g.DataPath, g.AppPath);
    EXPECT_EQ(g.MerlinPath, g.AppPath + "CHAR/Merlin.acs");
    EXPECT_EQ(g.RobbyPath, g.AppPath + "CHAR/Robby.acs");
    EXPECT_EQ(g.StartWidth, 1280);
    EXPECT_EQ(g.StartHeight, 1024);
    EXPECT_EQ(g.ScreenWidth, 1024);
    EXPECT_DOUBLE_EQ(g.ScaleFactor, 1.0);

    // Exactly one change is expected: the switch to 1024 x 768. A successful start-up never
    // restores the display.
    ASSERT_EQ(fake.display.changes.size(), 1u);
    const auto& [mode, flags] = fake.display.changes[0];
    EXPECT_EQ(mode.fields, 1572864u);
    EXPECT_EQ(mode.pelsWidth, 1024u);
    EXPECT_EQ(mode.pelsHeight, 768u);
    EXPECT_EQ(flags, 4u);
    // The record comes from mode number 0, not from the mode in force.
    EXPECT_EQ(mode.bitsPerPel, fake.display.modes[0].bitsPerPel);
    // No message and no program end mean every start-up step passed.
    EXPECT_TRUE(fake.messages.shown.empty());
    EXPECT_FALSE(fake.programEnd.endedWith);
}

// The screens learners have: the unit menu covers the design's place, the
// character counts from its corner, and only a 1024 x 768 switch keeps the
// design 1:1.
TEST_F(StartUpTest, WindowsFitAndCentreOnEveryScreen) {
    // Each case builds its own fake, because the display must be set up before a Program is built
    // from it. The last lines of the loop unload what that Program loaded, since TearDown only
    // handles the fixture's program.
    LessonDbFixture::write(folder.path());
    struct Case {
        const char* screen;
        int width, height;
        double pixelRatio;
        int panel;
        DispChange result; // for 1024 x 768, when the screen lists it
        bool listed;
        // The frameless scale is the smaller of width/1024 and height/768 of the logical screen.
        // For example, 2560 x 1440 gives min(2.5, 1.875). At a pixel ratio of 2, 3840 x 2160 is
        // 1920 x 1080 logical, so the scale is 1080/768 = 1.40625.
        double scale; // without a frame around the window
    } cases[] = {
        {"1280x1024 switched", 1280, 1024, 1, 0, DispChange::Successful, true, 1.0},
        {"1280x1024 refused", 1280, 1024, 1, 0, DispChange::Failed, true, 1.25},
        {"1920x1080 panel", 1920, 1080, 1, 32, DispChange::BadMode, false, 1048 / 768.0},
        {"1366x768", 1366, 768, 1, 0, DispChange::BadMode, false, 1.0},
        {"2560x1440", 2560, 1440, 1, 0, DispChange::BadMode, false, 1.875},
        {"3840x2160 at 200%", 3840, 2160, 2, 0, DispChange::Failed, true, 1.40625},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        FakePlatformWithGlyphon f;
        f.display.width = c.width;
        f.display.height = c.height;
        f.display.devicePixelRatio = c.pixelRatio;
        f.display.panelHeight = c.panel;
        f.display.resultForListed = c.result;
        // An unlisted case replaces the mode list with the screen's own size alone, so 1024 x 768
        // cannot be chosen.
        if (!c.listed)
            f.display.modes = {{0, 32, static_cast<std::uint32_t>(c.width),
                                static_cast<std::uint32_t>(c.height), 60}};
        Program p(f.platform);
        StartUp(p, folder.path());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return f.programEnd.endedWith || p.forms.isLoaded<frmUnit>(); }, 10000));
        QApplication::processEvents();
        const GlobalVars& g = p.vars;
        const frmUnit& menu = p.forms.get<frmUnit>();
        EXPECT_DOUBLE_EQ(g.ScaleFactor, g.DesignScale) << "15 twips per pixel";
        EXPECT_EQ(f.agent.origin, g.DesignArea.topLeft());
        EXPECT_EQ(menu.size(), g.DesignArea.size());
        EXPECT_TRUE(f.messages.shown.empty());
        // Only a successful switch keeps the design 1:1 at the origin; every other result scales
        // and centres it.
        if (c.result == DispChange::Successful) {
            EXPECT_DOUBLE_EQ(g.DesignScale, 1.0);
            EXPECT_EQ(g.DesignArea, QRect(0, 0, 1024, 768));
            EXPECT_EQ(menu.pos(), QPoint(0, 0)) << "the frame at the corner, as always";
        } else {
            // The area above, less the frame the platform draws around a
            // window (Qt's offscreen platform has one too).
            const QRect free = f.display.availableArea();
            const QRect whole = menu.frameGeometry();
            // The real frame takes some room, so the scale may fall below the frameless value, but
            // by less than 2%.
            EXPECT_LE(g.DesignScale, c.scale);
            EXPECT_GE(g.DesignScale, c.scale * 0.98);
            EXPECT_EQ(menu.geometry(), g.DesignArea);
            EXPECT_TRUE(free.contains(whole));
            // The frame's distance to each side of the free area may differ by one pixel on each
            // axis, which allows for rounding when the leftover space is odd.
            EXPECT_LE(std::abs((whole.left() - free.left()) - (free.right() - whole.right())), 1);
            EXPECT_LE(std::abs((whole.top() - free.top()) - (free.bottom() - whole.bottom())), 1);
            EXPECT_TRUE(whole.width() == free.width() || whole.height() == free.height())
                << "as large as fits";
        }
        p.forms.unload<frmUnit>();
        p.forms.unload<FrmMain>();
        QApplication::processEvents();
    }
}

// Form_Load is called without StartUp, and Timer1 is stopped at once, so the tick's sound check
// and database opening never run. ScreenWidth is 1024 only after a successful switch. The scale
// follows the formula tested above, so a refused switch at 12 twips gives 1.25 × 12 / 15 = 1.0.
TEST_F(StartUpTest, ScaleFactorFollowsTheScreenAfterTheSwitch) {
    struct Case {
        DispChange result;
        double twips;
        int screenWidth;
        double scale;
    } cases[] = {
        {DispChange::Successful, 15.0, 1024, 1.0},
        {DispChange::Successful, 12.0, 1024, 0.8},
        {DispChange::Failed, 15.0, 1280, 1.25},
        {DispChange::BadMode, 12.0, 1280, 1.0},
    };
    for (const Case& c : cases) {
        FakePlatformWithGlyphon f;
        f.display.resultForListed = c.result;
        f.display.twipsPerPixel = c.twips;
        Program p(f.platform);
        // StartUp would fill AppPath; it is set by hand here because only the load handler runs.
        p.vars.AppPath = folder.path() + "/";
        p.forms.get<FrmMain>().Form_Load();
        p.forms.get<FrmMain>().Timer1->stop();
        EXPECT_EQ(p.vars.ScreenWidth, c.screenWidth);
        EXPECT_DOUBLE_EQ(p.vars.ScaleFactor, c.scale);
        EXPECT_TRUE(f.messages.shown.empty()) << "a refused switch shows nothing";
        p.forms.unload<FrmMain>();
    }
}

// Getting FrmMain loads the splash without StartUp.
TEST_F(StartUpTest, SplashShowsItsPicture) {
    FrmMain& splash = program.forms.get<FrmMain>();
    EXPECT_EQ(splash.windowTitle(), "Verbaro");
    const QImage picture = splash.Image1->pixmap().toImage();
    ASSERT_EQ(picture.size(), QSize(800, 600));
    // The picture was drawn, not left as an empty page.
    QSet<QRgb> colours;
    // Sampling every 20th pixel gives a 40 x 30 grid of 1200 points; more than 20 distinct colours
    // rule out a blank or flat page.
    for (int y = 0; y < 600; y += 20)
        for (int x = 0; x < 800; x += 20)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
    const QString out = qEnvironmentVariable("VERBARO_TEST_TMP");
    // The picture is saved only when VERBARO_TEST_TMP names a folder that can be created.
    if (!out.isEmpty() && QDir().mkpath(out))
        picture.save(out + "/splash.png");
    EXPECT_FALSE(splash.timerEnabled()) << "the timer waits for the load handler";
    EXPECT_EQ(splash.Timer1->interval(), 10);
}

// The slow steps of the timer tick run with the splash on screen: the timer
// starts once the window has been painted, not when the load handler runs.
TEST_F(StartUpTest, SlowStepsWaitForTheSplashToBePainted) {
    LessonDbFixture::write(folder.path());
    // The filter only records that the splash received a paint event; returning false passes every
    // event on unchanged.
    struct PaintWatch : QObject {
        bool painted = false;
        bool eventFilter(QObject*, QEvent* e) override {
            painted = painted || e->type() == QEvent::Paint;
            return false;
        }
    } watch;
    bool paintedAtSoundCheck = false;
    // This hook runs inside the tick's sound query, so it captures whether painting happened
    // before the slow steps.
    fake.sound.onQuery = [&] { paintedAtSoundCheck = watch.painted; };
    FrmMain& splash = program.forms.get<FrmMain>();
    splash.installEventFilter(&watch);
    StartUp(program, folder.path());
    // This is checked right after StartUp returns, before the event loop has had a chance to
    // paint.
    EXPECT_FALSE(splash.Timer1->isActive()) << "not painted yet";
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.forms.isLoaded<frmUnit>(); }, 10000));
    EXPECT_EQ(fake.sound.deviceQueries, 1);
    EXPECT_TRUE(paintedAtSoundCheck);
}

// Whatever the timer tick lets escape stops at the handler boundary and
// reaches the run-time error report instead of unwinding through Qt.
TEST_F(StartUpTest, FailureInTheTimerTickIsReported) {
    LessonDbFixture::write(folder.path());
    // A thrown int is not a standard exception, so the report can only give the generic text, and
    // the menu is never reached.
    fake.sound.onQuery = [] { throw 42; };
    StartUp(program, folder.path());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fake.programEnd.runtimeErrors.isEmpty(); }, 10000));
    EXPECT_EQ(fake.programEnd.runtimeErrors, QStringList{"unknown error"});
    EXPECT_FALSE(program.forms.isLoaded<frmUnit>());
}

// A Restart result asks once. Only a Yes answer requests a reboot, and the timer is enabled in
// both cases.
TEST_F(StartUpTest, RestartNeededAsksAndGoesOn) {
    for (MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
        FakePlatformWithGlyphon f;
        f.display.resultForListed = DispChange::Restart;
        f.messages.answers.push_back(answer);
        Program p(f.platform);
        p.forms.get<FrmMain>().Form_Load();
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0].text, "您必须重新开机！");
        EXPECT_EQ(f.messages.shown[0].title, "讯息");
        EXPECT_EQ(f.messages.shown[0].buttons, MsgButtons::YesNo);
        EXPECT_TRUE(f.messages.shown[0].systemModal);
        EXPECT_EQ(f.display.rebootRequests, answer == MsgAnswer::Yes ? 1 : 0);
        EXPECT_TRUE(p.forms.get<FrmMain>().timerEnabled()) << "start-up goes on";
        p.forms.unload<FrmMain>();
    }
}

TEST_F(StartUpTest, NoSoundDeviceEndsBeforeTheDatabaseIsOpened) {
    LessonDbFixture::write(folder.path());
    // A device count of zero and a failing query must end the same way.
    for (bool queryFails : {false, true}) {
        FakePlatformWithGlyphon f;
        f.sound.devices = 0;
        f.sound.queryFails = queryFails;
        Program p(f.platform);
        StartUp(p, folder.path());
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.programEnd.endedWith.has_value(); }, 10000));
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_EQ(f.messages.shown[0].text, "没有检测到声卡，请安装声卡！");
        EXPECT_EQ(f.messages.shown[0].title, "提示");
        EXPECT_EQ(f.messages.shown[0].buttons, MsgButtons::Ok);
        // Restored to the size found at start.
        ASSERT_EQ(f.display.changes.size(), 2u);
        EXPECT_EQ(f.display.changes[1].first.pelsWidth, 1280u);
        EXPECT_EQ(f.display.changes[1].first.pelsHeight, 1024u);
        EXPECT_TRUE(f.programEnd.endedWith.has_value());
        // The connection is still closed because the check ends start-up before the database is
        // opened.
        EXPECT_EQ(p.MyDataEm.DbCn.State(), platform::db::ObjectState::Closed);
        EXPECT_FALSE(p.forms.isLoaded<frmUnit>());
        p.forms.unload<FrmMain>();
    }
}

// Each case gets its own temporary folder, so one case's files cannot affect the next.
TEST_F(StartUpTest, DatabaseThatCannotBeOpenedEndsWithTheMessage) {
    struct Case {
        const char* what;
        std::function<void(const QString&)> prepare;
    } cases[] = {
        {"missing file", [](const QString&) {}},
        {"wrong password", [](const QString& dir) { LessonDbFixture::write(dir, "wrongpass"); }},
        {"not a database",
         [](const QString& dir) {
             QDir().mkpath(dir + "/data");
             QFile f(dir + "/data/qvedbdemo.aaa");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(4096, 'x'));
         }},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        c.prepare(dir.path());
        FakePlatformWithGlyphon f;
        Program p(f.platform);
        StartUp(p, dir.path());
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.programEnd.endedWith.has_value(); }, 10000));
        ASSERT_EQ(f.messages.shown.size(), 1u) << c.what;
        EXPECT_EQ(f.messages.shown[0].text, "无法连接数据！请安装 Mdac_typ2.5") << c.what;
        EXPECT_EQ(f.messages.shown[0].title, "警告") << c.what;
        EXPECT_TRUE(f.programEnd.endedWith.has_value()) << c.what;
        EXPECT_FALSE(p.forms.isLoaded<FrmMain>()) << c.what;
        // The fake's current width and height track the last change, so they show the display was
        // restored.
        ASSERT_EQ(f.display.changes.size(), 2u) << "the display is switched back: " << c.what;
        EXPECT_EQ(f.display.width, 1280) << c.what;
        EXPECT_EQ(f.display.height, 1024) << c.what;
        // This unload is defensive; the case expects the menu never loaded.
        p.forms.unload<frmUnit>();
        QApplication::processEvents();
    }
}

// No database is written here, so start-up must end. An empty data folder is allowed, but neither
// the database file nor any other content may be created.
TEST_F(StartUpTest, MissingDatabaseLeavesNoFileBehind) {
    runStartUp();
    EXPECT_TRUE(fake.programEnd.endedWith.has_value());
    EXPECT_FALSE(QFile::exists(dbFile()));
    EXPECT_FALSE(QDir(folder.path() + "/data").exists() &&
                 !QDir(folder.path() + "/data").isEmpty());
}

TEST_F(StartUpTest, OpensTheDatabaseAndShowsTheUnitMenu) {
    LessonDbFixture::write(folder.path());
    runStartUp();
    // The message count is streamed out to show why start-up ended, if it did.
    ASSERT_FALSE(fake.programEnd.endedWith) << fake.messages.shown.size();
    ASSERT_TRUE(program.forms.isLoaded<frmUnit>());
    frmUnit& menu = program.forms.get<frmUnit>();
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.windowTitle(), "Verbaro");
    EXPECT_TRUE(menu.canGo) << "lessons open once Merlin has parked";
    platform::db::Recordset& units = program.MyDataEm.rsSelUnit;
    // The recordset is positioned on its first row, so the first unit is the current one.
    EXPECT_EQ(units.AbsolutePosition(), 1);
    EXPECT_EQ(units.Field("UnitID").toString(), "010000");
    EXPECT_EQ(program.MyDataEm.rsSelCom.State(), platform::db::ObjectState::Open);
    EXPECT_EQ(fake.sound.deviceQueries, 1);
}

TEST_F(StartUpTest, ActivatingTheUnitMenuUnloadsTheSplash) {
    LessonDbFixture::write(folder.path());
    runStartUp();
    ASSERT_TRUE(program.forms.isLoaded<frmUnit>());
    // Form_Activate is called directly rather than through the window system.
    program.forms.get<frmUnit>().Form_Activate();
    EXPECT_FALSE(program.forms.isLoaded<FrmMain>());
    // A second activation finds it unloaded already and changes nothing.
    program.forms.get<frmUnit>().Form_Activate();
    EXPECT_FALSE(program.forms.isLoaded<FrmMain>());
}

TEST(PubFunctionTest, OpenHelpFileOnlyForAFileThatIsThere) {
    FakePlatformWithGlyphon f;
    QTemporaryDir dir;
    // The name asked for and the file on disk differ only in case, and the viewer is given the
    // name found on disk, so the lookup ignores case.
    EXPECT_FALSE(OpenHelpFile(f.platform, dir.path() + "/QVhelp.chm", nullptr));
    EXPECT_TRUE(f.help.shownFiles.isEmpty());

    QFile chm(dir.path() + "/qvhelp.chm");
    ASSERT_TRUE(chm.open(QIODevice::WriteOnly));
    chm.close();
    EXPECT_TRUE(OpenHelpFile(f.platform, dir.path() + "/QVhelp.chm", nullptr));
    EXPECT_EQ(f.help.shownFiles, QStringList{dir.path() + "/qvhelp.chm"});

    // The file exists but the viewer cannot show it, so the function still returns false.
    f.help.opens = false; // there, but not a help file the viewer can show
    EXPECT_FALSE(OpenHelpFile(f.platform, dir.path() + "/QVhelp.chm", nullptr));
}

TEST(PubFunctionTest, HasSoundDeviceCountsAFailingQueryAsNone) {
    FakePlatformWithGlyphon f;
    // The default fake reports at least one device; a failing query counts as none even when
    // devices is 2.
    EXPECT_TRUE(HasSoundDevice(f.platform));
    f.sound.devices = 0;
    EXPECT_FALSE(HasSoundDevice(f.platform));
    f.sound.devices = 2;
    f.sound.queryFails = true;
    EXPECT_FALSE(HasSoundDevice(f.platform));
}

} // namespace
