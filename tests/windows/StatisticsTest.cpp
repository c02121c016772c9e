/*
 * Checks the statistics window FrmBox and its ProgressChart against logs written by writeLog. Each
 * log entry is a date, the points earned that day and the attempts made. The overall index is the
 * total of all points divided by the total of all attempts, shown through IndexText. loadedBox
 * loads the window the way the log button does, by reopening rsSelCom first, so each test sees the
 * log it just wrote. Further tests cover the grid's order and headers, the chart's ordering and
 * its day limit, reopening after new totals, and font scaling when the window is resized.
 */
#include "WindowsFixture.h"
#include "db/Recordset.h"
#include "widgets/DataGrid.h"
#include "windows/FrmBox.h"
#include "windows/PracticeDays.h"
#include "windows/ProgressChart.h"
#include "windows/frmUnit.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>

namespace {

using Log = std::vector<std::tuple<QString, int, int>>;

class StatisticsTest : public WindowsFixture {
protected:
    // Both forms are unloaded before the base fixture tears down, so no window outlives the test.
    void TearDown() override {
        program.forms.unload<FrmBox>();
        program.forms.unload<frmUnit>();
        WindowsFixture::TearDown();
    }
    // The window as the log button loads it: rsSelCom reopened first.
    FrmBox& loadedBox() {
        program.forms.unload<FrmBox>();
        // Closing and reopening the recordset makes it read the log as writeLog left it, not a
        // stale copy.
        program.MyDataEm.rsSelCom.Close();
        program.MyDataEm.SelCom.OpenRecordset();
        FrmBox& box = program.forms.get<FrmBox>();
        box.Form_Load();
        return box;
    }
    QString cell(FrmBox& box, int row, int column) {
        return box.BoxData->model()->index(row, column).data().toString();
    }
};

TEST(IndexTextTest, KeepsTwoDecimalsAndNeverRoundsUp) {
    // IndexText cuts off after two decimals and never rounds up: 7/3 = 2.333 gives "2.33", 0.999
    // gives "0.99", 0.009 gives "00", and a ratio of exactly zero also gives "00".
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.5"}, {7.0 / 3, "2.33"}, {3, "3"},          {17.0 / 30, "0.56"},
        {0, "00"},    {0.57, "0.57"},    {0.05, "0.05"},    {0.009, "00"},
        {1, "1"},     {0.999, "0.99"},   {10.999, "10.99"}, {2.675, "2.67"},
    };
    for (const auto& [ratio, shown] : cases)
        EXPECT_EQ(IndexText(ratio), QString(shown)) << ratio;
}

// The overall index over the real log: all days summed, then divided.
TEST_F(StatisticsTest, OverallIndexOfTheLog) {
    // Days are summed before dividing: 45 / 30 = 1.5 for the first case, and (60 + 0 + 0) / (5 + 5
    // + 10) = 3 for the third. Zero points give "00", but an empty log gives "0".
    const std::pair<Log, const char*> cases[] = {
        {{{"2026-12-07", 20, 10}, {"2026-12-08", 25, 20}}, "1.5"},
        {{{"2026-12-08", 7, 3}}, "2.33"},
        {{{"2026-12-06", 60, 5}, {"2026-12-07", 0, 5}, {"2026-12-08", 0, 10}}, "3"},
        {{{"2026-12-08", 17, 30}}, "0.56"},
        {{{"2026-12-07", 0, 4}, {"2026-12-08", 0, 8}}, "00"},
        {{{"2026-12-08", 0, 0}}, "00"},
        {{}, "0"},
    };
    for (const auto& [log, shown] : cases) {
        writeLog(log);
        FrmBox& box = loadedBox();
        EXPECT_EQ(box.zhishu->text(), QString(shown)) << shown;
        EXPECT_EQ(box.BoxData->model()->rowCount(), int(log.size())) << shown;
    }
}

TEST_F(StatisticsTest, GridListsTheDaysNewestFirst) {
    writeLog({{"2026-12-06", 10, 5}, {"2026-12-08", 30, 10}, {"2026-12-07", 0, 4}});
    FrmBox& box = loadedBox();
    EXPECT_EQ(box.windowTitle(), "统计窗口");
    QAbstractItemModel* m = box.BoxData->model();
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "日期");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "能力指数");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "勤奋指数");
    const char* rows[][3] = {
        {"2026-12-08", "30", "10"}, {"2026-12-07", "0", "4"}, {"2026-12-06", "10", "5"}};
    ASSERT_EQ(m->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(cell(box, r, c), QString(rows[r][c])) << r << "," << c;
    // The record cursor is expected on the first record, which matches grid row 0, the newest day.
    EXPECT_EQ(program.MyDataEm.rsSelCom.AbsolutePosition(), 1);
    EXPECT_EQ(box.BoxData->currentIndex().row(), 0) << "the newest day is selected";
    EXPECT_TRUE(box.BoxData->font().families().contains("宋体"));
    EXPECT_TRUE(box.zhishu->font().families().contains("宋体"));
}

