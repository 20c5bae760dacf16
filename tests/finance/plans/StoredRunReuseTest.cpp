/*
 * Runs a sequence of plans on one shared report copy and compares each result with the same plan
 * on a copy made just for it. Anything a run leaves behind in the shared copy shows up as a
 * difference in a later run.
 */
#include "StoredRunHousehold.h"

// One report copy serves several runs (the graph pane and the amortization table run plan after
// plan): each run rolls the copy back, and the next must start from the same household.
namespace {

using Money = ReportRow::Money;

void build(StoredRunHousehold &home)
{
    home.deposit("200");
    home.income("900");
    ManagedDebtObject *visa = home.debt(QStringLiteral("Visa"), "3000", "24", "60", true);
    visa->setCreditLimit(Decimal(5000));
    home.debt(QStringLiteral("Store card"), "1000", "12", "30");
    home.debt(QStringLiteral("Loan"), "2500", "6", "80");
    home.expense(QStringLiteral("Rent"), "400", QDate(2026, 4, 10));
    home.expense(QStringLiteral("Groceries"), "60", QDate(2026, 4, 12), visa);
}

// The total of all debts is part of each line, so a balance left changed by an earlier run shows
// even where the payments agree.
QStringList describe(const ReportRows &rows)
{
    QStringList lines;
    for (const ReportRow &row : rows)
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(row.date.toString(Qt::ISODate), row.text(ReportRow::Text::Event),
                          row.moneyOrZero(Money::Amount).toString(),
                          row.moneyOrZero(Money::TotalDebts).toString());
    return lines;
}

} // namespace

TEST(StoredRunReuse, EveryPlanRunOnOneCopyMatchesItsRunOnAFreshCopy)
{
    StoredRunHousehold home;
    build(home);
    auto shared = home.reportCopy();
    // Plan 1 comes back after plan 4, so it must give its first result again after a run that
    // ranks the debts differently.
    for (int plan : {1, 4, 1, 21, 17, 16, 0, 15}) {
        Report again;
        const ReportRows reused = again.runReport(plan, {}, {}, nullptr, false, shared.get());

        auto fresh = home.reportCopy();
        Report first;
        const ReportRows expected = first.runReport(plan, {}, {}, nullptr, false, fresh.get());
        // Two empty runs would match each other and prove nothing.
        ASSERT_FALSE(expected.isEmpty()) << "plan " << plan;
        EXPECT_EQ(describe(reused), describe(expected)) << "plan " << plan;
        // A run may end in an error, but then both must end in the same one.
        EXPECT_EQ(again.reportError().code(), first.reportError().code()) << "plan " << plan;
        EXPECT_EQ(again.totalInterestPaid(), first.totalInterestPaid()) << "plan " << plan;
        EXPECT_EQ(again.outtaDebtOnDate(), first.outtaDebtOnDate()) << "plan " << plan;
    }
}
