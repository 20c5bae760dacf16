#include "../GeneratedHousehold.h"

#include "finance/plans/ReportOptions.h"
#include "platform/Exception.h"

// The value household must run every plan exactly as the stored household does: the same rows,
// field by field, the same results and the same errors, over many generated households, and again
// when the same household runs a second plan.
namespace {

struct Outcome
{
    ReportRows rows;
    QString failure; // an exception that left the run
    QString error;
    QDate outOfDebt;
    std::optional<Decimal> interest;
};

Outcome run(ReportHousehold &household, int plan, const QVariantMap &options, const QDate &end)
{
    Outcome outcome;
    Report report;
    try {
        outcome.rows = report.runReport(plan, options, end, nullptr, false, &household);
    } catch (const Exception &e) {
        outcome.failure = QStringLiteral("%1: %2").arg(e.name(), e.reason());
    }
    outcome.error = report.reportError().localizedDescription();
    outcome.outOfDebt = report.outtaDebtOnDate();
    outcome.interest = report.totalInterestPaid();
    return outcome;
}

QString rowText(const ReportRow &row)
{
    QStringList parts;
    const QVariantMap map = row.toVariantMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << QStringLiteral("%1=%2").arg(it.key(), it.value().userType() == qMetaTypeId<Decimal>()
                                                           ? it.value().value<Decimal>().toString()
                                                           : it.value().toString());
    return parts.join(QStringLiteral(", "));
}

// Empty when both ran alike, else the first difference.
QString difference(const Outcome &stored, const Outcome &value)
{
    if (stored.failure != value.failure)
        return QStringLiteral("failure '%1' against '%2'").arg(stored.failure, value.failure);
    if (stored.error != value.error)
        return QStringLiteral("error '%1' against '%2'").arg(stored.error, value.error);
    if (stored.outOfDebt != value.outOfDebt || stored.interest != value.interest)
        return QStringLiteral("results differ");
    const qsizetype count = std::min(stored.rows.size(), value.rows.size());
    for (qsizetype i = 0; i < count; ++i)
        if (stored.rows.at(i).toVariantMap() != value.rows.at(i).toVariantMap())
            return QStringLiteral("row %1:\n stored %2\n value  %3")
                .arg(i)
                .arg(rowText(stored.rows.at(i)), rowText(value.rows.at(i)));
    if (stored.rows.size() != value.rows.size())
        return QStringLiteral("%1 rows against %2").arg(stored.rows.size()).arg(value.rows.size());
    return {};
}

// What the compared rows held, so that a comparison of empty runs cannot pass for one of the
// households the generator means to make.
struct Seen
{
    int rows = 0, interest = 0, fees = 0, transfers = 0, fundings = 0, charges = 0, moved = 0, errors = 0;

