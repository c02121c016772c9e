/*
 * Builds and runs the window in which a lesson's sentences are read, followed and spoken. The
 * constructor makes the helper objects, each given this window and the program, then creates the
 * controls, connects them and lays them out. Every signal handler is wrapped by m_guard and hands
 * off to one helper. Load runs once: it opens the unit's rows, binds both grids to
 * rsSelUnitContent, writes the grammar file, creates two voices and the recognition context, and
 * routes their events to playback, sequencer and recognition. Unload stops the running mode and
 * releases the speech objects.
 */
#include "exercise/frmExer.h"

#include "PlatformError.h"
#include "core/BackgroundMusic.h"
#include "core/DesignPlace.h"
#include "core/ImageButtons.h"
#include "core/Program.h"
#include "core/PubFunction.h"
#include "core/ScaleFactor.h"
#include "exercise/ExerButtons.h"
#include "exercise/ExerFeedback.h"
#include "exercise/ExerGrids.h"
#include "exercise/ExerModel.h"
#include "exercise/ExerModes.h"
#include "exercise/ExerPlayback.h"
#include "exercise/ExerRecognition.h"
#include "exercise/ExerScoring.h"
#include "exercise/ExerSequencer.h"
#include "media/IMediaCommands.h"
#include "process/IProgramEnd.h"
#include "screen/IScreenMetrics.h"
#include "speech/IRecoContext.h"
#include "speech/ISpeechFactory.h"
#include "speech/ISpeechGrammar.h"
#include "speech/IVoice.h"
#include "widgets/FlexGrid.h"
#include "widgets/PopupButton.h"
#include "widgets/UpDown.h"
#include "windows/SongTi.h"
#include "windows/frmUnit.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>
#include <cmath>

namespace {

// Put in front of the platform's own message when a voice, or without any sound device the
// recognition context, cannot be made.
const QString kNoSoundDevice = QStringLiteral("声音设备（麦克风或扬声器）不可用。\n");

// The faces of the role buttons and the dialogue button: pressed in
// (selected, running) and raised (unselected, idle).
QPixmap RoleFace(bool selected) {
    // Draws a 95 x 30 face in one of two gradients. The border rectangle is shrunk by one pixel on
    // the right and bottom, so all four edges are drawn inside the pixmap.
    QPixmap face(95, 30);
    QPainter p(&face);
    QLinearGradient g(0, 0, 0, face.height());
    g.setColorAt(0, selected ? QColor(0xff, 0xd0, 0x80) : QColor(0xf4, 0xf9, 0xff));
    g.setColorAt(1, selected ? QColor(0xf0, 0x98, 0x30) : QColor(0xb8, 0xd4, 0xf0));
    p.fillRect(face.rect(), g);
    p.setPen(selected ? QColor(0x90, 0x50, 0x10) : QColor(0x50, 0x78, 0xa8));
    p.drawRect(face.rect().adjusted(0, 0, -1, -1));
    return face;
}

} // namespace

// The helpers are made in the initialiser list before any control exists. createControls,
// connectHandlers and layOut then run in this order, because connecting and placing need the
// controls already made.
frmExer::frmExer(Program& program)
    : m_program(program), m_guard(program.platform.programEnd),
      m_imageButtons(std::make_unique<ImageButtons>(program.platform)),
      m_model(std::make_unique<ExerModel>(*this, program)),
      m_playback(std::make_unique<ExerPlayback>(*this, program)),
      m_modes(std::make_unique<ExerModes>(*this, program)),
      m_sequencer(std::make_unique<ExerSequencer>(*this, program)),
      m_grids(std::make_unique<ExerGrids>(*this, program)),
      m_recognition(std::make_unique<ExerRecognition>(*this, program)),
      m_scoring(std::make_unique<ExerScoring>(*this, program)),
      m_feedback(std::make_unique<ExerFeedback>(*this, program)),
      m_buttons(std::make_unique<ExerButtons>(*this, program)) {
    setWindowTitle(QStringLiteral("Verbaro"));
    createControls();
    connectHandlers();
    layOut();
}

