/*
 * Checks how the exercise window lays out its English and Chinese sentence grids and how they
 * answer the mouse. Each test loads a lesson through the fixture, then reads column widths, row
 * heights and headers back from both grids. The two grids are expected to match, so switching
 * language leaves the columns in place. The static sizing helpers of ExerGrids are checked against
 * fixed numbers. The pop-up shown on a right-button press is checked for its placement and, by
 * rendering it to an image, for whether its last line of text is fully drawn.
 */
#include "ExerFixture.h"
#include "exercise/ExerGrids.h"
#include "exercise/ExerModes.h"
#include "exercise/ExerPlayback.h"
#include "exercise/frmExer.h"
#include "widgets/FlexGrid.h"
#include "widgets/PopupButton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>

namespace {

using GridsTest = ExerFixture;

// Whether a text fits a column of the grid as shown, in the given font.
bool Fits(const platform::FlexGrid& grid, int col, const QFont& font, const QString& text) {
    // Strict less-than, so a text exactly as wide as the column does not count as fitting; the
    // width is measured in the font passed in, not in the grid's own font.
    return QFontMetrics(font).horizontalAdvance(text) < grid.columnWidth(col);
}

TEST_F(GridsTest, LayoutAtScaleFactorOneAndOneAndAQuarter) {
    // At 1.25 each designed value is the 1.0 one times 1.25, for example role width 450 × 1.25 =
    // 562.5, number width 700 × 1.25 = 875 and allowance 350 × 1.25 = 437.5; the row height 850 ×
    // 1.25 = 1062.5 is expected as the whole 1062.
    struct Case {
        double scale;
        double designScale;
        const char* lesson;
        int rowHeight;
        int minHeight;
        double roleWidth; // the designed widths, the least the columns get
        double numberWidth;
        double allowance; // grid width minus the four columns
    };
    // A zero role width marks lesson 030101, whose grid is expected to have no role column at all.
    const Case cases[] = {
        {1.0, 1.0, "010101", 850, 670, 450, 700, 350},
        {1.0, 1.0, "030101", 850, 670, 0, 700, 350},
        {1.25, 1.25, "010102", 1062, 838, 562.5, 875, 437.5},
        {1.25, 1.25, "030101", 1062, 838, 0, 875, 437.5},
    };
    const char* headers[] = {"称呼", "对话内容", "勤奋指数", "能力指数"};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.scale).arg(c.lesson).toStdString());
        // Both factors are set before LoadLesson, so the window is loaded with them.
        program->vars.ScaleFactor = c.scale;
        program->vars.DesignScale = c.designScale;
        frmExer& w = LoadLesson(c.lesson);
        EXPECT_EQ(w.heightwidth, c.rowHeight);
        // Each check runs for both grids, since their layouts must agree.
        for (platform::FlexGrid* grid : {w.EGrid, w.CGrid}) {
            EXPECT_EQ(grid->RowHeightMin(), c.minHeight);
            for (int r = 1; r < grid->Rows(); ++r)
                EXPECT_EQ(grid->RowHeight(r), c.rowHeight) << r;
            // Column 0 is kept at zero width.
            EXPECT_EQ(grid->ColWidth(0), 0);
            if (c.roleWidth == 0) {
                EXPECT_EQ(grid->ColWidth(1), 0) << "no roles, no role column";
            } else {
                EXPECT_GE(grid->ColWidth(1), c.roleWidth);
            }
            EXPECT_GE(grid->ColWidth(3), c.numberWidth);
            EXPECT_EQ(grid->ColWidth(4), grid->ColWidth(3));
            // Both grids alike, so the columns stay put when the language changes.
            EXPECT_EQ(grid->ColWidth(1), w.EGrid->ColWidth(1));
            EXPECT_EQ(grid->ColWidth(3), w.EGrid->ColWidth(3));
            // The sentences take the rest.
            EXPECT_NEAR(grid->ColWidth(2),
                        grid->Width() - grid->ColWidth(1) - grid->ColWidth(3) - grid->ColWidth(4) -
                            c.allowance,
                        0.5);
            // Row 0 holds the four headers in columns 1 to 4; a header is checked for fit only
            // when its column has width, so a zero-width role column is skipped.
            for (int col = 1; col <= 4; ++col) {
                const QString header = QString::fromUtf8(headers[col - 1]);
                EXPECT_EQ(grid->TextMatrix(0, col), header);
                EXPECT_EQ(grid->ColAlignment(col), 4);
                if (grid->ColWidth(col) > 0) {
                    EXPECT_TRUE(Fits(*grid, col, grid->FontFixed(), header)) << col;
                }
            }
            // The loop condition skips every row when the lesson has no roles, so role names are
            // only measured against a column that is shown.
            for (int r = 1; r < grid->Rows() && c.roleWidth > 0; ++r) {
                EXPECT_TRUE(Fits(*grid, 1, grid->Font(), grid->TextMatrix(r, 1)))
                    << "role name of row " << r;
            }
            EXPECT_EQ(grid->ColWordWrapOption(1), 1) << "a long role name wraps";
            EXPECT_EQ(grid->ColWordWrapOption(2), 1) << "long sentences wrap";
            EXPECT_TRUE(grid->MergeCol(1));
            EXPECT_EQ(grid->MergeCells(), 3);
        }
        // Unloading and running pending events closes this case's window before the next case
        // loads the lesson at another scale.
        w.Unload();
        QApplication::processEvents();
    }
}

