/*
 * Records transactions in a small household and checks the figures that the ledger's charts and
 * totals are drawn from. A filter map becomes a date window, and the selected sources and
 * envelopes become the coloured series. From the two come the daily or monthly bars, the balance
 * lines and the totals by name. The bars and lines are then handed to static functions that build
 * the graph objects. One rule runs through the tests: money moving between two envelopes of the
 * same selected account is not counted as flow.
 */
#include "tests/finance/LedgerHousehold.h"

#include "foundation/colors/ColorPalette.h"
#include "panes/ledger/LedgerCharts.h"
#include "platform/CalendarDay.h"
#include "widgets/charts/BarGraph.h"
#include "widgets/charts/LineGraph.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>

namespace {

using Type = TransactionType;

// Both windows are measured from the household's fixed Today and not from the clock, so expected
// dates can be written out.
struct LedgerChartsTest : LedgerHousehold
{
    static LedgerDateWindow allOfThePast()
    {
        return LedgerDateWindow::fromFilter({{"rangeFilter", 0}}, Today);
    }
    static LedgerDateWindow between(const QDate &start, const QDate &end)
    {
        return LedgerDateWindow::fromFilter({{"startDate", start}, {"endDate", end}}, Today);
    }

    // The order of these members matters: they are initialized from the top down, and the two
    // budgets are created inside this account.
    ManagedAccountObject *checking = account("Checking", 1);
    ManagedBudgetObject *groceries = budget(checking, "Groceries", 2);
    ManagedBudgetObject *rent = budget(checking, "Rent", 3);
    ManagedDebtObject *card = debt("Visa", true);
};

// Holds the household as a member and does not derive from it, so a test can also create further
// ones of its own.
class LedgerChartsFixture : public ::testing::Test
{
protected:
    LedgerChartsTest h;
};

} // namespace

TEST_F(LedgerChartsFixture, DateWindowsOfTheFilters)
{
    struct Case
    {
        QVariantMap filter;
        QDate start, end;
        bool planned;
        std::optional<QDate> explicitStart, explicitEnd;
    };
    const QDate today = Household::Today;
    // A range of 0 means all of the past, 30 the last thirty days, and -2 everything, with planned
    // transactions included. A start or end date sets the range aside: in the last case the 7 has
    // no effect and the start falls back to the distant past. The explicit pair is empty wherever
    // a bound is only such a far-off default, so a caller can tell a chosen limit from an open
    // one.
    const Case cases[] = {
        {{{"rangeFilter", 0}}, CalendarDay::distantPast(), today, false, std::nullopt, today},
        {{{"rangeFilter", 30}}, today.addDays(-30), today, false, today.addDays(-30), today},
        {{{"rangeFilter", -2}},
         CalendarDay::distantPast(),
         CalendarDay::distantFuture(),
         true,
         std::nullopt,
         std::nullopt},
        {{{"startDate", QDate(2026, 1, 1)}},
         QDate(2026, 1, 1),
         CalendarDay::distantFuture(),
         false,
         QDate(2026, 1, 1),
         std::nullopt},
        {{{"rangeFilter", 7}, {"endDate", QDate(2026, 2, 1)}},
         CalendarDay::distantPast(),
         QDate(2026, 2, 1),
         false,
         std::nullopt,
         QDate(2026, 2, 1)},
    };
    for (const Case &c : cases) {
        const LedgerDateWindow window = LedgerDateWindow::fromFilter(c.filter, today);
        EXPECT_EQ(window.start, c.start);
        EXPECT_EQ(window.end, c.end);
        EXPECT_EQ(window.includesPlannedTransactions, c.planned);
        EXPECT_EQ(window.explicitStart, c.explicitStart);
        EXPECT_EQ(window.explicitEnd, c.explicitEnd);
    }
}

TEST_F(LedgerChartsFixture, SeriesSkipEnvelopesOfSelectedSources)
{
    h.checking->setColor(Qt::darkCyan);
    // The first list holds sources, the second envelopes. Groceries belongs to Checking, which is
    // selected itself, so it gets no series of its own, while the card's envelope does because the
    // card is not selected.
    LedgerCharts charts({{h.checking}, {h.groceries, h.card->envelopeList().first()}});
    ASSERT_EQ(charts.series().size(), 2);
    EXPECT_EQ(charts.series().at(0).name, "Checking");
    EXPECT_EQ(charts.series().at(0).color, QColor(Qt::darkCyan));
    EXPECT_EQ(charts.series().at(1).name, "Visa balance");
    // An envelope has no colour of its own: the palette's, by its place among the series.
    EXPECT_EQ(charts.series().at(1).color, ColorPalette::colorAtIndex(1));
    // Checking brings its primary envelope, Groceries and Rent, and the card's envelope makes
    // four. Groceries was selected in both ways but counts once.
    EXPECT_EQ(charts.selectedEnvelopes().size(), 4);
}