frmExer::~frmExer() {
    // The program-wide pointer is cleared only while it still refers to this window's grammar.
    // m_grammar is destroyed right after this body, which would leave that pointer dangling.
    if (m_program.vars.RecoGrammar == m_grammar.get())
        m_program.vars.RecoGrammar = nullptr;
}

// ---- controls ----------------------------------------------------------

ImageButton* frmExer::createImageButton(const QString& name, const QString& face) {
    ImageButton* button = m_imageButtons->create(this);
    // The factory may give no button. Every later use of a button here (click, place, SetFace,
    // SetEnabled, the tooltips) checks for null.
    if (!button)
        return nullptr;
    button->control()->setObjectName(name);
    button->SetPictureByName(face);
    return button;
}

void frmExer::createControls() {
    const platform::IScreenMetrics* screen = m_program.platform.screen;
    // Without screen metrics, 15 twips per pixel is assumed, which is 96 pixels per inch (1440 /
    // 96 = 15).
    const platform::Twips twips(screen ? screen->twipsPerPixelX() : 15.0,
                                screen ? screen->twipsPerPixelY() : 15.0);

    EGrid = new platform::FlexGrid(this, twips);
    CGrid = new platform::FlexGrid(this, twips);
    EGrid->setObjectName(QStringLiteral("EGrid"));
    CGrid->setObjectName(QStringLiteral("CGrid"));
    EGrid->SetFontFixed(SongTi(14.25));
    CGrid->SetFontFixed(SongTi(14.25));
    // Needs both grids to exist already; Form_Resize calls it again on each resize.
    m_grids->ScaleFonts();

    txtchinese = new QLabel(this);
    txtchinese->setWordWrap(true);
    txtchinese->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtchinese->setStyleSheet(
        QStringLiteral("background: #ffffe1; border: 1px solid #808080; padding: 2px;"));
    txtchinese->setFont(SongTi(12));
    txtchinese->hide();

    CmdReadAll = createImageButton(QStringLiteral("CmdReadAll"), QStringLiteral("readall-1"));
    CmdRead = createImageButton(QStringLiteral("CmdRead"), QStringLiteral("read-1"));
    CmdFollow = createImageButton(QStringLiteral("CmdFollow"), QStringLiteral("follow-1"));
    CmdFollowOne = createImageButton(QStringLiteral("CmdFollowOne"), QStringLiteral("followone-1"));
    cmdrecord = createImageButton(QStringLiteral("cmdrecord"), QStringLiteral("record-1"));
    cmdrecordone = createImageButton(QStringLiteral("cmdrecordone"), QStringLiteral("recordone-1"));
    for (int i = 0; i < 2; ++i) {
        QingJing[i] = createImageButton(QStringLiteral("QingJing%1").arg(i),
                                        QStringLiteral("%1-1-qingjing").arg(i));
        SelLesson[i] = createImageButton(QStringLiteral("SelLesson%1").arg(i),
                                         QStringLiteral("%1-1-sel").arg(i));
    }
    CmdLang2[1] = createImageButton(QStringLiteral("CmdLang2"), QStringLiteral("0-1-lang"));
    Cmdhelp = createImageButton(QStringLiteral("Cmdhelp"), QStringLiteral("help-1"));
    CmdSet = createImageButton(QStringLiteral("CmdSet"), QStringLiteral("set-1"));
    CmdReturn = createImageButton(QStringLiteral("CmdReturn"), QStringLiteral("return-1"));
    CmdExit = createImageButton(QStringLiteral("CmdExit"), QStringLiteral("exit-1"));
    if (SelLesson[0])
        SelLesson[0]->SetToolTipText(QStringLiteral("上一课"));
    if (SelLesson[1])
        SelLesson[1]->SetToolTipText(QStringLiteral("下一课"));

    Shape1 = new QFrame(this);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setStyleSheet(QStringLiteral("QFrame { border: 2px solid #4a78b0; }"));
    LbObjTip = new QLabel(QStringLiteral("选择角色"), this);
    LbObjTip->setFont(SongTi(12, true));
    Frame2 = new QFrame(this);
    for (int i = 0; i < ExerModel::kRoleButtons; ++i) {
        chkobj[i] = new platform::PopupButton(Frame2, twips);
        chkobj[i]->setObjectName(QStringLiteral("chkobj%1").arg(i));
        chkobj[i]->setFont(SongTi(11));
    }
    cmddialog = new platform::PopupButton(this, twips);
    cmddialog->setObjectName(QStringLiteral("cmddialog"));
    cmddialog->SetCaption(QStringLiteral("对 话"));
    cmddialog->setFont(SongTi(11, true));
    Image2 = new QLabel(this);
    Image3 = new QLabel(this);
    // Image2 and Image3 stay hidden and only hold the pressed and raised faces. The dialogue
    // button starts with Image3's raised face.
    Image2->setPixmap(RoleFace(true));
    Image3->setPixmap(RoleFace(false));
    Image2->hide();
    Image3->hide();
    cmddialog->SetPicture(Image3->pixmap());

    Label8 = new QLabel(QStringLiteral("设置识别难度:"), this);
    Label5 = new QLabel(QStringLiteral("易"), this);
    Label4 = new QLabel(QStringLiteral("难"), this);
    for (QLabel* l : {Label8, Label5, Label4})
        l->setFont(SongTi(12));
    // Ten choices placed between the 易 (easy) and 难 (hard) labels; a click reaches
    // ExerModel::SbOpn_Click with its index 0..9.
    for (int i = 0; i < 10; ++i) {
        SbOpn[i] = new QRadioButton(this);
        SbOpn[i]->setObjectName(QStringLiteral("SbOpn%1").arg(i));
    }
    lblRCNum = new QLabel(QStringLiteral("学习次数："), this);
    lblRCNum->setFont(SongTi(12));
    txtNum = new QLineEdit(QStringLiteral("1"), this);
    txtNum->setAlignment(Qt::AlignCenter);
    updNum = new platform::UpDown(this, twips);
    // The repeat count runs from 1 to 99 and is shown in txtNum; a change reaches
    // ExerModel::updNum_Change.
    updNum->SetRange(1, 99);
    updNum->SetValue(1);
    updNum->SetBuddyControl(txtNum);

    Label1 = new QLabel(QStringLiteral(" Welcome!"), this);
    QFont status(QStringLiteral("Liberation Serif"));
    status.setPointSizeF(20);
    status.setBold(true);
    Label1->setFont(status);
    Label1->setStyleSheet(QStringLiteral("color: #b02020;"));
    LbRCTip = new QLabel(this);
    LbRCTip->setFont(SongTi(16, true));
    LbRCTip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LbUnit = new QLabel(this);
    lbunits = new QLabel(this);
    Lbunited = new QLabel(this);
    Label3 = new QLabel(this);
    LbUnit->setFont(SongTi(13));
    lbunits->setFont(SongTi(13));
    Lbunited->setFont(SongTi(20, true));
    Label3->setFont(SongTi(12));
    for (QLabel* l : {LbUnit, lbunits, Lbunited})
        l->setStyleSheet(QStringLiteral("color: white;"));
    Text1 = new QLabel(this);
    Text1->setFont(SongTi(10));
    Text1->setStyleSheet(QStringLiteral("background: #ffffe1; border: 1px solid #808080;"));
    Text1->hide();
    // One-second timer: ExerScoring::dafen starts it after each scored attempt, and its first tick
    // only stops it.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
}

