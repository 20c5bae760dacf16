/*
 * Checks the report table from column setup to painted pixels, along with the stacked bar that
 * shows how much debt is left. Column order and widths pass through a fake host's metadata, which
 * tests fill beforehand or inspect afterwards. Row data goes into a model that shows chosen rows
 * of a longer run, and bars and text colours are first checked as plain calculations. The last
 * test joins these parts by drawing a paid-off row and measuring its contrast.
 */
#include "document/FakePaneHost.h"

#include "finance/plans/DebtSnapshot.h"
#include "finance/plans/ReportRow.h"
#include "foundation/colors/ColorAdditions.h"
#include "platform/CurrencyFormatter.h"
#include "widgets/ReportColumns.h"
#include "widgets/ReportRowDelegate.h"
#include "widgets/ReportRowModel.h"
#include "widgets/ReportView.h"
#include "widgets/StackedBarchartView.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

// Columns a to d titled A to D, with only d hidden by default. That one hidden column is what
// tells "all" from "the defaults" in the tests below.
QList<ReportColumn> fourColumns()
{
    QVariantList list;
    for (const char *id : {"a", "b", "c", "d"})
        list.append(QVariantMap{{QStringLiteral("identifier"), QString::fromLatin1(id)},
                                {QStringLiteral("title"), QString::fromLatin1(id).toUpper()},
                                {QStringLiteral("visible"), QString::fromLatin1(id) != u"d"}});
    return ReportColumns::fromPropertyList(list);
}

// Identifiers in the order the table reports its columns, so a comparison checks both which ones
// show and their order.
QStringList shownIds(const ReportView &table)
{
    QStringList ids;
    for (const ReportColumn &column : table.currentColumns())
        ids.append(column.identifier);
    return ids;
}

struct ReportTable : ::testing::Test
{
    ReportTable() : table(host) { table.resize(400, 200); }
    // Must stay above the table: members are built in declaration order and destroyed in reverse,
    // so the host exists before the table receives it and outlives it.
    FakePaneHost host;
    ReportView table;
};

} // namespace

TEST_F(ReportTable, ColumnsFollowTheStoredOrderWithTheUnnamedOnesAroundTheFirst)
{
    // With "c", "a" stored, the unnamed b is still shown and leads, giving b, c, a. The stored "x"
    // matches no column and shows nothing, yet b keeps its place at the end. Column d stays out of
    // all three results because it is hidden and unnamed.
    struct Case
    {
        QStringList order;
        QStringList shown;
    } cases[] = {
        {{}, {"a", "b", "c"}},
        {{"c", "a"}, {"b", "c", "a"}},
        {{"x", "b"}, {"a", "c", "b"}},
    };
    for (const Case &c : cases) {
        // Cleared for each case so that an order left by the one before cannot leak in.
        host.metadata.clear();
        // The first case leaves the key out altogether rather than storing an empty list.
        if (!c.order.isEmpty())
            host.metadata.insert(ReportView::ColumnOrderKey, c.order);
        table.setUpColumns(fourColumns());
        table.redisplayColumns();
        EXPECT_EQ(shownIds(table), c.shown) << c.order.join(u',').toStdString();
    }
}

TEST_F(ReportTable, TheCornerMenuShowsAllNoneAndTheDefaults)
{
    host.metadata.insert(ReportView::ColumnOrderKey, QStringList{QStringLiteral("c"), QStringLiteral("a")});
    table.setUpColumns(fourColumns());
    table.redisplayColumns();
    std::unique_ptr<QMenu> menu(table.contextMenu(nullptr));
    // Holds the menu pointer by reference, so after the reset below it searches the new menu. A
    // title that is not found triggers nothing, and the following check on the columns shows it.
    auto choose = [&](const QString &title) {
        for (QAction *action : menu->actions())
            if (action->text() == title)
                action->trigger();
    };
    choose(QStringLiteral("Include all"));
    // The stored order still counts here: c comes before a, and d now appears between them.
    EXPECT_EQ(shownIds(table), (QStringList{"b", "c", "d", "a"}));
    choose(QStringLiteral("Include none"));
    EXPECT_TRUE(table.currentColumns().isEmpty());
    choose(QStringLiteral("Include default columns"));
    // The defaults restore the declared order too, not just visibility; the stored "c", "a" no
    // longer applies.
    EXPECT_EQ(shownIds(table), (QStringList{"a", "b", "c"}));
    menu.reset(table.contextMenu(nullptr));
    // Column entries are the title indented by three spaces. Since b is showing, choosing it takes
    // it out, and the stored order then lists just the columns left.
    choose(QStringLiteral("   B"));
    EXPECT_EQ(shownIds(table), (QStringList{"a", "c"}));
    EXPECT_EQ(host.metadata.value(ReportView::ColumnOrderKey).toStringList(), (QStringList{"a", "c"}));
}

