/*
 * Shows the practice statistics dialog, with a grid bound to the program's selected-records
 * recordset, an overall index label and a progress chart. The constructor builds and places
 * everything at the design scale. Show runs Form_Load once, which reads the practice days, fills
 * the index and the chart and rewinds the recordset, and then runs the dialog modally. Finishing
 * the dialog through done removes it from the program's forms. Each resize sets only the grid's
 * fonts again.
 */
#include "windows/FrmBox.h"

#include "core/Program.h"
#include "core/ScaleFactor.h"
#include "db/Recordset.h"
#include "process/IProgramEnd.h"
#include "widgets/DataGrid.h"
#include "windows/PracticeDays.h"
#include "windows/ProgressChart.h"
#include "windows/SongTi.h"

#include <QHeaderView>
#include <QLabel>
#include <cmath>

namespace {

// Designed sizes (pixels of a 1024-wide screen, points at 15 twips per pixel).
constexpr double kGridFontPoints = 10.5;
// Widths of the date, ability and diligence columns in designed pixels, multiplied by the layout
// scale in the constructor; their sum of 268 fits inside the 292-wide grid, and at scale 1.5 the
// first column becomes 156 pixels.
constexpr int kColumnWidths[] = {104, 82, 82};

} // namespace

FrmBox::FrmBox(Program& program)
    : BoxData(new platform::DataGrid(this)), zhishu(new QLabel(this)), Label1(new QLabel(this)),
      ProgressChart1(new ProgressChart(this)), m_program(program),
      m_guard(program.platform.programEnd) {
    setWindowTitle(QStringLiteral("统计窗口"));
    setObjectName(QStringLiteral("FrmBox"));
    BoxData->setObjectName(QStringLiteral("BoxData"));
    BoxData->setFont(SongTi(kGridFontPoints));
    BoxData->horizontalHeader()->setFont(SongTi(kGridFontPoints));
    BoxData->verticalHeader()->hide();
    // Grid errors are not shown in the grid; they go to the run-time error report of the program
    // end, inside the window's handler guard.
    connect(BoxData, &platform::DataGrid::Error, this, m_guard([this](const QString& what) {
                m_program.platform.programEnd->reportRuntimeError(what);
            }));
    BoxData->setDataSource(&m_program.MyDataEm.rsSelCom,
                           {{QStringLiteral("NowData"), QStringLiteral("日期")},
                            {QStringLiteral("NowChengji"), QStringLiteral("能力指数")},
                            {QStringLiteral("NowCishu"), QStringLiteral("勤奋指数")}});

    Label1->setText(QStringLiteral("综合指数："));
    Label1->setFont(SongTi(12));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    zhishu->setObjectName(QStringLiteral("zhishu"));
    zhishu->setText(QStringLiteral("10.00"));
    zhishu->setFont(SongTi(22));
    zhishu->setStyleSheet(QStringLiteral("color: #b01818; font-weight: bold;"));
    zhishu->setToolTip(QStringLiteral("所有日子里平均每次练习的得分"));

    // The scale is read once here, so every rectangle below and the column widths use the same
    // factor.
    m_layoutScale = m_program.vars.DesignScale;
    setFixedSize(scaled(0, 0, 800, 520).size());
    BoxData->setGeometry(scaled(14, 14, 292, 424));
    Label1->setGeometry(scaled(14, 452, 130, 48));
    zhishu->setGeometry(scaled(146, 452, 160, 48));
    ProgressChart1->setGeometry(scaled(318, 8, 474, 504));
    for (int i = 0; i < 3; ++i)
        BoxData->SetColumnWidth(i, kColumnWidths[i] * m_layoutScale);
    setStyleSheet(QStringLiteral("FrmBox { background: #eef5fb; }"));
}

QRect FrmBox::scaled(int x, int y, int w, int h) const {
    return ScaledRect(m_layoutScale, x, y, w, h);
}

// Only the first call loads, so showing again does not reread the recordset; exec blocks until the
// dialog finishes.
void FrmBox::Show() {
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
    exec();
}

void FrmBox::Form_Load() {
    platform::db::Recordset& rs = m_program.MyDataEm.rsSelCom;
    const std::vector<PracticeDay> days = ReadPracticeDays(rs);
    zhishu->setText(OverallIndexText(days));
    ProgressChart1->setDays(days);
    // Reading went past the last day; the grid shows the newest day selected.
    if (!days.empty())
        rs.MoveFirst();
}

void FrmBox::Form_Resize() {
    // Scaled from the designed size, not from the current one: Qt resizes a
    // window many times, and each time must give the same fonts.
    const GlobalVars& g = m_program.vars;
    // The screen's density in twips, without the design's scale.
    const double density = g.DesignScale > 0 ? g.ScaleFactor / g.DesignScale : 1.0;
    // With ScaleFactor 1.2 and DesignScale 1.2 the density is 1 and the grid keeps 10.5 points; a
    // zero DesignScale falls back to density 1.
    const double points = kGridFontPoints * density;
    // A zero or negative ScaleFactor gives no usable size, and the fonts stay as they are.
    if (points <= 0)
        return;
    BoxData->setFont(SongTi(points));
    BoxData->horizontalHeader()->setFont(SongTi(points));
}

// Every way of finishing the dialog passes here, so the program's forms drop this window after the
// base class has closed it.
void FrmBox::done(int result) {
    QDialog::done(result);
    m_program.forms.unload<FrmBox>();
}

void FrmBox::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    m_guard.run([this] { Form_Resize(); });
}