void frmExer::connectHandlers() {
    // Buttons the factory did not give are left unconnected.
    auto click = [this](ImageButton* button, auto handler) {
        if (button)
            connect(button, &ImageButton::Click, this, m_guard(handler));
    };
    click(CmdReadAll, [this] { modes().CmdReadAll_Click(); });
    click(CmdRead, [this] { modes().CmdRead_Click(); });
    click(CmdFollow, [this] { modes().CmdFollow_Click(); });
    click(CmdFollowOne, [this] { modes().CmdFollowOne_Click(); });
    click(cmdrecord, [this] { modes().cmdrecord_Click(); });
    click(cmdrecordone, [this] { modes().cmdrecordone_Click(); });
    click(QingJing[0], [this] { modes().QingJing_Click(0); });
    click(QingJing[1], [this] { modes().QingJing_Click(1); });
    click(CmdLang2[1], [this] { modes().CmdLang2_Click(1); });

    // The dialogue and role buttons report Press rather than Click.
    connect(cmddialog, &platform::PopupButton::Press, this,
            m_guard([this] { modes().cmddialog_Press(); }));
    for (int i = 0; i < ExerModel::kRoleButtons; ++i)
        connect(chkobj[i], &platform::PopupButton::Press, this,
                m_guard([this, i] { model().chkobj_Press(i); }));
    // The pointer over a popup button raises it; a grid's mouse release
    // flattens the dialogue button again.
    for (platform::PopupButton* button : chkobj)
        connect(button, &platform::PopupButton::MouseMove, this,
                m_guard([button](short, short, float, float) { button->SetStyle(4); }));
    connect(cmddialog, &platform::PopupButton::MouseMove, this,
            m_guard([this](short, short, float, float) { cmddialog->SetStyle(4); }));
    for (int i = 0; i < 10; ++i)
        connect(SbOpn[i], &QRadioButton::clicked, this,
                m_guard([this, i] { model().SbOpn_Click(i); }));
    connect(updNum, &platform::UpDown::Change, this, m_guard([this] { model().updNum_Change(); }));

    using platform::FlexGrid;
    // Passes the four mouse arguments to the ExerGrids member function given as handler, called on
    // grids() when the event arrives.
    auto mouse = [this](FlexGrid* grid, auto signal, auto handler) {
        connect(grid, signal, this, m_guard([this, handler](short b, short s, float x, float y) {
                    (grids().*handler)(b, s, x, y);
                }));
    };
    mouse(EGrid, &FlexGrid::MouseDown, &ExerGrids::EGrid_MouseDown);
    mouse(CGrid, &FlexGrid::MouseDown, &ExerGrids::CGrid_MouseDown);
    mouse(EGrid, &FlexGrid::MouseUp, &ExerGrids::EGrid_MouseUp);
    mouse(CGrid, &FlexGrid::MouseUp, &ExerGrids::CGrid_MouseUp);
    connect(EGrid, &FlexGrid::DblClick, this, m_guard([this] { grids().EGrid_DblClick(); }));
    connect(CGrid, &FlexGrid::DblClick, this, m_guard([this] { grids().CGrid_DblClick(); }));
    connect(EGrid, &FlexGrid::SelChange, this, m_guard([this] { grids().EGrid_SelChange(); }));
    connect(Timer1, &QTimer::timeout, this, m_guard([this] { Timer1_Timer(); }));
    // ExerButtons connects its own handlers.
    m_buttons->Connect();
}