TEST_F(ReportTable, WidthsAreSharedUntilTheUserResizesAColumn)
{
    table.setUpColumns(fourColumns());
    table.redisplayColumns();
    const QList<int> even = table.currentWidths();
    ASSERT_EQ(even.size(), 3);
    // Each of the three columns gets a third of the viewport less a fixed allowance, cut down to
    // whole pixels. The viewport is measured rather than the 400 set on the table, since the frame
    // and headers take their part.
    EXPECT_EQ(even[0], int(table.viewport()->width() / 3.0 - ReportView::WidthAllowance));
    // Resizing from code emits the same header signal as a user's drag. One changed column stores
    // the widths of all three, not only its own.
    table.horizontalHeader()->resizeSection(0, 150);
    const QVariantMap widths = host.metadata.value(ReportView::ColumnWidthsKey).toMap();
    EXPECT_EQ(widths.value(QStringLiteral("a")).toInt(), 150);
    EXPECT_EQ(widths.size(), 3);
}

TEST(ReportRowBars, PaidOffOutOfMoneyAndDebtColours)
{
    // Paid off and a debt at once, so the second argument decides: false gives the blue paid-off
    // bar, true a bar sized by the share outstanding, here 0.
    ReportRow paid;
    paid.setFlag(ReportRow::Flag::PaidOff, true);
    paid.setFlag(ReportRow::Flag::IsDebt, true);
    paid.setDebtColor(Qt::green);
    paid.setMoney(ReportRow::Money::PercentOutstanding, Decimal());
    ReportRow broke;
    broke.setFlag(ReportRow::Flag::OutOfMoney, true);
    ReportRow half;
    half.setFlag(ReportRow::Flag::IsDebt, true);
    half.setDebtColor(QColor(10, 200, 30));
    // Despite the name this is a fraction, not a number out of 100: 0.5 comes back as a bar
    // fraction of 0.5.
    half.setMoney(ReportRow::Money::PercentOutstanding, *Decimal::fromString(u"0.5"));

    EXPECT_EQ(ReportView::barFor(paid, false)->color, QColor::fromRgbF(0, 0, 1));
    EXPECT_EQ(ReportView::barFor(paid, true)->fraction, 0.0);
    EXPECT_EQ(ReportView::barFor(broke, true)->color, QColor::fromRgbF(1, 0, 0));
    EXPECT_EQ(ReportView::barFor(broke, false)->color, QColor::fromRgbF(1, 0, 0));
    // An ordinary debt row has no bar at all unless debt colours are asked for; the result is an
    // empty optional.
    EXPECT_FALSE(ReportView::barFor(half, false));
    EXPECT_EQ(ReportView::barFor(half, true)->fraction, 0.5);
    EXPECT_EQ(ReportView::barFor(half, true)->color, QColor(10, 200, 30));
}

