/*
 * Runs the lesson-choice window: a grid of units bound to the rsSelUnit recordset, image buttons
 * whose clicks by index enter a lesson, open help, the About dialog, exit or the log, a notice
 * label, and a hidden "fetching data" tip. Show lays the window out and runs Form_Load once, then
 * places, shows and raises it. Each activation runs Form_Activate, which introduces the Merlin
 * character when no character choice in 1..4 is set and unloads FrmMain. Lessons open, by double
 * click or the first button, only once canGo is true; Form_Load clears it and IntroduceAgent sets
 * it. Resizes rescale the grid from its designed sizes, and the exit button and the close box both
 * lead to DoExit.
 */
#include "windows/frmUnit.h"

#include "PlatformError.h"
#include "agent/IAgentCharacter.h"
#include "agent/IAgentControl.h"
#include "core/BackgroundMusic.h"
#include "core/DesignPlace.h"
#include "core/FrmMain.h"
#include "core/ImageButtons.h"
#include "core/Module_Show.h"
#include "core/Program.h"
#include "core/PubFunction.h"
#include "core/ScaleFactor.h"
#include "core/Setxianshi.h"
#include "core/generalsub.h"
#include "display/IDisplay.h"
#include "process/IProcessStarter.h"
#include "process/IProgramEnd.h"
#include "ui/IMessageBox.h"
#include "widgets/DataGrid.h"
#include "widgets/FontFaces.h"
#include "windows/FrmBox.h"
#include "windows/frmAbout.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace {

QFont songTi(double points) {
    return platform::FaceFont(platform::SongTiFaces(), points);
}

// Designed column widths of the grid, in pixels of a 1024-wide screen, and
// its designed font size.
constexpr int kColumnWidths[] = {340, 110, 110};
// Form_Resize multiplies this by ScaleFactor, so 12 points become 15 at a factor of 1.25.
constexpr double kGridFontPoints = 12;

// Designed places of the image buttons (pixels of a 1024-wide screen): the
// four text buttons in a column beside the grid, the exit door below them.
constexpr QRect kButtonPlaces[] = {{700, 220, 81, 28},
                                   {700, 270, 81, 28},
                                   {700, 320, 81, 28},
                                   {708, 560, 66, 62},
                                   {700, 370, 81, 28}};

// The three grid columns pair recordset field names with header text; the list is built once and
// shared by the constructor and RebindGrid.
const std::vector<platform::RecordsetModel::Column>& kGridColumns() {
    static const std::vector<platform::RecordsetModel::Column> columns{
        {QStringLiteral("CName"), QStringLiteral("                 单元名称")},
        {QStringLiteral("cishu"), QStringLiteral(" 勤奋指数")},
        {QStringLiteral("chengji"), QStringLiteral("能力指数")}};
    return columns;
}

} // namespace

frmUnit::frmUnit(Program& program)
    : DataGrid1(new platform::DataGrid(this)), Lblcontent(new QLabel(this)),
      Lblcishu(new QLabel(this)), Lblchengji(new QLabel(this)), Text1(new QLabel(this)),
      FrameTip(new QFrame(this)), Label1(new QLabel(FrameTip)), lbTip2(new QLabel(FrameTip)),
      Image2(new QLabel(FrameTip)), m_program(program), m_guard(program.platform.programEnd) {
    setWindowTitle(QStringLiteral("Verbaro"));
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setFont(songTi(kGridFontPoints));
    DataGrid1->verticalHeader()->hide();
    DataGrid1->setDataSource(&m_program.MyDataEm.rsSelUnit, kGridColumns());

    const QFont heading = songTi(14);
    const std::pair<QLabel*, const char*> labels[] = {
        {Lblcontent, "单 元 内 容"}, {Lblcishu, "勤奋指数"}, {Lblchengji, " 能力指数"}};
    for (const auto& [label, text] : labels) {
        label->setText(QString::fromUtf8(text));
        label->setFont(heading);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: #0f335f; font-weight: bold;"));
    }
    Text1->setText(QStringLiteral("大家好啊"));
    Text1->setFont(songTi(14));
    Text1->setStyleSheet(
        QStringLiteral("background: #fff8d6; border: 1px solid #c9a54a; padding: 4px;"));
    // Text1 is a QLabel and has no click signal, so its clicks are caught by eventFilter.
    Text1->installEventFilter(this);
    connect(DataGrid1, &platform::DataGrid::DblClick, this,
            m_guard([this] { DataGrid1_DblClick(); }));
    // Moving the lesson recordset from the grid can fail in the database.
    connect(DataGrid1, &platform::DataGrid::Error, this, m_guard([this](const QString& what) {
                m_program.platform.programEnd->reportRuntimeError(what);
            }));

    FrameTip->setFrameShape(QFrame::Box);
    FrameTip->setStyleSheet(QStringLiteral("QFrame { background: #ffffe1; }"));
    Label1->setText(QStringLiteral("提示:"));
    lbTip2->setText(QStringLiteral("正在提取数据..."));
    Label1->setFont(songTi(12));
    lbTip2->setFont(songTi(12));
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    // The tip starts hidden; EnterLesson shows it while a lesson opens.
    FrameTip->hide();
    createButtons();
}