// Designed pixels of a 1024 x 768 screen, scaled to this screen.
QRect frmExer::scaled(int x, int y, int w, int h) const {
    return ScaledRect(m_program.vars.DesignScale, x, y, w, h);
}

void frmExer::layOut() {
    // The window takes the designed 1024 x 768 size, scaled by DesignScale like every geometry
    // below that uses scaled.
    resize(scaled(0, 0, 1024, 768).size());
    ScaleDesignFonts(*this, m_program.vars.DesignScale);
    Lbunited->setGeometry(scaled(30, 14, 560, 40));
    LbUnit->setGeometry(scaled(30, 60, 300, 26));
    lbunits->setGeometry(scaled(340, 60, 300, 26));
    Label3->setGeometry(scaled(30, 100, 740, 24));
    // Both grids share one rectangle. They differ by the EDlg or CDlg field bound in Form_Load,
    // which shows only EGrid.
    EGrid->setGeometry(scaled(30, 130, 740, 440));
    CGrid->setGeometry(scaled(30, 130, 740, 440));
    txtchinese->setGeometry(scaled(0, 0, 200, 16));
    Label1->setGeometry(scaled(30, 580, 360, 36));
    LbRCTip->setGeometry(scaled(560, 580, 210, 36));

    Shape1->setGeometry(scaled(25, 620, 750, 84));
    LbObjTip->setGeometry(scaled(35, 626, 120, 22));
    Frame2->setGeometry(scaled(35, 652, 600, 44));
    for (int i = 0; i < ExerModel::kRoleButtons; ++i)
        chkobj[i]->setGeometry(scaled(i * 100, 6, 95, 30).translated(0, 0));
    cmddialog->move(scaled(655, 662, 0, 0).topLeft());
    Label8->setGeometry(scaled(35, 630, 150, 24));
    Label5->setGeometry(scaled(190, 630, 22, 24));
    for (int i = 0; i < 10; ++i)
        SbOpn[i]->setGeometry(scaled(214 + 24 * i, 632, 22, 22));
    Label4->setGeometry(scaled(456, 630, 22, 24));
    lblRCNum->setGeometry(scaled(35, 666, 100, 26));
    txtNum->setGeometry(scaled(138, 666, 44, 26));
    updNum->setGeometry(scaled(182, 666, 18, 26));

    // Image buttons are placed by ScaleFactor, not DesignScale: each design value is multiplied by
    // 15 and ScaleFactor. CmdReadAll at x = 800 with ScaleFactor 1 goes to 12000.
    auto place = [this](ImageButton* button, int x, int y, int w, int h) {
        if (!button)
            return;
        const double k = m_program.vars.ScaleFactor;
        button->Move(x * 15 * k, y * 15 * k, w * 15 * k, h * 15 * k);
    };
    place(CmdReadAll, 800, 130, 81, 28);
    place(CmdRead, 900, 130, 81, 28);
    place(CmdFollow, 800, 172, 81, 28);
    place(CmdFollowOne, 900, 172, 81, 28);
    place(cmdrecord, 800, 214, 81, 28);
    place(cmdrecordone, 900, 214, 81, 28);
    place(QingJing[0], 800, 256, 81, 28);
    place(QingJing[1], 900, 256, 81, 28);
    place(CmdLang2[1], 800, 310, 81, 28);
    place(Cmdhelp, 800, 364, 81, 28);
    place(CmdSet, 900, 364, 81, 28);
    place(CmdReturn, 800, 406, 81, 28);
    place(CmdExit, 900, 406, 81, 28);
    place(SelLesson[0], 800, 40, 32, 32);
    place(SelLesson[1], 840, 40, 32, 32);
}