TEST(ReportRowTable, ShowsOnlyTheChosenRowsOfTheRun)
{
    auto rows = std::make_shared<ReportRows>();
    for (int i = 0; i < 5; ++i) {
        ReportRow row;
        row.date = QDate(2026, 4, 1 + i);
        row.setText(ReportRow::Text::Event, QStringLiteral("Event %1").arg(i));
        row.setMoney(ReportRow::Money::Amount, Decimal(10 * i));
        row.setColor(ReportRow::ColorKey::Amount, ReportRow::RowColor::Red);
        rows->append(row);
    }
    ReportRowModel model;
    // Attached before any columns or rows are set, so it watches those changes as well and aborts
    // on a breach of Qt's model rules.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QVariantList list;
    list << QVariantMap{{"identifier", "event"}, {"title", "Event"}}
         << QVariantMap{{"identifier", "amount"}, {"title", "Amount"}, {"formatter", "NSNumberFormatter"}};
    model.setColumns(ReportColumns::fromPropertyList(list));
    // Model rows are positions in this list, not in the run: model row 1 is run row 3, hence
    // "Event 3" and an amount of 10 * 3 = 30.
    model.setRows(rows, {1, 3});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("Event 3"));
    // The expected text comes from the shared formatter, so the test does not depend on how
    // currency is written.
    EXPECT_EQ(model.index(1, 1).data().toString(), CurrencyFormatter::shared().format(Decimal(30)));
    EXPECT_EQ(model.index(1, 1).data(Qt::ForegroundRole).value<QColor>(),
              ReportRow::qColor(ReportRow::RowColor::Red));
    // The way back from a shown row to its place in the full run.
    EXPECT_EQ(model.index(1, 0).data(ReportRowModel::RunRowRole).toLongLong(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Amount"));
}

namespace {
// Balances pair with debts by index. The starting total is given separately and need not equal
// their sum, which is how a test sets up debt already paid, or grown.
std::shared_ptr<const DebtSnapshot> snapshot(int total, const QList<int> &balances)
{
    auto layout = std::make_shared<DebtSnapshot::Layout>();
    layout->startingTotalDebt = Decimal(total);
    QList<Decimal> values;
    for (int i = 0; i < balances.size(); ++i) {
        layout->debts.append({QStringLiteral("Debt %1").arg(i + 1), Qt::red});
        values.append(Decimal(balances[i]));
    }
    return DebtSnapshot::make(layout, values, nullptr);
}
} // namespace

TEST(SnapshotBar, SegmentsAreSharesOfTheStartingDebt)
{
    StackedBarchartView bar;
    bar.setDebtSnapshot(snapshot(10000, {6000, 1000}));
    const auto segments = bar.segments(300, 20);
    ASSERT_EQ(segments.size(), 2);
    // Shares are single precision, as the bar has always drawn them.
    auto near = [](const QRectF &a, const QRectF &b) {
        return std::abs(a.x() - b.x()) < 1e-3 && std::abs(a.y() - b.y()) < 1e-3 &&
               std::abs(a.width() - b.width()) < 1e-3 && std::abs(a.height() - b.height()) < 1e-3;
    };
    // Shares are of the starting 10000, not of the 7000 left: 6000 gives 0.6 * 300 = 180 and 1000
    // gives 30. Segments start at x = 1 and follow one another, so the second begins at 181; two
    // pixels above and below leave a height of 16.
    EXPECT_TRUE(near(segments[0].rect, QRectF(1, 2, 180, 16)));
    EXPECT_TRUE(near(segments[1].rect, QRectF(181, 2, 30, 16)));
    // The debt's own red is opaque; the segment halves its alpha.
    EXPECT_NEAR(segments[0].color.alphaF(), 0.5, 1e-3);
    EXPECT_TRUE(segments[0].tooltip.startsWith(QStringLiteral("Debt 1\n")));
    EXPECT_TRUE(segments[0].tooltip.contains(QStringLiteral(" outstanding\n")));
    // Starts where the segments end, 181 + 30 = 211, and takes the remaining 300 - 210 = 90 at
    // full height.
    EXPECT_EQ(bar.paidOffRect(300, 20), QRectF(211, 0, 90, 20));
}

TEST(SnapshotBar, NoDebtToSplitIsAllPaidOffWithoutDividingByZero)
{
    // No snapshot, a zero total, a negative total, and a positive total with no debts. Each must
    // give no segments and a paid-off area of the whole width.
    const std::shared_ptr<const DebtSnapshot> cases[] = {nullptr, snapshot(0, {0, 0}), snapshot(-5, {0}),
                                                         snapshot(100, {})};
    for (const auto &snap : cases) {
        StackedBarchartView bar;
        bar.resize(300, 20);
        bar.setDebtSnapshot(snap);
        EXPECT_TRUE(bar.segments(300, 20).isEmpty());
        EXPECT_EQ(bar.paidOffRect(300, 20), QRectF(1, 0, 300, 20));
        // Dividing a zero balance by a zero total in floating point would put "nan" in the text.
        EXPECT_FALSE(bar.totalPaidString().contains(QStringLiteral("nan")));
        EXPECT_TRUE(bar.totalPaidString().endsWith(QStringLiteral(" of debt paid off")));
    }
}

TEST(SnapshotBar, AGrownDebtRunsPastTheEnd)
{
    StackedBarchartView bar;
    bar.setDebtSnapshot(snapshot(1000, {1500}));
    // 1500 of a starting 1000 is 1.5 times the width, so 150 on a bar of 100. Nothing is clamped,
    // and the paid-off width turns negative.
    EXPECT_EQ(bar.segments(100, 20).first().rect.width(), 150);
    EXPECT_LT(bar.paidOffRect(100, 20).width(), 0);
}

TEST(ReportRowBars, TextOverABarThatWouldHideItIsRedrawnToStandOut)
{
    const QColor blue = QColor::fromRgbF(0, 0, 1);
    const QColor red = QColor::fromRgbF(1, 0, 0);
    const QColor green = QColor::fromRgbF(0, 1, 0);
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    struct Case
    {
        const char *what;
        QColor text, bar;
        bool fillsCell;
        // Contrast alone does not decide. By the WCAG formula black on pure red scores 5.25 and
        // white 4.0, yet default text there turns white. Green on blue, at about 6.3, keeps its
        // colour, while red on blue, at about 2.1, does not. Black also stays over a blue bar that
        // does not fill the cell.
        QColor drawn;
    } cases[] = {
        {"default text on a paid-off row", black, blue, true, white},
        {"a red figure on a paid-off row", red, blue, true, white},
        {"a green figure on a paid-off row", green, blue, true, green},
        {"default text where the money ran out", black, red, true, white},
        {"text like the bar", QColor::fromRgbF(0.95, 0.05, 0), red, true, white},
        {"text like a light bar", QColor::fromRgbF(0.9, 0.9, 0.2), QColor::fromRgbF(1, 1, 0.25), false,
         black},
        {"default text on a debt's light bar", black, QColor(255, 255, 128), true, black},
        {"default text on a short bar", black, blue, false, black},
    };
    // Compared by name, which is the #rrggbb form, so small differences in how a colour was built
    // do not matter.
    for (const Case &c : cases)
        EXPECT_EQ(ReportRowDelegate::textColorOverBar(c.text, c.bar, c.fillsCell, white).name(),
                  c.drawn.name())
            << c.what;
}

// A user reads a paid-off row as easily as the others: its text stands out from the blue.
TEST(ReportRowBars, APaidOffRowIsDrawnWithTextThatStandsOutFromItsBlue)
{
    FakePaneHost host;
    ReportView table(host);
    table.resize(420, 120);
    QVariantList list;
    for (const char *id : {"event", "amount", "interest"})
        list << QVariantMap{{"identifier", id}, {"title", id}, {"visible", true}};
    table.setUpColumns(ReportColumns::fromPropertyList(list));
    table.redisplayColumns();
    auto rows = std::make_shared<ReportRows>();
    ReportRow paid;
    paid.date = QDate(2027, 1, 12);
    paid.setText(ReportRow::Text::Event, QStringLiteral("Store Card paid off"));
    paid.setMoney(ReportRow::Money::Amount, Decimal(95704) / Decimal(100));
    // Gives the amount column red text while the event column keeps the default, so both kinds are
    // drawn over the blue.
    paid.setColor(ReportRow::ColorKey::Amount, ReportRow::RowColor::Red);
    paid.setFlag(ReportRow::Flag::PaidOff, true);
    rows->append(paid);
    table.reportModel()->setRows(rows, {0});
    ASSERT_EQ(table.model()->rowCount(), 1);
    table.show();
    QCoreApplication::processEvents();
    // A selected row could be painted in highlight colours, which would spoil the measurement.
    table.clearSelection();
    const QImage image = table.viewport()->grab().toImage();
    const std::optional<ReportView::Bar> bar = ReportView::barFor(paid, false);
    ASSERT_TRUE(bar);
    // The bar is painted in bands of differing brightness. Text is measured against one of them:
    // the bar's colour with each channel scaled by that band's shade out of 255.
    const qreal f = ReportView::BandShades[9] / 255.0;
    const QColor shade =
        QColor::fromRgbF(bar->color.redF() * f, bar->color.greenF() * f, bar->color.blueF() * f);
    for (int column : {0, 1}) {
        // Inside the cell, away from the grid and the bar's rounded end.
        const QRect cell = table.visualRect(table.reportModel()->index(0, column)).adjusted(2, 2, -2, -2);
        // Counts pixels that contrast enough with the shade. Pixels of the shade itself have a
        // ratio of 1 and do not count, and asking for more than 20 keeps a few stray edge pixels
        // from passing as text.
        int readable = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (ColorAdditions::contrastRatio(image.pixelColor(x, y), shade) >=
                    ColorAdditions::ReadableContrast)
                    ++readable;
        EXPECT_GT(readable, 20) << "column " << column;
    }
}