TEST_F(GridsTest, AVeryLongRoleNameWrapsInsteadOfNarrowingTheSentences) {
    frmExer& w = LoadLesson("010101");
    // The role column's width before the long name, kept to show that it grows.
    const double wideOne = w.EGrid->ColWidth(1);
    w.EGrid->SetTextMatrix(1, 1, "The manager of the hotel's front desk on the night shift");
    // DoIniGridSetting works the column widths out again from the current cell texts.
    w.DoIniGridSetting();
    EXPECT_GT(w.EGrid->ColWidth(1), wideOne);
    // 1800 is the cap: the role column widens up to it and a longer name wraps instead, so the
    // sentences still get more than half the grid width; the Chinese grid takes the English one's
    // width.
    EXPECT_EQ(w.EGrid->ColWidth(1), 1800) << "no wider: longer names wrap";
    EXPECT_EQ(w.CGrid->ColWidth(1), 1800);
    EXPECT_GT(w.EGrid->ColWidth(2), w.EGrid->Width() / 2);
}

TEST_F(GridsTest, TallRowsForTheUnitsWithLongSentences) {
    // Units with long sentences get rows of 1200 at scale 1 and the others 850; at scale 1.25 the
    // tall row becomes 1200 × 1.25 = 1500.
    for (const char* id : {"040101", "040301", "040502", "140101", "120105"})
        EXPECT_EQ(ExerGrids::RowHeightFor(id, 1.0), 1200) << id;
    for (const char* id : {"010101", "040201", "120201", "010401"})
        EXPECT_EQ(ExerGrids::RowHeightFor(id, 1.0), 850) << id;
    EXPECT_EQ(ExerGrids::RowHeightFor("040101", 1.25), 1500);
}

TEST_F(GridsTest, PopupHeights) {
    // Every expected height is a whole number of 260-unit steps times the scale: 780 = 3 × 260,
    // 1040 = 4 × 260, 260 = 1 × 260 and 650 = 2 × 260 × 1.25.
    EXPECT_EQ(ExerGrids::PopupHeight(30, true, 1.0), 780);
    EXPECT_EQ(ExerGrids::PopupHeight(50, false, 1.0), 1040);
    EXPECT_EQ(ExerGrids::PopupHeight(11, true, 1.0), 260);
    EXPECT_EQ(ExerGrids::PopupHeight(0, false, 1.25), 650);
}