int frmExer::ToPixels(double twips) const {
    // This and ToTwips both use the horizontal factor of EGrid's converter.
    return EGrid->twips().toPixelsX(twips);
}

double frmExer::ToTwips(int pixels) const {
    return EGrid->twips().toTwipsX(pixels);
}

void frmExer::SetFace(ImageButton* button, const QString& pictureName) {
    if (button)
        button->SetPictureByName(pictureName);
}

void frmExer::SetEnabled(ImageButton* button, bool enabled) {
    if (button)
        button->SetEnabled(enabled);
}

// ---- procedures other windows call -------------------------------------

void frmExer::DoIniGridSetting() {
    m_grids->DoIniGridSetting();
}

bool frmExer::DoIniDlgObj(QString& AsDlgObj, std::int16_t AiObjNums) {
    return m_model->DoIniDlgObj(AsDlgObj, AiObjNums);
}

void frmExer::DoIniSetting(std::int16_t xy) {
    m_model->DoIniSetting(xy);
}

bool frmExer::SetcmdStop(std::int16_t ABeforeID, std::int16_t ACurID) {
    return m_modes->SetcmdStop(ABeforeID, ACurID);
}

bool frmExer::DoCreateXML() {
    return m_recognition->DoCreateXML();
}

void frmExer::DoIniEventInterest() {
    m_recognition->DoIniEventInterest();
}

void frmExer::LoadDefaultGrammar() {
    m_recognition->LoadDefaultGrammar();
}

// ---- load, activate, unload --------------------------------------------