// The log button reopens the log each time: totals earned in between show.
TEST_F(StatisticsTest, LogReopenedShowsNewTotals) {
    frmUnit& menu = program.forms.get<frmUnit>();
    QString index;
    QString points;
    const auto readAndClose = [&] {
        FrmBox& box = program.forms.get<FrmBox>();
        EXPECT_TRUE(box.isVisible());
        EXPECT_TRUE(box.isModal());
        index = box.zhishu->text();
        points = cell(box, 0, 1);
        box.close();
    };
    // whileModal runs ShowLog, then reads and closes the window while it is still modal. The
    // starting log gives 5 points over 2 attempts, which is 2.5.
    whileModal([&] { menu.ShowLog(); }, readAndClose);
    EXPECT_EQ(index, "2.5"); // 5 points over 2 attempts
    EXPECT_EQ(points, "5");
    EXPECT_FALSE(program.forms.isLoaded<FrmBox>()) << "closing unloads it";

    // A practice on that day adds 40 points over 8 attempts, as scoring does.
    ::MyDataEm& data = program.MyDataEm;
    // The totals written are cumulative, 5 + 40 = 45 points and 2 + 8 = 10 attempts, so the
    // reopened log should show 45 / 10 = 4.5.
    data.Reopen(data.SelRe, "Date1", "2026-12-08");
    data.rsSelRe.SetField("NowChengji", 45);
    data.rsSelRe.SetField("NowCishu", 10);
    data.rsSelRe.Update();

    whileModal([&] { menu.ShowLog(); }, readAndClose);
    EXPECT_EQ(index, "4.5");
    EXPECT_EQ(points, "45");
}

TEST_F(StatisticsTest, ChartShowsTheDaysOldestToNewest) {
    writeLog({{"2026-12-08", 30, 10}, {"2026-12-06", 10, 5}, {"2026-12-07", 0, 4}});
    ProgressChart& chart = *loadedBox().ProgressChart1;
    // Only month and day are shown when all entries fall in one year.
    EXPECT_EQ(chart.dayAxis()->categories(), QStringList({"12-06", "12-07", "12-08"}));
    const double points[] = {10, 0, 30};
    const double attempts[] = {5, 4, 10};
    // Each average is that day's points over its attempts: 10/5 = 2, 0/4 = 0, 30/10 = 3. The
    // line's x is the bar's index.
    const double average[] = {2, 0, 3};
    ASSERT_EQ(chart.pointsBars()->count(), 3);
    ASSERT_EQ(chart.attemptsBars()->count(), 3);
    ASSERT_EQ(chart.averageLine()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chart.pointsBars()->at(i), points[i]) << i;
        EXPECT_EQ(chart.attemptsBars()->at(i), attempts[i]) << i;
        EXPECT_EQ(chart.averageLine()->at(i), QPointF(i, average[i])) << i;
    }
    // Every bar and point fits on its scale.
    EXPECT_GE(chart.countAxis()->max(), 30);
    EXPECT_EQ(chart.countAxis()->min(), 0);
    EXPECT_GE(chart.averageAxis()->max(), 3);
    EXPECT_EQ(chart.averageAxis()->min(), 0);
}

TEST_F(StatisticsTest, EmptyLogShowsAnEmptyChartWithItsAxes) {
    writeLog({});
    FrmBox& box = loadedBox();
    ProgressChart& chart = *box.ProgressChart1;
    EXPECT_EQ(box.zhishu->text(), "0");
    EXPECT_EQ(chart.pointsBars()->count(), 0);
    EXPECT_EQ(chart.attemptsBars()->count(), 0);
    EXPECT_EQ(chart.averageLine()->count(), 0);
    EXPECT_TRUE(chart.dayAxis()->categories().isEmpty());
    // The three axes are the day axis, the count axis and the average axis, all kept visible with
    // a non-empty range even without data.
    EXPECT_EQ(chart.chart()->axes().size(), 3);
    for (QAbstractAxis* axis : chart.chart()->axes())
        EXPECT_TRUE(axis->isVisible());
    EXPECT_GT(chart.countAxis()->max(), chart.countAxis()->min());
    EXPECT_GT(chart.averageAxis()->max(), chart.averageAxis()->min());
}

TEST_F(StatisticsTest, ChartKeepsTheLatestDaysReadable) {
    Log log;
    QDate day(2026, 10, 1);
    // Forty days starting on 1 October end on 9 November, with points 0 to 39. The chart must keep
    // only the last MaxDays of them, ending on day 39.
    for (int i = 0; i < 40; ++i)
        log.emplace_back(day.addDays(i).toString(Qt::ISODate), i, 1);
    writeLog(log);
    ProgressChart& chart = *loadedBox().ProgressChart1;
    ASSERT_EQ(chart.pointsBars()->count(), ProgressChart::MaxDays);
    EXPECT_EQ(chart.dayAxis()->categories().last(), "11-09"); // the newest day
    EXPECT_EQ(chart.pointsBars()->at(ProgressChart::MaxDays - 1), 39);
    EXPECT_TRUE(chart.chart()->title().contains("30"));

    // The same date of two years needs the year to tell them apart.
    writeLog({{"2025-12-08", 1, 1}, {"2026-12-08", 2, 1}});
    EXPECT_EQ(loadedBox().ProgressChart1->dayAxis()->categories(),
              QStringList({"2025-12-08", "2026-12-08"}));
}

// Qt resizes a window many times: the fonts follow the screen's density
// from their designed size and never grow or shrink further.
TEST_F(StatisticsTest, ResizeScalesFontsByDensityWithoutCompounding) {
    struct Case {
        double designScale;
        double scaleFactor;
        double points;
    } cases[] = {{1.0, 1.0, 10.5}, {1.0, 0.8, 8.4}, {1.25, 1.25, 10.5}, {1.25, 1.0, 8.4}};
    for (const Case& c : cases) {
        program.vars.DesignScale = c.designScale;
        program.vars.ScaleFactor = c.scaleFactor;
        FrmBox& box = loadedBox();
        // Resizing three times must give the same size each time, so the scaling starts from the
        // designed size and is not applied to an already scaled font.
        for (int i = 0; i < 3; ++i) {
            box.Form_Resize();
            EXPECT_DOUBLE_EQ(box.BoxData->font().pointSizeF(), c.points) << c.scaleFactor;
            EXPECT_DOUBLE_EQ(box.BoxData->horizontalHeader()->font().pointSizeF(), c.points);
        }
    }
}

} // namespace
