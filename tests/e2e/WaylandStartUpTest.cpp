// The trainer started in a Wayland session (weston's headless back-end of
// the test run), natively and through XWayland, on a 1920 x 1080 and a
// 1366 x 768 output: its unit menu and exercise window whole on the screen,
// the character at its place in them, and not a word on standard error.
// Each case runs in a process of its own (the window system is chosen once
// per process), with the real platform services and the demo installation.
#include "E2ESupport.h"
#include "RealPlatform.h"
#include "agent/AgentCharacter.h"
#include "agent/AgentControl.h"
#include "agent/AgentWindow.h"
#include "core/ImageButtons.h"
#include "core/Module_Show.h"
#include "core/Program.h"
#include "core/Setxianshi.h"
#include "core/Start.h"
#include "core/generalsub.h"
#include "display/IDisplay.h"
#include "exercise/frmExer.h"
#include "process/GuardedApplication.h"
#include "registry/FileRegistry.h"
#include "widgets/WaylandSession.h"
#include "windows/frmUnit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>

namespace {

struct Case {
    const char* output;
    bool native;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.output << (c.native ? " natively" : " through XWayland");
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.native ? "Native" : "XWayland") + "_" + info.param.output;
}

// Everything Qt and our code report; the run must leave it empty.
QStringList& said() {
    static QStringList lines;
    return lines;
}

// Kept, and shown as well, in case the program ends on its own.
void collect(QtMsgType, const QMessageLogContext&, const QString& text) {
    said() << text;
    std::fprintf(stderr, "said: %s\n", qPrintable(text));
}