TEST_F(GridsTest, RightButtonShowsTheOtherLanguageUntilReleased) {
    frmExer& w = LoadLesson("010101");
    // At scale 1 heightwidth is 850, so rowY = 600 + 850 × 1.5 = 1875.
    const double rowY = 600 + w.heightwidth * 1.5; // over the second row
    // The arguments are button, shift, x and y; button 2 is the right button, and a press on the
    // English grid shows the Chinese text of that row.
    w.grids().EGrid_MouseDown(2, 0, 300, rowY);
    EXPECT_TRUE(w.txtchinese->isVisible());
    EXPECT_EQ(w.txtchinese->text(), "嗨。");
    // 260 / 15 is 17 in integer division, the least height accepted.
    EXPECT_GE(w.txtchinese->height(), 260 / 15); // as tall as its font needs
    // The pop-up sits right of and below the press point, offset in the grid's units and then
    // converted with ToPixels.
    EXPECT_EQ(w.txtchinese->x(), w.ToPixels(w.EGrid->Left() + 300 + 166));
    EXPECT_EQ(w.txtchinese->y(), w.ToPixels(w.EGrid->Top() + rowY + 20));
    // The dialogue button is put into style 4 before the release, to show that the release sets it
    // back to 0.
    w.cmddialog->SetStyle(4);
    w.grids().EGrid_MouseUp(2, 0, 300, rowY);
    EXPECT_FALSE(w.txtchinese->isVisible());
    EXPECT_TRUE(w.txtchinese->text().isEmpty());
    // After release the pop-up is hidden, emptied and set back to 200 × 16.
    EXPECT_EQ(w.txtchinese->width(), 200);
    EXPECT_EQ(w.txtchinese->height(), 16);
    EXPECT_EQ(w.cmddialog->Style(), 0);

    // The Chinese grid shows the English text instead; that text needs at least two lines, 2 × 260
    // / 15 + 1 = 35.
    w.grids().CGrid_MouseDown(2, 0, 300, rowY);
    EXPECT_EQ(w.txtchinese->text(), "Hi there.");
    EXPECT_GE(w.txtchinese->height(), 2 * 260 / 15 + 1); // as tall as its font needs
    w.grids().CGrid_MouseUp(2, 0, 300, rowY);

    // Over the header, and below the last sentence: nothing shows.
    w.grids().EGrid_MouseDown(2, 0, 300, 500);
    // A press at y 500 is over the header, and one at 600 + 9 rows is past the last sentence;
    // neither shows the pop-up.
    EXPECT_FALSE(w.txtchinese->isVisible());
    w.grids().EGrid_MouseDown(2, 0, 300, 600 + w.heightwidth * 9);
    EXPECT_FALSE(w.txtchinese->isVisible());
    // Button 1, the left button, shows nothing even over a sentence row.
    w.grids().EGrid_MouseDown(1, 0, 300, rowY);
    EXPECT_FALSE(w.txtchinese->isVisible()) << "only the right button";
    EXPECT_TRUE(fake.programEnd.runtimeErrors.isEmpty());
}

TEST_F(GridsTest, CellColourLeavesBothGridsOnTheCell) {
    frmExer& w = LoadLesson("010101");
    // The first argument is the column and the second the row: both grids end with row 3, column 2
    // current and that cell coloured.
    w.grids().SetCellColor(2, 3, SayColour);
    for (platform::FlexGrid* grid : {w.EGrid, w.CGrid}) {
        EXPECT_EQ(grid->Row(), 3);
        EXPECT_EQ(grid->Col(), 2);
        EXPECT_EQ(grid->CellBackColor(), SayColour);
    }
    // A selection change clears any tooltip left on the English grid.
    w.EGrid->SetToolTipText("tip");
    w.grids().EGrid_SelChange();
    EXPECT_TRUE(w.EGrid->ToolTipText().isEmpty());
}

TEST_F(GridsTest, DoubleClickReadsTheSentenceOrStopsTheReading) {
    frmExer& w = LoadLesson("010101");
    // Switches to the Chinese grid first, so the double-click lands on the grid being shown.
    w.modes().CmdLang2_Click(1);
    w.CGrid->SetRow(3);
    // A double-click on row 3 starts mode 2 and queues one recording; a second double-click while
    // it runs stops it and returns to mode 0.
    w.grids().CGrid_DblClick();
    EXPECT_EQ(w.CurMode, 2);
    ASSERT_EQ(voice().spoken.size(), 1);
    EXPECT_TRUE(voice().spoken[0].endsWith("010101000032.wav"));
    w.grids().CGrid_DblClick();
    EXPECT_EQ(w.CurMode, 0);
}

} // namespace