    void count(const Outcome &outcome)
    {
        using Flag = ReportRow::Flag;
        using Money = ReportRow::Money;
        errors += !outcome.error.isEmpty();
        for (const ReportRow &row : outcome.rows) {
            ++rows;
            const bool account = row.entity() == ReportRow::Entity::Account;
            interest += account && !row.moneyOrZero(Money::Interest).isZero();
            fees += account && row.has(Money::Amount);
            transfers += row.flag(Flag::IsTransferWithdrawal);
            fundings += row.flag(Flag::IsFunding) && !row.flag(Flag::IsNotational);
            charges += row.flag(Flag::PaidFromDebt);
            moved += !row.flag(Flag::IsDebt) && row.unmappedEventDate.isValid() &&
                     row.unmappedEventDate != row.date;
        }
    }
};

TEST(ValueRunParity, GeneratedHouseholdsRunEveryPlanAsTheStoredHouseholdDoes)
{
    constexpr int Households = 30;
    int failures = 0;
    Seen seen;
    for (int seed = 1; seed <= Households && failures < 3; ++seed) {
        std::mt19937 random(seed);
        StoredRunHousehold home;
        GeneratedHousehold::fill(home, random);
        if (seed % 4 != 1)
            GeneratedHousehold::addExtras(home, random);
        QVariantMap options;
        if (seed % 3 == 0)
            options.insert(ReportOptions::MapEventDateToIncome, true);
        // Most runs stop at a date; some go on to the payoff and its wind-down.
        const QDate end = seed % 5 == 0 ? QDate() : QDate(2027, 10, 1);
        for (int plan = 0; plan < PlanCatalogue::PlanCount && failures < 3; plan += 2) {
            // Each household runs two plans, the second after the first was rolled back.
            auto stored = home.storedReportCopy();
            auto value = home.valueReportCopy();
            for (int next : {plan, (plan + 7) % PlanCatalogue::PlanCount}) {
                const Outcome expected = run(*stored, next, options, end);
                const Outcome actual = run(*value, next, options, end);
                seen.count(actual);
                const QString differs = difference(expected, actual);
                if (differs.isEmpty())
                    continue;
                ++failures;
                ADD_FAILURE() << "household " << seed << ", plan " << next << ": " << differs.toStdString();
                break;
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(seen.rows, 10000);
    for (const auto &[what, count] : {std::pair{"account interest", seen.interest},
                                      {"account fees", seen.fees},
                                      {"transfers", seen.transfers},
                                      {"budget fundings", seen.fundings},
                                      {"charges to a card", seen.charges},
                                      {"moved dates", seen.moved},
                                      {"runs that fail", seen.errors}})
        EXPECT_GT(count, 0) << "no " << what << " among the compared rows";
}

} // namespace

// The terms a debt may carry beyond its line items: escrow, an annual fee, a cap on payments, a
// floor under the minimum, rounding, the ways minimums compose, the order its line items are
// paid in, grace periods for charges, a mapped due date, archived line items and debts. Each
// run's debts must pay by them alike.
TEST(ValueRunParity, DebtsWithEveryKindOfTermRunAsTheStoredDebtsDo)
{
    constexpr int Households = 24;
    int failures = 0;
    int debts = 0;
    Seen seen;
    for (int seed = 1; seed <= Households && failures < 3; ++seed) {
        std::mt19937 random(1000 + seed);
        const auto pick = [&random](int from, int to) {
            return std::uniform_int_distribution<int>(from, to)(random);
        };
        StoredRunHousehold home;
        GeneratedHousehold::fill(home, random);
        GeneratedHousehold::addExtras(home, random);
        home.income("700", QDate(2026, 4, 20), QStringLiteral("Second pay"));
        for (ManagedObject *object : ActionObject::retrieveEntitiesNamed(DataModel::Debt, home.context.get())) {
            auto *debt = static_cast<ManagedDebtObject *>(object);
            ++debts;
            if (!debt->isRevolving() && pick(0, 2) == 0)
                debt->setEscrowAmount(Decimal(pick(5, 40)));
            if (pick(0, 2) == 0)
                debt->setAnnualFee(Decimal(pick(12, 99)));
            if (pick(0, 3) == 0)
                debt->setMaximumPayment(Decimal(pick(60, 400)));
            if (pick(0, 3) == 0)
                debt->setEnforcedMinimumPayment(Decimal(pick(20, 80)));
            debt->setMinimumFeeRounding(pick(0, 4) > 2 ? pick(1, 3) : 0);
            debt->setMinimumComposition(static_cast<Composition>(pick(0, 3)));
            debt->setEnvelopeOrder(pick(0, 4));
            debt->setGracePeriods(pick(0, 2));
            debt->setMapEventDateToIncome(pick(0, 3) == 0);
            // A line item put away that still owes, and a card put away that is still charged.
            const QList<ManagedLineItem *> items = debt->sortedEnvelopes();
            if (items.size() > 1 && pick(0, 3) == 0)
                items.last()->setArchived(true);
            if (debt->isRevolving() && pick(0, 3) == 0)
                debt->setArchived(true);
        }
        const QDate end = seed % 3 == 0 ? QDate() : QDate(2027, 10, 1);
        for (int plan = seed % 3; plan < PlanCatalogue::PlanCount && failures < 3; plan += 3) {
            auto stored = home.storedReportCopy();
            auto value = home.valueReportCopy();
            const Outcome expected = run(*stored, plan, {}, end);
            const Outcome actual = run(*value, plan, {}, end);
            seen.count(actual);
            const QString differs = difference(expected, actual);
            if (differs.isEmpty())
                continue;
            ++failures;
            ADD_FAILURE() << "household " << seed << ", plan " << plan << ": " << differs.toStdString();
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(debts, 40);
    EXPECT_GT(seen.rows, 5000);
    EXPECT_GT(seen.charges, 0);
}