TEST_F(LedgerChartsFixture, ADepositAndAWithdrawalMakeOneBar)
{
    const QDate day(2026, 3, 2);
    h.record(h.groceries, Type::Deposit, "100", day);
    h.record(h.groceries, Type::Withdrawal, "30", day);
    LedgerCharts charts({{}, {h.groceries}});
    const auto flow = charts.cashFlow(*h.context, LedgerChartsTest::allOfThePast());
    ASSERT_TRUE(flow);
    ASSERT_EQ(flow->bars.size(), 1);
    // The map returns an empty bar for a missing day instead of failing, which is why the number
    // of bars is checked first.
    const BarDay &bar = flow->bars.value(day);
    EXPECT_EQ(bar.creditTotal, Decimal(100));
    EXPECT_EQ(bar.debitTotal, Decimal(30));
    // Withdrawals reach below zero, so the minimum is the largest debit with its sign turned,
    // while the bar itself keeps 30 as a positive total.
    EXPECT_EQ(flow->minimum, -30);
    EXPECT_EQ(flow->maximum, 100);
    // All of the past ends today; the start is the first day of the data.
    EXPECT_EQ(flow->start, day);
    EXPECT_EQ(flow->end, Household::Today);

    const std::unique_ptr<BarGraph> chart = LedgerCharts::cashFlowChart(*flow);
    // The axis runs one day past the end of the data.
    EXPECT_EQ(chart->xMax(), Household::Today.addDays(1));
    EXPECT_EQ(chart->legend(), QStringList{"Groceries"});
    EXPECT_FALSE(chart->barsByMonth());
    QTemporaryDir pictures;
    EXPECT_TRUE(
        chart->graphOfSize(QSize(480, 300)).save(pictures.filePath(QStringLiteral("ledger-cash-flow.png"))));
}

// When both ends of a transaction are selected in different series, it appears twice on its day:
// as a debit in the colour of the giving series and as a credit in that of the receiving one.
TEST_F(LedgerChartsFixture, TransfersAndPaymentsBetweenSelectedRows)
{
    const QDate day(2026, 3, 3);
    h.record(h.groceries, Type::Transfer, "50", day, h.rent);
    h.record(h.primary(h.checking), Type::Payment, "75", day.addDays(1), h.card->envelopeList().first());

    LedgerCharts budgets({{}, {h.groceries, h.rent}});
    auto flow = budgets.cashFlow(*h.context, LedgerChartsTest::allOfThePast());
    ASSERT_TRUE(flow);
    // The reference is bound to a copy, which it keeps alive, so it doesn't depend on what flow
    // holds later.
    const BarDay &transfer = flow->bars.value(day);
    ASSERT_EQ(transfer.debits.size(), 1);
    ASSERT_EQ(transfer.credits.size(), 1);
    EXPECT_EQ(transfer.debits.first(), (BarDay::Segment{Decimal(50), budgets.series().at(0).color}));
    EXPECT_EQ(transfer.credits.first(), (BarDay::Segment{Decimal(50), budgets.series().at(1).color}));

    // The account itself selected: the transfer stays inside it; the payment goes out to the card.
    LedgerCharts accountAndCard({{h.checking, h.card}, {}});
    flow = accountAndCard.cashFlow(*h.context, LedgerChartsTest::allOfThePast());
    ASSERT_TRUE(flow);
    // Both budgets now belong to the one selected account, so the day of the transfer has no bar
    // at all, not one with equal sides.
    EXPECT_FALSE(flow->bars.contains(day));
    const BarDay &payment = flow->bars.value(day.addDays(1));
    ASSERT_EQ(payment.debits.size(), 1);
    ASSERT_EQ(payment.credits.size(), 1);
    EXPECT_EQ(payment.debits.first().color, accountAndCard.series().at(0).color);
    EXPECT_EQ(payment.credits.first().color, accountAndCard.series().at(1).color);
}

