/*
 * The start-up window: it shows the splash picture, and on first Show runs Form_Load. Form_Load
 * records the learner's display size and refresh rate, switches the screen to 1024 x 768 and works
 * out the design's scale and place. A 10 ms timer starts only once loading has enabled it and the
 * window has been painted. Its single tick chooses the data folder, fits again with the window's
 * frame now known, checks for a sound device and a data-folder error, then opens the lesson
 * database and shows frmUnit. Every failure shows a message, puts the screen back and ends the
 * program with code 1.
 */
#include "core/FrmMain.h"

#include "agent/IAgentControl.h"
#include "core/DataFolder.h"
#include "core/Program.h"
#include "core/PubFunction.h"
#include "core/ScaleFactor.h"
#include "core/Setxianshi.h"
#include "display/IDisplay.h"
#include "process/IProgramEnd.h"
#include "ui/IMessageBox.h"
#include "windows/frmUnit.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QTimer>
#include <exception>

using namespace platform;

namespace {

// Drawn at the screen's density, so that a desktop scaled above 100% shows
// it sharp rather than magnified.
QPixmap splashPicture() {
    // Without an application object the ratio is 1.0; at 150% scaling the pixmap is 1200 x 900
    // device pixels but still 800 x 600 logical ones, because of setDevicePixelRatio.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(800, 600) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::white);
    // The SVG is rendered into the logical 800 x 600 rectangle, and the painter maps it onto the
    // denser pixmap.
    QSvgRenderer svg(QStringLiteral(":/verbaro/splash.svg"));
    QPainter painter(&pixmap);
    svg.render(&painter, QRectF(0, 0, 800, 600));
    return pixmap;
}

} // namespace

FrmMain::FrmMain(Program& program)
    : Image1(new QLabel(this)), Timer1(new QTimer(this)), m_program(program),
      m_guard(program.platform.programEnd) {
    setWindowTitle(QStringLiteral("Verbaro"));
    Image1->setGeometry(0, 0, 800, 600);
    Image1->setPixmap(splashPicture());
    setFixedSize(800, 600);
    Timer1->setInterval(10);
    // The tick is wrapped by m_guard, which is built from the program-end service.
    connect(Timer1, &QTimer::timeout, this, m_guard([this] { Timer1_Timer(); }));
}

void FrmMain::Show() {
    // m_loaded makes Form_Load run only on the first Show, however often the window is shown
    // again.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    show();
}

void FrmMain::Form_Load() {
    GlobalVars& g = m_program.vars;
    IDisplay& display = *m_program.platform.display;
    display.enumDisplaySettings(0, g.DispMode);
    // Read before SetDisplayMode, so StartWidth and StartHeight hold the learner's own resolution;
    // the failure paths in Timer1_Timer go back to it.
    g.StartWidth = static_cast<std::int16_t>(display.deviceCaps(HORZRES));
    g.StartHeight = static_cast<std::int16_t>(display.deviceCaps(VERTRES));
    DisplayMode inForce;
    if (display.enumDisplaySettings(ENUM_CURRENT_SETTINGS, inForce))
        g.StartFrequency = inForce.displayFrequency;
    SetDisplayMode(m_program, 1024, 768);
    g.ScreenWidth = static_cast<std::int16_t>(display.deviceCaps(HORZRES));
    // Both dimensions must match. A screen that stays at 1920 x 1080 after the switch gives false,
    // so FitDesign scales the design instead of drawing it 1:1.
    m_switched = g.ScreenWidth == kDesignWidth && display.deviceCaps(VERTRES) == kDesignHeight;
    // The window is not visible yet, so the frame counts as zero here; the tick fits again once it
    // is shown.
    FitToScreen();
    // Enabling comes first: if a paint has already happened the timer starts now, otherwise
    // paintEvent starts it.
    m_timerEnabled = true;
    startTimerOncePainted();
}