frmUnit::~frmUnit() = default;

void frmUnit::createButtons() {
    m_imageButtons = std::make_unique<ImageButtons>(m_program.platform);
    for (int i = 0; i < static_cast<int>(CmdDo.size()); ++i) {
        ImageButton* button = m_imageButtons->create(this);
        // If the factory gives no button, the loop stops and the remaining CmdDo entries stay
        // null; SetButtonFace and layOut skip those entries.
        if (!button)
            return;
        CmdDo[i] = button;
        button->control()->setObjectName(QStringLiteral("CmdDo%1").arg(i));
        SetButtonFace(i, 1);
        // Each handler captures its own i, so one set of member functions serves all the buttons
        // by index.
        connect(button, &ImageButton::MouseEnter, this,
                m_guard([this, i] { CmdDo_MouseEnter(i); }));
        connect(button, &ImageButton::MouseExit, this, m_guard([this, i] { CmdDo_MouseExit(i); }));
        connect(button, &ImageButton::Click, this, m_guard([this, i] { CmdDo_Click(i); }));
    }
}

// face 1 is the normal picture, 2 the one under the pointer.
void frmUnit::SetButtonFace(int Index, int face) {
    // The picture is chosen by name: button 3 under the pointer (face 2) uses "3-2-main".
    if (CmdDo[Index])
        CmdDo[Index]->SetPictureByName(QStringLiteral("%1-%2-main").arg(Index).arg(face));
}

QRect frmUnit::scaled(int x, int y, int w, int h) const {
    return ScaledRect(m_layoutScale, x, y, w, h);
}

void frmUnit::layOut() {
    m_layoutScale = m_program.vars.DesignScale;
    resize(scaled(0, 0, 1024, 768).size());
    ScaleDesignFonts(*this, m_layoutScale);
    Lblcontent->setGeometry(scaled(60, 118, 340, 30));
    Lblcishu->setGeometry(scaled(400, 118, 110, 30));
    Lblchengji->setGeometry(scaled(510, 118, 110, 30));
    DataGrid1->setGeometry(scaled(60, 150, 572, 520));
    Text1->setGeometry(scaled(760, 60, 160, 36));
    FrameTip->setGeometry(scaled(212, 330, 260, 80));
    Image2->setGeometry(scaled(12, 12, 40, 40));
    Label1->setGeometry(scaled(60, 10, 180, 26));
    lbTip2->setGeometry(scaled(60, 40, 190, 26));
    // The columns are laid out at the screen's density here; Form_Resize then
    // scales them by ScaleFactor as it does the grid's font and rows.
    for (int i = 0; i < 3; ++i)
        DataGrid1->SetColumnWidth(i, designedColumnWidth(i));
    // The buttons' extender places are twips of the design, scaled.
    const double k = m_program.vars.ScaleFactor;
    for (int i = 0; i < static_cast<int>(CmdDo.size()); ++i) {
        if (!CmdDo[i])
            continue;
        const QRect& r = kButtonPlaces[i];
        // At a ScaleFactor of 1, the first button's x of 700 becomes 10500 (700 × 15); at 1.25 it
        // becomes 13125.
        CmdDo[i]->Move(r.x() * 15 * k, r.y() * 15 * k, r.width() * 15 * k, r.height() * 15 * k);
    }
}

void frmUnit::Show() {
    if (!m_loaded) {
        m_loaded = true;
        layOut();
        Form_Load();
    }
    // This runs on every Show, not only the first, so the window is placed again each time it is
    // shown.
    PlaceOnDesign(*this, m_program.vars);
    show();
    // Showing a window makes it the active one, also on a desktop without a
    // window manager.
    raise();
    activateWindow();
}