TEST_F(LedgerChartsFixture, AYearOrMoreIsChartedByMonth)
{
    struct Case
    {
        int spanDays;
        bool byMonth;
    };
    // Exactly 365 days between the first and last transaction still gives daily bars, and one day
    // more switches to months. The window is 400 days in both cases, so it is the span of the data
    // that decides.
    for (const Case &c : {Case{365, false}, Case{366, true}}) {
        // A new household for each case hides the fixture's, so the first case's records can't add
        // to the second's sums.
        LedgerChartsTest h;
        const QDate first(2024, 3, 10);
        h.record(h.groceries, Type::Deposit, "10", first);
        h.record(h.groceries, Type::Deposit, "20", first.addDays(3));
        h.record(h.groceries, Type::Withdrawal, "5", first.addDays(c.spanDays));
        LedgerCharts charts({{}, {h.groceries}});
        const auto flow = charts.cashFlow(*h.context, LedgerChartsTest::between(first, first.addDays(400)));
        ASSERT_TRUE(flow);
        EXPECT_EQ(flow->byMonth, c.byMonth) << c.spanDays;
        EXPECT_EQ(LedgerCharts::cashFlowChart(*flow)->barsByMonth(), c.byMonth);
        if (c.byMonth) {
            // March 2024 collects 10 + 20 = 30 under the first day of the month, and the
            // withdrawal 366 days later falls in March 2025, which makes two bars.
            ASSERT_EQ(flow->bars.size(), 2);
            EXPECT_EQ(flow->bars.firstKey(), QDate(2024, 3, 1));
            EXPECT_EQ(flow->bars.first().creditTotal, Decimal(30));
        } else {
            // By day, each of the three transactions keeps a bar of its own.
            EXPECT_EQ(flow->bars.size(), 3);
        }
    }
}

TEST_F(LedgerChartsFixture, AShortWindowWidensToAWeek)
{
    const QDate day(2026, 3, 5);
    h.record(h.groceries, Type::Withdrawal, "12", day);
    LedgerCharts charts({{}, {h.groceries}});
    // Both bounds belong to the window, so one that starts and ends on the same day still finds
    // that day's withdrawal. The chart is then widened backwards by seven days and its end stays
    // put.
    const auto flow = charts.cashFlow(*h.context, LedgerChartsTest::between(day, day));
    ASSERT_TRUE(flow);
    EXPECT_EQ(flow->end, day);
    EXPECT_EQ(flow->start, day.addDays(-7));
    // A window that begins the day after the only transaction holds nothing, and the result is
    // empty instead of a chart without bars.
    EXPECT_FALSE(charts.cashFlow(*h.context, LedgerChartsTest::between(day.addDays(1), day.addDays(9))));
}

// The line has one point for each day from 1 to 12 March, so the index is the day less one. The
// values are running balances: 100, then 100 - 40 = 60, then 60 - 10 = 50.
TEST_F(LedgerChartsFixture, BalancesHaveAValueOnDaysThatChangedAndGapsBetween)
{
    h.record(h.groceries, Type::Deposit, "100", QDate(2026, 3, 1));
    h.record(h.groceries, Type::Withdrawal, "40", QDate(2026, 3, 4));
    h.record(h.groceries, Type::Withdrawal, "10", QDate(2026, 3, 12));
    LedgerCharts charts({{}, {h.groceries}});
    const auto balances = charts.balancesOverTime(LedgerChartsTest::allOfThePast());
    ASSERT_TRUE(balances);
    EXPECT_EQ(balances->start, QDate(2026, 3, 1));
    EXPECT_EQ(balances->end, QDate(2026, 3, 12));
    ASSERT_EQ(balances->lines.size(), 1);
    const GraphLine &line = balances->lines.first();
    ASSERT_EQ(line.size(), 12);
    EXPECT_EQ(line.at(0), (GraphPoint{Decimal(100), QDate(2026, 3, 1)}));
    // A day without a change has no value. Repeating the 100 would make it look like a day with a
    // transaction.
    EXPECT_EQ(line.at(1), (GraphPoint{std::nullopt, QDate(2026, 3, 2)}));
    EXPECT_EQ(line.at(3), (GraphPoint{Decimal(60), QDate(2026, 3, 4)}));
    EXPECT_EQ(line.at(11), (GraphPoint{Decimal(50), QDate(2026, 3, 12)}));

    const std::unique_ptr<LineGraph> chart = LedgerCharts::balancesChart(*balances);
    EXPECT_EQ(chart->xMin(), QDate(2026, 3, 1));
    // The axis starts at the lowest balance and not at zero.
    EXPECT_DOUBLE_EQ(chart->yMin(), 50);
    EXPECT_DOUBLE_EQ(chart->yMax(), 100);

    // Rent has no transactions, so there is nothing to draw and no result.
    LedgerCharts empty({{}, {h.rent}});
    EXPECT_FALSE(empty.balancesOverTime(LedgerChartsTest::allOfThePast()));
}

