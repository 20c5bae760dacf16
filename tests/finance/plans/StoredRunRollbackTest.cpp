#include "GeneratedHousehold.h"

#include "finance/plans/ConsistencyCheck.h"
#include "platform/Exception.h"

#include <random>

// Rollbacks bring every debt and line item back to where it stood, sunsets included: no run may
// create or lose money, whatever the recoveries do.
namespace {

using Money = ReportRow::Money;
using Flag = ReportRow::Flag;
using Text = ReportRow::Text;
using GeneratedHousehold::promotion;

struct Checked
{
    ReportRows rows;
    QString failure; // empty when the run kept every balance chain
};

Checked runAndCheck(ReportHousehold &household, int plan, const QDate &end)
{
    Checked checked;
    Report report;
    try {
        checked.rows = report.runReport(plan, {}, end, nullptr, false, &household);
    } catch (const Exception &e) {
        checked.failure = QStringLiteral("%1: %2").arg(e.name(), e.reason());
        return checked;
    }
    const QString error = report.reportError().localizedDescription();
    if (error.contains(QStringLiteral("inconsistency")))
        checked.failure = error;
    else if (!ConsistencyCheck::consistencyCheckReportRows(checked.rows))
        checked.failure = QStringLiteral("a balance chain breaks");
    return checked;
}

QString describe(const ReportRows &rows)
{
    QString text;
    for (const ReportRow &row : rows)
        if (row.flag(Flag::IsDebt))
            text += QStringLiteral("%1 %2 %3 -> %4\n")
                        .arg(row.date.toString(Qt::ISODate), row.text(Text::OriginalEvent),
                             row.moneyOrZero(Money::StartBalance).toString(),
                             row.moneyOrZero(Money::FinalBalance).toString());
    return text;
}

} // namespace

TEST(StoredRunRollback, ARollbackBetweenPaymentsKeepsTheSunsetAndItsEmptiedLineItem)
{
    // The card is due on the 1st and its promotion sunsets into its balance on 1 June. The loan,
    // due on the 15th, takes the extra money; rent on the 20th then runs short, so the run cuts
    // the loan's extra back and rolls back to the 15th, between two of the card's payments.
    StoredRunHousehold home;
    home.income("1000");
    ManagedDebtObject *card = home.debt(QStringLiteral("Card"), "400", "20", "40");
    promotion(home, card, "450", "0", QDate(2026, 6, 1));
    ManagedDebtObject *loan = home.debt(QStringLiteral("Loan"), "3000", "30", "60");
    RepeatRule rule = loan->repeatRuleFields();
    rule.setNextDate(QDate(2026, 4, 15));
    loan->setRepeatRuleFields(rule);
    loan->initializeForReportWithSortOrder(-1);
    home.expense(QStringLiteral("Rent"), "700", QDate(2026, 4, 20));
    auto household = home.reportCopy();

    const Checked checked = runAndCheck(*household, 1, QDate(2027, 6, 1));
    EXPECT_EQ(checked.failure, QString()) << describe(checked.rows).toStdString();

    // Each card row starts where the one before it ended.
    std::optional<Decimal> last;
    int rows = 0;
    for (const ReportRow &row : StoredRunHousehold::debtRows(checked.rows)) {
        if (row.text(Text::OriginalEvent) != "Card")
            continue;
        ++rows;
        if (last) {
            EXPECT_EQ(row.money(Money::StartBalance), last) << row.date.toString().toStdString();
        }
        last = row.money(Money::FinalBalance);
        // From June the whole balance is the card's own at 20 %: the sunset stayed in force
        // through the rollbacks to the 15th of May and later.
        if (row.date >= QDate(2026, 6, 1)) {
            EXPECT_EQ(row.money(Money::Interest),
                      (row.moneyOrZero(Money::StartBalance) * Decimal(20) / Decimal(1200)).roundedToCents())
                << row.date.toString().toStdString();
        }
    }
    EXPECT_GT(rows, 3);
}

// Sunsets, promotional rates that end, bills that run the account short (so recoveries roll
// back), debts due on different days. Seeded, so a failure names a household to replay.
template <class Household> void checkGeneratedHouseholds()
{
    constexpr int Households = 200;
    int failures = 0;
    for (int seed = 1; seed <= Households && failures < 5; ++seed) {
        std::mt19937 random(seed);
        StoredRunHousehold home;
        GeneratedHousehold::fill(home, random);
        for (int plan = 0; plan < PlanCatalogue::PlanCount; ++plan) {
            // A run rolls its copy back as it ends: each plan runs in a copy of its own.
            auto household = home.reportCopyOf<Household>(*home.context);
            const Checked checked = runAndCheck(*household, plan, QDate(2027, 10, 1));
            if (checked.failure.isEmpty())
                continue;
            ++failures;
            ADD_FAILURE() << "household " << seed << ", plan " << plan << ": "
                          << checked.failure.toStdString() << "\n"
                          << describe(checked.rows).toStdString();
            break;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(StoredRunRollback, GeneratedHouseholdsKeepEveryBalanceChainUnderEveryPlan)
{
    checkGeneratedHouseholds<ContextHousehold>();
}

TEST(StoredRunRollback, GeneratedHouseholdsKeepEveryBalanceChainUnderEveryPlanOverRunValues)
{
    checkGeneratedHouseholds<ValueHousehold>();
}