void frmUnit::Form_Load() {
    DataGrid1->Refresh();
    FrameTip->hide();
    // Lessons stay closed until IntroduceAgent runs on a later activation.
    canGo = false;
    OpenBackgroundMusic(m_program);
}

void frmUnit::Form_Activate() {
    const std::int16_t choice = m_program.vars.AgentChoice;
    // A choice outside 1..4 means no character is set up yet. IntroduceAgent sets it to 2, so
    // later activations skip this step once it succeeds.
    if (choice < 1 || choice > 4)
        IntroduceAgent();
    // FrmMain is unloaded on every activation of this window.
    m_program.forms.unload<FrmMain>();
}

double frmUnit::designedColumnWidth(int column) const {
    // The designed widths at the screen's density.
    const double twips = m_program.platform.display->twipsPerPixelX();
    // A density of 15 twips per pixel leaves a width unchanged (340 stays 340); at 12 twips per
    // pixel, 340 becomes 425. A zero or negative density falls back to 15.
    return kColumnWidths[column] * 15.0 / (twips > 0 ? twips : 15.0);
}

// Merlin appears at the top right and glides to his place at the lower left;
// lessons open from then on.
void frmUnit::IntroduceAgent() {
    GlobalVars& g = m_program.vars;
    platform::IAgentControl& Agent1 = *m_program.platform.agent;
    try {
        // Unloading first lets a character left from an earlier attempt be loaded fresh from
        // MerlinPath.
        Agent1.Unload(QStringLiteral("Merlin"));
        Agent1.Load(QStringLiteral("Merlin"), g.MerlinPath);
        platform::IAgentCharacter& merlin = Agent1.Characters(QStringLiteral("Merlin"));
        // At a factor of 1.25, RoundHalfEven gives a left of 1062 (from 1062.5) and a top of 25.
        merlin.setLeft(RoundHalfEven(850 * g.ScaleFactor));
        merlin.setTop(RoundHalfEven(20 * g.ScaleFactor));
        ShowAgent(g, Agent1, QStringLiteral("Merlin"));
        // The choice is set only after ShowAgent returns, so a failure earlier in the block leaves
        // the old choice in place.
        g.AgentChoice = 2;
        ParkAgent(g);
    } catch (const platform::PlatformError& e) {
        // Without the character the trainer still works; the next activation
        // tries again.
        qWarning("The agent character cannot be shown: %s", e.what());
    }
    // canGo is set even when the character failed, so opening lessons does not depend on the
    // character.
    canGo = true;
}

void frmUnit::DataGrid1_DblClick() {
    // Double clicks do nothing until canGo is set.
    if (canGo)
        OpenLesson(m_program);
}

void frmUnit::CmdDo_MouseEnter(int Index) {
    SetButtonFace(Index, 2);
}

void frmUnit::CmdDo_MouseExit(int Index) {
    SetButtonFace(Index, 1);
}

void frmUnit::CmdDo_Click(int Index) {
    switch (Index) {
    case 0:
        EnterLesson();
        break;
    case 1:
        OpenHelp();
        // After help, About and the log, the button goes back to its normal face once the action
        // returns.
        SetButtonFace(1, 1);
        break;
    case 2:
        ShowAbout();
        SetButtonFace(2, 1);
        break;
    case 3:
        // DoExit returns true only after ending the program, so only a cancelled exit resets the
        // door's face.
        if (!DoExit())
            SetButtonFace(3, 1);
        break;
    case 4:
        ShowLog();
        SetButtonFace(4, 1);
        break;
    default:
        break;
    }
}

// Until Merlin has been introduced the button does nothing at all.
void frmUnit::EnterLesson() {
    if (!canGo)
        return;
    // Pending events are processed first; the tip is then shown and stays up while OpenLesson
    // works.
    QCoreApplication::processEvents();
    FrameTip->show();
    OpenLesson(m_program);
    // This is reached only when canGo holds; the early return leaves the button's face as it is.
    SetButtonFace(0, 1);
}

void frmUnit::OpenHelp() {
    // The help file is looked up in the program's folder, AppPath.
    if (!OpenHelpFile(m_program.platform, m_program.vars.AppPath + QStringLiteral("QVhelp.chm"),
                      this))
        m_program.platform.messages->show({QStringLiteral("无法打开帮助文件！"),
                                           QStringLiteral("错误"), platform::MsgButtons::Ok},
                                          this);
}