// The layout scale for the screen the learner has; once this window is on
// the screen, the desktop's frame around a window is known and fits too.
void FrmMain::FitToScreen() {
    GlobalVars& g = m_program.vars;
    IDisplay& display = *m_program.platform.display;
    // Each margin is how far the frame reaches past the inside on that side; a 30-pixel title bar
    // gives a top of 30.
    const QMargins frame = isVisible() ? QMargins(geometry().left() - frameGeometry().left(),
                                                  geometry().top() - frameGeometry().top(),
                                                  frameGeometry().right() - geometry().right(),
                                                  frameGeometry().bottom() - geometry().bottom())
                                       : QMargins();
    const DesignFit fit = FitDesign(m_switched, display.availableArea(), frame);
    g.DesignScale = fit.scale;
    g.DesignArea = fit.area;
    // For example, a scale of 1.25 at 15 twips per pixel gives 1.25, and at 12 twips per pixel
    // gives 1.0.
    g.ScaleFactor = ComputeScaleFactor(fit.scale, display.twipsPerPixelX());
    if (platform::IAgentControl* agent = m_program.platform.agent)
        agent->setOrigin(fit.area.topLeft());
}

void FrmMain::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    m_painted = true;
    // The picture reaches the screen with this paint, before the timer can fire.
    startTimerOncePainted();
}

void FrmMain::startTimerOncePainted() {
    // The isActive check keeps repaints from restarting a running timer. After the tick clears
    // m_timerEnabled, later paints start nothing.
    if (m_timerEnabled && m_painted && !Timer1->isActive())
        Timer1->start();
}

void FrmMain::Timer1_Timer() {
    // The timer is stopped first so the slow steps below run only once.
    Timer1->stop();
    m_timerEnabled = false;
    GlobalVars& g = m_program.vars;
    const DataFolder data = DataFolder::choose(g.AppPath, m_program.userFolder);
    g.DataPath = data.path;
    g.GeniePath = g.AppPath + "CHAR/Genie.acs";
    g.MerlinPath = g.AppPath + "CHAR/Merlin.acs";
    g.PeedyPath = g.AppPath + "CHAR/Peedy.acs";
    g.RobbyPath = g.AppPath + "CHAR/Robby.acs";

    // The window is on screen by now, so this fit takes the desktop's frame into account.
    FitToScreen();

    platform::Platform& p = m_program.platform;
    // The sound device is checked before the data folder's error; each exit ends with code 1.
    if (!HasSoundDevice(p)) {
        p.messages->show({QStringLiteral("没有检测到声卡，请安装声卡！"), QStringLiteral("提示"),
                          MsgButtons::Ok},
                         this);
        RestoreDisplayMode(m_program);
        p.programEnd->endProgram(1);
        return;
    }

    if (!data.error.isEmpty()) {
        p.messages->show({data.error, QStringLiteral("错误"), MsgButtons::Ok, MsgIcon::Critical},
                         this);
        SetDisplayMode(m_program, g.StartWidth, g.StartHeight);
        p.programEnd->endProgram(1);
        return;
    }

    // An exception from opening the database, the read-only check or showing frmUnit lands in the
    // catch below.
    try {
        m_program.MyDataEm.OpenDatabase(g.DataPath);
        if (m_program.MyDataEm.IsReadOnly())
            WarnReadOnlyDatabase();
        m_program.forms.get<frmUnit>().Show();
    } catch (const std::exception&) {
        p.messages->show({QStringLiteral("无法连接数据！请安装 Mdac_typ2.5"),
                          QStringLiteral("警告"), MsgButtons::Ok},
                         this);
        // The learner's screen goes back as it was, as on every other way out.
        RestoreDisplayMode(m_program);
        // This window is unloaded before the program is ended.
        m_program.forms.unload<FrmMain>();
        p.programEnd->endProgram(1);
    }
}

// The lessons can still be practised, but the learner must know before the
// first attempt that none of it will be kept.
void FrmMain::WarnReadOnlyDatabase() {
    m_program.platform.messages->show(
        {QStringLiteral(
             "课程数据库是只读的，练习成绩将无法保存。\n请检查文件 %1 及其文件夹是否可写。")
             .arg(m_program.vars.DataPath + DataFolder::DatabaseFile),
         QStringLiteral("警告"), platform::MsgButtons::Ok, platform::MsgIcon::Exclamation},
        this);
}