// The compositor of the test run with this output: its socket and the X
// display of its XWayland, from the services' "size:socket:display" list.
bool findCompositor(const QString& output, QString& socket, QString& display) {
    for (const QString& entry :
         qEnvironmentVariable("VERBARO_WESTON").split(' ', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(':');
        if (parts.size() == 4 && parts[0] == output) {
            socket = parts[1];
            display = ":" + parts[3];
            return true;
        }
    }
    return false;
}

class WaylandStartUpTest : public ::testing::TestWithParam<Case> {
protected:
    // The compositor's whole output, as weston's screenshooter saves it.
    QString screenshot(const QString& name) {
        const QString folder = qEnvironmentVariable("VERBARO_E2E_SHOTS", QDir::tempPath());
        QDir().mkpath(folder);
        QTemporaryDir into;
        QProcess shooter;
        shooter.setWorkingDirectory(into.path());
        shooter.start("weston-screenshooter", {});
        if (!shooter.waitForFinished(20000) || shooter.exitCode() != 0)
            return {};
        const QStringList files = QDir(into.path()).entryList({"*.png"});
        if (files.isEmpty())
            return {};
        const QString target = folder + "/" + name + ".png";
        QFile::remove(target);
        QFile::copy(into.path() + "/" + files.first(), target);
        return target;
    }
};

TEST_P(WaylandStartUpTest, WindowsWholeOnTheScreenWithTheCharacterInPlace) {
    const Case c = GetParam();
    QString socket;
    QString display;
    if (!findCompositor(c.output, socket, display)) {
        if (e2e::servicesRequired())
            FAIL() << "no Wayland compositor with a " << c.output << " output (VERBARO_WESTON)";
        GTEST_SKIP() << "no Wayland compositor with a " << c.output << " output";
    }
    const QString programDir = qEnvironmentVariable("VERBARO_PROGRAM_DIR");
    ASSERT_TRUE(QFile::exists(programDir + "/Verbaro.exe")) << qPrintable(programDir);

    // A learner's own home, with the control libraries registered there.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    {
        QProcess setup;
        setup.start(USERSETUP_PATH, {programDir});
        ASSERT_TRUE(setup.waitForFinished(60000));
        ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().toStdString();
    }

    // The session as the desktop gives it; the program chooses from there.
    qputenv("XDG_RUNTIME_DIR", qgetenv("VERBARO_WESTON_RUNTIME_DIR"));
    qputenv("WAYLAND_DISPLAY", socket.toLocal8Bit());
    qputenv("XDG_SESSION_TYPE", "wayland");
    qunsetenv("QT_QPA_PLATFORM");
    if (c.native)
        qunsetenv("DISPLAY"); // a session without XWayland
    else
        qputenv("DISPLAY", display.toLocal8Bit());
    platform::PreferX11UnderXWayland();

    qInstallMessageHandler(collect);
    int argc = 1;
    char name[] = "Verbaro.exe";
    char* argv[] = {name, nullptr};
    platform::GuardedApplication app(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), c.native ? "wayland" : "xcb");
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->geometry().size(), QSize(QString(c.output).section('x', 0, 0).toInt(),
                                               QString(c.output).section('x', 1, 1).toInt()));
    {
        platform::RealPlatform real;
        app.setProgramEnd(real.services().programEnd);
        Program program(real.services());
        program.userFolder = platform::FileRegistry::defaultFolder();
        const GlobalVars& g = program.vars;
        StartUp(program, programDir);
        // weston's headless back-end has no keyboard, so it never makes a
        // window the active one; a desktop activates a program's new window,
        // and so does the test.
        const auto activate = [&](QWidget& window) {
            if (c.native && window.isVisible() && !window.isActiveWindow())
                QApplication::setActiveWindow(&window);
        };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (program.forms.isLoaded<frmUnit>())
                    activate(program.forms.get<frmUnit>());
                return program.forms.isLoaded<frmUnit>() &&
                       program.forms.get<frmUnit>().isVisible() && g.AgentChar;
            },
            20000))
            << qPrintable(said().join('\n'));
        EXPECT_EQ(g.StartWidth, screen->geometry().width()) << "the screen was left as it was";
        EXPECT_EQ(g.ScreenWidth, g.StartWidth);

        auto* agents = dynamic_cast<platform::AgentControl*>(real.services().agent);
        ASSERT_NE(agents, nullptr);
        platform::AgentCharacter* merlin = agents->find("Merlin");
        ASSERT_NE(merlin, nullptr);
        const auto* character = static_cast<const platform::AgentWindow*>(merlin->window());
        // Merlin's glide to his place beside the list ends after a second.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !merlin->isMoving() && !merlin->isBusy(); }, 10000));
        const QPoint parked(RoundHalfEven(10 * g.ScaleFactor), RoundHalfEven(530 * g.ScaleFactor));

        // Each main window and its frame whole inside the room the session
        // leaves (no mode switch, so the room Qt reports less a panel and,
        // through XWayland, a frame), the character at its place inside it.
        const QRect room = real.services().display->availableArea();
        EXPECT_TRUE(screen->geometry().contains(room));
        const auto check = [&](QWidget& window, const char* what) {
            SCOPED_TRACE(what);
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(window.size(), g.DesignArea.size());
            const QMargins frame(window.geometry().left() - window.frameGeometry().left(),
                                 window.geometry().top() - window.frameGeometry().top(),
                                 window.frameGeometry().right() - window.geometry().right(),
                                 window.frameGeometry().bottom() - window.geometry().bottom());
            const QSize whole = window.size().grownBy(frame);
            EXPECT_LE(whole.width(), room.width());
            EXPECT_LE(whole.height(), room.height());
            // The compositor decides where windows go: the character stands
            // in this one, wherever it is.
            EXPECT_TRUE(character->isVisible());
            EXPECT_TRUE(character->insideWindow());
            EXPECT_EQ(character->parentWidget(), &window);
            EXPECT_EQ(character->pos(), QPoint(merlin->Left(), merlin->Top()));
            EXPECT_TRUE(window.rect().contains(character->geometry()));
        };
        const QString mode = c.native ? "native" : "xwayland";
        check(program.forms.get<frmUnit>(), "unit menu");
        EXPECT_EQ(QPoint(merlin->Left(), merlin->Top()), parked) << "beside the list";
        // The pointer over an image button and away again: it lights up and
        // goes back, without holding the mouse where the session forbids it.
        {
            frmUnit& menu = program.forms.get<frmUnit>();
            ImageButton* button = menu.CmdDo[2];
            ASSERT_NE(button, nullptr);
            int entered = 0;
            int left = 0;
            QObject::connect(button, &ImageButton::MouseEnter, [&] { ++entered; });
            QObject::connect(button, &ImageButton::MouseExit, [&] { ++left; });
            // As the window system delivers them: a move over the picture,
            // then the pointer leaving it (moving the real pointer is not
            // ours to do in a test: XWayland 22.1 crashes on a warp while
            // the pointer is over none of its windows).
            QWidget* face = button->control();
            QWidget* picture = face->childAt(face->rect().center());
            ASSERT_NE(picture, nullptr);
            const QPointF inside = picture->rect().center();
            QMouseEvent move(QEvent::MouseMove, inside, picture->mapToGlobal(inside), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(picture, &move);
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(picture, &leave);
            EXPECT_EQ(entered, 1);
            EXPECT_EQ(left, 1);
            EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        }
        QTest::qWait(300); // painted
        EXPECT_FALSE(
            screenshot(QString("wayland-%1-%2-1-unit-menu").arg(c.output, mode)).isEmpty());

        // The first lesson, as a double click on its row opens it. The
        // exercise window is modal: it is looked at from the event loop it
        // runs, once it has been up for a while, and then closed.
        bool looked = false;
        QElapsedTimer up;
        QTimer watch;
        watch.setInterval(100);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!program.forms.isLoaded<frmExer>() || !program.forms.get<frmExer>().isVisible())
                return;
            activate(program.forms.get<frmExer>());
            if (!up.isValid())
                up.start();
            if (up.elapsed() < 2500 || merlin->isMoving())
                return;
            watch.stop();
            check(program.forms.get<frmExer>(), "exercise window");
            EXPECT_FALSE(screenshot(QString("wayland-%1-%2-2-exercise-window").arg(c.output, mode))
                             .isEmpty());
            looked = true;
            program.forms.unload<frmExer>();
        });
        watch.start();
        QTimer::singleShot(30000, [&] {
            if (program.forms.isLoaded<frmExer>())
                program.forms.unload<frmExer>();
        });
        OpenLesson(program);
        EXPECT_TRUE(looked) << "the exercise window came up";

        RestoreDisplayMode(program);
        program.forms.unload<frmUnit>();
        QTest::qWait(50);
    }
    qInstallMessageHandler(nullptr);
    EXPECT_TRUE(said().isEmpty()) << qPrintable(said().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Outputs, WaylandStartUpTest,
                         ::testing::Values(Case{"1920x1080", true}, Case{"1920x1080", false},
                                           Case{"1366x768", true}, Case{"1366x768", false}),
                         caseName);

} // namespace