void frmUnit::Form_Resize() {
    // Scaled from the designed sizes, not the current ones: Qt resizes a
    // window many times, and each time must give the same grid.
    const double k = m_program.vars.ScaleFactor;
    // At a factor of 1.25 and 15 twips per pixel, the first column is 340 × 1.25 − 1 = 424 wide,
    // and rows become 29 × 1.25 = 36.25 high.
    for (int i = 0; i < 3; ++i)
        DataGrid1->SetColumnWidth(i, designedColumnWidth(i) * k - 1);
    DataGrid1->SetFontSize(kGridFontPoints * k);
    DataGrid1->SetRowHeight(29 * k);
}

void frmUnit::RebindGrid() {
    // Detaching and reattaching binds the grid to rsSelUnit from scratch; Form_Resize then applies
    // the scaled widths, font and row height to the new binding.
    DataGrid1->setDataSource(nullptr, {});
    DataGrid1->setDataSource(&m_program.MyDataEm.rsSelUnit, kGridColumns());
    Form_Resize();
    DataGrid1->Refresh();
}

void frmUnit::ShowLog() {
    ::MyDataEm& data = m_program.MyDataEm;
    // The log recordset is closed if it is open, so SelCom.OpenRecordset starts from a closed
    // state.
    if (data.rsSelCom.State() == platform::db::ObjectState::Open)
        data.rsSelCom.Close();
    data.SelCom.OpenRecordset();
    FrmBox& box = m_program.forms.get<FrmBox>();
    // A log box that is already visible is left as it is rather than shown again.
    if (!box.isVisible())
        box.Show();
}

void frmUnit::ShowAbout() {
    m_program.forms.get<frmAbout>().Show();
}

void frmUnit::Text1_Click() {
    Text1->hide();
}

bool frmUnit::DoExit() {
    using namespace platform;
    Platform& p = m_program.platform;
    const MsgAnswer answer = p.messages->show(
        {QStringLiteral("确定要退出吗？"), QStringLiteral("提示"), MsgButtons::OkCancel}, this);
    if (answer != MsgAnswer::Ok)
        return false;
    // The exit steps run in this order: stop the music, unload this window, restore the display
    // mode, start start.exe minimized, and end the program.
    CloseBackgroundMusic(m_program);
    m_program.forms.unload<frmUnit>();
    RestoreDisplayMode(m_program);
    p.processes->startProgram(m_program.vars.AppPath + QStringLiteral("start.exe"),
                              WindowStyle::MinimizedFocus);
    p.programEnd->endProgram(0);
    return true;
}

// The program ends only through its exit paths: the close box is one more
// way to the exit button's question.
void frmUnit::closeEvent(QCloseEvent* event) {
    // The close is always refused here; if the learner confirms, DoExit ends the program itself.
    event->ignore();
    m_guard.run([this] { DoExit(); });
}

void frmUnit::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Form_Activate runs each time this window becomes the active one, not only when it is first
    // shown.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_guard.run([this] { Form_Activate(); });
}

void frmUnit::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_guard.run([this] { Form_Resize(); });
}

bool frmUnit::eventFilter(QObject* watched, QEvent* event) {
    // Only a mouse release on Text1 counts as its click, and the event still passes on to the base
    // filter.
    if (watched == Text1 && event->type() == QEvent::MouseButtonRelease)
        m_guard.run([this] { Text1_Click(); });
    return QWidget::eventFilter(watched, event);
}

void frmUnit::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x1d, 0x4f, 0x91));
    sky.setColorAt(0.25, QColor(0x3f, 0x86, 0xc9));
    sky.setColorAt(1, QColor(0xdd, 0xee, 0xf9));
    p.fillRect(rect(), sky);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("Liberation Serif"));
    // The title's pixel size follows m_layoutScale: 60 pixels at scale 1.25.
    title.setPixelSize(static_cast<int>(48 * m_layoutScale));
    title.setBold(true);
    p.setFont(title);
    p.drawText(scaled(60, 20, 400, 70), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Verbaro"));
    // songTi takes points, so the subtitle grows with the scale too: 20 points at scale 1.25.
    QFont sub = songTi(16 * m_layoutScale);
    p.setFont(sub);
    p.drawText(scaled(330, 40, 400, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("英语情景对话训练"));
}