void frmExer::Load() {
    // A second Load does nothing, so the lesson's rows are opened and the speech objects made only
    // once.
    if (m_loaded)
        return;
    m_loaded = true;
    PlaceOnDesign(*this, m_program.vars); // laid out for the designed screen
    Form_Load();
}

void frmExer::Form_Load() {
    GlobalVars& g = m_program.vars;
    MyDataEm& data = m_program.MyDataEm;
    data.OpenUnitRow(g.CurUnitID);
    m_model->OpenTodayRow();

    // Starting values for each opened lesson: Fenshu 1, which GradeFor maps to grade 1 (1 <= 3),
    // one retry, and read speed "2".
    Fenshu = 1;
    g.ReadSpeed = QStringLiteral("2");
    RETRYNUMS = 1;
    onoff = true;

    // ExerScoring writes the practice count to column 3 and the score to column 4, so cishu and
    // chengji keep these places in both grids.
    EGrid->SetDataSource(&data.rsSelUnitContent, {{QStringLiteral("DlgObj"), {}},
                                                  {QStringLiteral("EDlg"), {}},
                                                  {QStringLiteral("cishu"), {}},
                                                  {QStringLiteral("chengji"), {}}});
    CGrid->SetDataSource(&data.rsSelUnitContent, {{QStringLiteral("DlgObj"), {}},
                                                  {QStringLiteral("CDlg"), {}},
                                                  {QStringLiteral("cishu"), {}},
                                                  {QStringLiteral("chengji"), {}}});
    EGrid->SetRow(1);
    CGrid->SetRow(1);

    DoIniDlgObj(g.UnitDlgObj, g.UnitObjNums);
    // The result is not checked here; by DoCreateXML's contract a failure has already been told
    // and has ended the program.
    DoCreateXML();
    DoIniSetting(0);
    DoIniGridSetting();
    EGrid->setVisible(true);
    CGrid->setVisible(false);

    platform::ISpeechFactory& speech = *m_program.platform.speech;
    // Without either voice there is no sound output: the platform error is rethrown with the
    // sound-device text in front and leaves Load.
    try {
        priVoice = speech.CreateVoice();
        voice1 = speech.CreateVoice();
    } catch (const platform::PlatformError& e) {
        throw platform::PlatformError(kNoSoundDevice + e.message());
    }
    // Without a microphone the lesson still opens for listening; the modes
    // that listen to the learner do not start. Without a sound server there
    // is nothing to listen to either, and the lesson is not opened.
    try {
        priRC = speech.CreateRecoContext();
    } catch (const platform::PlatformError& e) {
        if (!HasSoundDevice(m_program.platform))
            throw platform::PlatformError(kNoSoundDevice + e.message());
        // priRC stays null; CanListen and the early return below rely on that.
        priRC.reset();
    }
    // Voice events are connected whether or not a recognition context exists, so the steps driven
    // by speech output still run without a microphone.
    connect(priVoice.get(), &platform::IVoice::StartStream, this,
            m_guard([this](qint32 number, const QVariant& position) {
                playback().priVoice_StartStream(number, position);
            }));
    connect(priVoice.get(), &platform::IVoice::EndStream, this,
            m_guard([this](qint32 number, const QVariant& position) {
                sequencer().priVoice_EndStream(number, position);
            }));
    connect(priVoice.get(), &platform::IVoice::StreamFailed, this,
            m_guard([this](qint32 number, const QString& why) {
                playback().priVoice_StreamFailed(number, why);
            }));

    LbRCTip->setText(ExerModel::ScoreText(g.UnitScore));
    // Without a context, no event interest is set and no grammar is loaded. The model is still set
    // up, and the learner is told at most once per run.
    if (!priRC) {
        m_model->InitAgentAndRecogniser();
        TellNoMicrophone();
        return;
    }
    connect(priRC.get(), &platform::IRecoContext::Recognition, this,
            m_guard([this](qint32 number, const QVariant& position, int type,
                           const platform::RecoResult& result) {
                recognition().priRC_Recognition(number, position, type, result);
            }));
    connect(priRC.get(), &platform::IRecoContext::FalseRecognition, this,
            m_guard([this](qint32 number, const QVariant& position,
                           const platform::RecoResult& result) {
                recognition().priRC_FalseRecognition(number, position, result);
            }));
    connect(priRC.get(), &platform::IRecoContext::SourceLost, this,
            m_guard([this] { recognition().priRC_SourceLost(); }));

    // Event interest and the grammar are set on priRC before InitAgentAndRecogniser runs.
    DoIniEventInterest();
    LoadDefaultGrammar();
    m_model->InitAgentAndRecogniser();
}