namespace {

// The lowest row of the pop-up's picture, inside its border and padding, on
// which any text is drawn; -1 for none.
int LowestInkRow(const QImage& image, const QRect& inside) {
    // The pop-up's background colour; its qGray is (255·11 + 255·16 + 225·5) / 32 = 250, so ink is
    // any pixel below 190.
    const QColor paper(0xff, 0xff, 0xe1);
    // Scanning from the bottom row upward returns the first row holding ink, which is the lowest
    // one.
    for (int y = inside.bottom(); y >= inside.top(); --y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < qGray(paper.rgb()) - 60)
                return y;
    return -1;
}

// A picture of the Chinese pop-up shows every line whole: below the last line
// drawn there is still paper, for a one-line pop-up as for a long one, in the
// English grid as in the Chinese one.
TEST_F(GridsTest, PopupShowsEveryLineWhole) {
    frmExer& w = LoadLesson("010101");
    const QString longChinese =
        QStringLiteral("今天天气很好，我们一起去公园散步吧，然后去图书馆看书，晚上回家做饭。");
    const QString longEnglish = QStringLiteral(
        "Shall we take a walk in the park, then read at the library and cook at home tonight?");
    // Each case presses over row 2 of one grid, and the pop-up shows row 2 of the other grid,
    // which is why the text is written into the other grid.
    const struct Case {
        const char* what;
        bool fromEnglish; // right button on the English grid: the Chinese text
        QString text;     // set into row 2 of the other grid, empty to keep it
    } cases[] = {
        {"one Chinese line", true, {}},
        {"several Chinese lines", true, longChinese},
        {"several English lines", false, longEnglish},
    };
    const double rowY = 600 + w.heightwidth * 1.5; // over the second row
    for (const Case& c : cases) {
        platform::FlexGrid* other = c.fromEnglish ? w.CGrid : w.EGrid;
        // An empty text keeps the row's own sentence, which gives the one-line case.
        if (!c.text.isEmpty())
            other->SetTextMatrix(2, 2, c.text);
        if (c.fromEnglish)
            w.grids().EGrid_MouseDown(2, 0, 300, rowY);
        else
            w.grids().CGrid_MouseDown(2, 0, 300, rowY);
        QLabel* popup = w.txtchinese;
        ASSERT_TRUE(popup->isVisible()) << c.what;
        // The pop-up as painted, border and padding included; contentsRect marks the part inside
        // them where text can be.
        const QImage picture = popup->grab().toImage();
        const QRect inside = popup->contentsRect();
        const int ink = LowestInkRow(picture, inside);
        ASSERT_GE(ink, 0) << c.what << ": nothing drawn";
        // The same text drawn without any edge to cut it: the pop-up must show
        // as many rows of ink below its top.
        QImage whole(inside.width(), 2000, QImage::Format_RGB32);
        // The reference is drawn into a 2000-pixel-tall image of the same width and font,
        // word-wrapped the same way, where nothing cuts it off, so its lowest ink row shows how
        // deep the whole text reaches.
        whole.fill(QColor(0xff, 0xff, 0xe1));
        {
            QPainter p(&whole);
            p.setFont(popup->font());
            p.setPen(Qt::black);
            p.drawText(whole.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       popup->text());
        }
        const int wholeInk = LowestInkRow(whole, whole.rect());
        // The pop-up's ink, measured from its content top, must reach at least as deep as the
        // reference, less one pixel of slack.
        EXPECT_GE(ink - inside.top(), wholeInk - 1)
            << c.what << ": the last line is cut; pop-up " << popup->height() << " px, ink to "
            << ink - inside.top() << " of " << wholeInk;
        // Releasing on the same grid hides the pop-up before the next case.
        if (c.fromEnglish)
            w.grids().EGrid_MouseUp(2, 0, 300, rowY);
        else
            w.grids().CGrid_MouseUp(2, 0, 300, rowY);
    }
}

} // namespace