TEST_F(LedgerChartsFixture, AClickNarrowsTheTransactionFilterToThreeDays)
{
    const QVariantMap filter{{"rangeFilter", 30}, {"searchFilter", "rent"}};
    // The clicked day gets one day on either side: 15 March gives 14 to 16 March. The range is set
    // back to 0 and the search text is kept, so the click narrows only the dates.
    const auto narrowed =
        LedgerCharts::transactionFilterForClick({{LineGraph::DateKey, QDate(2026, 3, 15)}}, filter);
    ASSERT_TRUE(narrowed);
    EXPECT_EQ(narrowed->value("startDate").toDate(), QDate(2026, 3, 14));
    EXPECT_EQ(narrowed->value("endDate").toDate(), QDate(2026, 3, 16));
    EXPECT_EQ(narrowed->value("rangeFilter").toInt(), 0);
    EXPECT_EQ(narrowed->value("searchFilter").toString(), "rent");
    // A click that carries no date gives no new filter.
    EXPECT_FALSE(LedgerCharts::transactionFilterForClick({}, filter));
}

// The records are chosen so that the same set gives different rows for each selection. Money
// counts when one end lies inside the selection and the other outside, as credit when it comes in
// and as debit when it goes out.
TEST_F(LedgerChartsFixture, TotalsByNameCountMoneyCrossingTheSelection)
{
    const QDate day(2026, 3, 6);
    h.record(h.groceries, Type::Withdrawal, "40", day, nullptr, ClearedState::NotCleared, nullptr, "Market");
    h.record(h.groceries, Type::Withdrawal, "60", day, nullptr, ClearedState::NotCleared, nullptr, "Market");
    h.record(h.groceries, Type::Deposit, "20", day, nullptr, ClearedState::NotCleared, nullptr, "Market");
    h.record(h.rent, Type::Transfer, "25", day, h.groceries, ClearedState::NotCleared, nullptr, "Top up");
    h.record(h.groceries, Type::Transfer, "15", day, h.rent, ClearedState::NotCleared, nullptr, "Lend");
    h.record(h.groceries, Type::Transfer, "5", day, h.primary(h.checking), ClearedState::NotCleared, nullptr,
             "Inside");
    // Has no name to be listed under. It goes into the primary envelope, so only the selection of
    // the whole account could show it.
    h.record(h.primary(h.checking), Type::Deposit, "9", day, nullptr, ClearedState::NotCleared, nullptr, "");

    struct Expected
    {
        QString name;
        Decimal credits, debits, net;
        std::optional<QColor> color;
    };
    // The net total carries no sign, and its colour tells the direction. Market takes in 20 and
    // gives out 40 + 60 = 100, so its net is 80 in the debit colour.
    auto check = [&](const LedgerCharts &charts, const QList<Expected> &expected) {
        QList<LedgerTotalsRow> rows = charts.historicalTotals(*h.context, LedgerChartsTest::allOfThePast());
        // The rows are put in their own order first, since the test doesn't rely on the order in
        // which they are returned. The expected lists below are written in that order.
        std::sort(rows.begin(), rows.end(),
                  [](const auto &a, const auto &b) { return a.order() < b.order(); });
        // The sizes must match before the loop, which uses one index for both lists.
        ASSERT_EQ(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows.at(i).name, expected.at(i).name);
            EXPECT_EQ(rows.at(i).totalCredits, expected.at(i).credits) << expected.at(i).name.toStdString();
            EXPECT_EQ(rows.at(i).totalDebits, expected.at(i).debits) << expected.at(i).name.toStdString();
            EXPECT_EQ(rows.at(i).netTotal, expected.at(i).net) << expected.at(i).name.toStdString();
            EXPECT_EQ(rows.at(i).netTotalColor, expected.at(i).color) << expected.at(i).name.toStdString();
        }
    };
    const QColor green = LedgerTotalsRow::totalCreditsColor(), red = LedgerTotalsRow::totalDebitsColor();
    // Groceries alone: money into it from Rent is in, out of it to Rent or the primary budget is out.
    check(LedgerCharts({{}, {h.groceries}}), {{"Inside", Decimal(), Decimal(5), Decimal(5), red},
                                              {"Lend", Decimal(), Decimal(15), Decimal(15), red},
                                              {"Market", Decimal(20), Decimal(100), Decimal(80), red},
                                              {"Top up", Decimal(25), Decimal(), Decimal(25), green}});
    // Rent too: the transfers between the two stay inside the selection and count nowhere.
    check(LedgerCharts({{}, {h.groceries, h.rent}}),
          {{"Inside", Decimal(), Decimal(5), Decimal(5), red},
           {"Market", Decimal(20), Decimal(100), Decimal(80), red}});
    // The whole account: nothing moved between its envelopes counts; the nameless deposit neither.
    check(LedgerCharts({{h.checking}, {}}), {{"Market", Decimal(20), Decimal(100), Decimal(80), red}});
    // An envelope with nothing in the window: no rows.
    check(LedgerCharts({{h.card}, {}}), {});
}