// Once in a run: later lessons open without the box.
void frmExer::TellNoMicrophone() {
    if (m_program.toldNoMicrophone)
        return;
    m_program.toldNoMicrophone = true;
    m_program.platform.messages->show({kNoMicrophone, QStringLiteral("提示"),
                                       platform::MsgButtons::Ok, platform::MsgIcon::Information},
                                      this);
}

bool frmExer::CanListen() {
    if (priRC)
        return true;
    // A false result leaves kNoMicrophone in the status label rather than opening a message box.
    Label1->setText(kNoMicrophone);
    return false;
}

void frmExer::Form_Activate() {
    platform::db::Recordset& units = m_program.MyDataEm.rsSelUnit;
    // DlgObjE is read only when the unit recordset is open and on a row; otherwise Label3 is
    // emptied.
    const bool onRow =
        units.State() == platform::db::ObjectState::Open && !units.IsBOF() && !units.IsEOF();
    Label3->setText(onRow ? units.Field(QStringLiteral("DlgObjE")).toString() : QString());
    // Background music is closed while this window is active and reopened by Form_Unload.
    CloseBackgroundMusic(m_program);
}

void frmExer::Form_Unload() {
    // The running mode is stopped first, while voices and recogniser still exist. RecoGrammar is
    // cleared before m_grammar is released, so no pointer to the freed grammar stays in the
    // program's variables.
    SetcmdStop(CurMode, 0);
    m_program.vars.RecoGrammar = nullptr;
    m_grammar.reset();
    priVoice.reset();
    priRC.reset();
    voice1.reset();
    OpenBackgroundMusic(m_program);
}

void frmExer::Unload() {
    // Form_Unload runs at most once and only after Load. The form registry drops its frmExer only
    // when that entry is this window; another window's entry is left.
    if (m_loaded && !m_unloaded) {
        m_unloaded = true;
        Form_Unload();
    }
    if (m_program.forms.isLoaded<frmExer>() && &m_program.forms.get<frmExer>() == this)
        m_program.forms.unload<frmExer>();
}

void frmExer::Form_Resize() {
    // The dialogue button's size is set again on each resize. Grid settings are recomputed only
    // once Load has bound the data.
    cmddialog->SetWidth(1050);
    cmddialog->SetHeight(360);
    m_grids->ScaleFonts();
    if (m_loaded)
        DoIniGridSetting();
}

void frmExer::Timer1_Timer() {
    Timer1->stop();
}

// ---- Qt events -----------------------------------------------------------

void frmExer::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Form_Activate runs only when a loaded, not yet unloaded window becomes active; losing
    // activation does nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded && !m_unloaded)
        m_guard.run([this] { Form_Activate(); });
}

void frmExer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_guard.run([this] { Form_Resize(); });
}

// The window's close box returns to the unit menu as the return button does.
void frmExer::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open; CmdReturn_Click decides whether it goes.
    event->ignore();
    m_guard.run([this] { m_buttons->CmdReturn_Click(); });
}

void frmExer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A dark blue band down to 16% of the height, with a hard edge at 17%. At 768 design pixels
    // that is about 123, behind the white unit labels placed between y 14 and 86.
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x1d, 0x4f, 0x91));
    sky.setColorAt(0.16, QColor(0x3f, 0x86, 0xc9));
    sky.setColorAt(0.17, QColor(0xdd, 0xee, 0xf9));
    sky.setColorAt(1, QColor(0xc6, 0xdf, 0xf4));
    p.fillRect(rect(), sky);
}
