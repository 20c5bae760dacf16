/*
 * Builds stored households, takes report copies of them and drives RunDebt objects made from the
 * copied debts, either directly or through a whole Report. Each debt is initialized for a plan
 * before it is charged, paid, rolled back or measured. Results are held against worked amounts,
 * against snapshots taken earlier in the same run, or against the stored debt's own getters.
 * Generated households come from fixed seeds, and totals at the end make sure that enough debts or
 * rows were really compared.
 */
#include "../GeneratedHousehold.h"

#include "finance/ManagedRateObject.h"
#include "finance/plans/DebtMeasure.h"
#include "finance/plans/run/RunDebt.h"
#include "platform/ChargeException.h"
#include "platform/CurrencyFormatter.h"

// A run's debt as plain values: charges, sunsets and the way back before a date move only the
// run's copy, it measures itself as the stored debt does, and a whole run leaves the store as it was.
namespace {

using Money = ReportRow::Money;

Decimal d(const char *text)
{
    return LedgerHousehold::d(text);
}

// Gives the first debt of that name, or null when there is none. The callers dereference the
// result at once, so the name must be one the test stored.
ManagedDebtObject *debtNamed(ObjectContext *context, const QString &name)
{
    for (ManagedObject *object : ActionObject::retrieveEntitiesNamed(DataModel::Debt, context))
        if (auto *debt = static_cast<ManagedDebtObject *>(object); debt->name() == name)
            return debt;
    return nullptr;
}

// The balances are copied out in line item order, so a list taken now stays as it is when the debt
// moves on, and two lists compare position by position.
QList<Decimal> balancesOf(const RunDebt &debt)
{
    QList<Decimal> balances;
    for (const RunLineItem &item : debt.lineItems())
        balances << item.balance();
    return balances;
}

QList<QVariantMap> mapsOf(const QList<ReportRow> &rows)
{
    QList<QVariantMap> maps;
    for (const ReportRow &row : rows)
        maps << row.toVariantMap();
    return maps;
}

// Every stored value of the debts, their line items and periods.
QList<QVariant> debtValues(ObjectContext *context)
{
    // The lists taken before and after a run are compared by position, which relies on fetch
    // giving the objects in the same order both times.
    QList<QVariant> values;
    for (const QString &entity : {DataModel::Debt, DataModel::LineItem, DataModel::Rate, DataModel::MinimumPayment})
        for (ManagedObject *object : context->fetch(entity))
            for (int i = 0; i < int(object->entity()->attributes().size()); ++i)
                values << object->primitiveAttributeValue(i);
    return values;
}

} // namespace

// The card owes 900 against a limit of 1,000, so 100 is left: a charge of 120 is refused, and one
// of exactly 100 is taken. The other two refusals ask for 50, which would fit, so that the missing
// line item or the kind of account is what refuses them.
TEST(RunDebtCharges, ARefusedChargeSaysWhyAndChangesNothingAndATakenOneWaitsOutItsGrace)
{
    struct Case
    {
        const char *what;
        bool revolving;
        bool purchaseItem;
        const char *amount;
        const char *reason; // null: taken
    };
    const Case cases[] = {
        {"over the credit", true, true, "120",
         "Cannot charge %1 to Card - not enough available credit. Currently has %2 available."},
        {"no line item to charge", true, false, "50",
         "Cannot charge %1 to Card - Please specify which line item to charge against."},
        {"not revolving", false, true, "50", "Cannot charge %1 to Card - not a revolving account"},
        {"within the credit", true, true, "100", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StoredRunHousehold home;
        ManagedDebtObject *card = home.debt(QStringLiteral("Card"), "900", "12", "25", c.revolving);
        if (c.revolving)
            card->setCreditLimit(d("1000"));
        if (!c.purchaseItem)
            card->setPurchaseEnvelope(nullptr);
        // The period is set to a known 7 so that the recorded charge can be checked for the period
        // it was made in.
        card->setBillingPeriod(Decimal(7));
        card->setGracePeriods(1);
        auto household = home.valueReportCopy();
        RunDebt debt(*debtNamed(household->context(), QStringLiteral("Card")), nullptr, nullptr);
        debt.initializeForReport(1, {});
        const QDate day(2026, 3, 20);
        const CurrencyFormatter &currency = CurrencyFormatter::shared();
        try {
            debt.processPayment(d(c.amount), day);
            // Reached only when nothing was thrown, so a case that names a reason fails here.
            EXPECT_EQ(c.reason, nullptr) << "the charge was taken";
        } catch (const ChargeException &e) {
            // The amount fills %1 first. Only the credit message also has a %2, and calling arg on
            // a text without a place marker left makes Qt print a warning, hence the test before
            // the second call.
            QString reason = QString::fromLatin1(c.reason).arg(currency.format(d(c.amount)));
            if (reason.contains(QLatin1String("%2")))
                reason = reason.arg(currency.format(d("100")));
            EXPECT_EQ(e.reason(), reason);
        }
        if (c.reason) {
            // A refusal must come before any money moves: the balance is still the full 900.
            EXPECT_EQ(debt.balance(), d("900"));
            continue;
        }
        // 900 and the charge of 100 make 1,000, which uses up the limit to the cent.
        EXPECT_EQ(debt.balance(), d("1000"));
        EXPECT_EQ(debt.availableCredit(), Decimal());
        EXPECT_EQ(debt.lineItems().front().state.history.charges(),
                  (QList<LineItemHistory::Charge>{{d("100"), day, 7}}));
        // Inside its grace period the charge bears no interest: 1 % a month on the 900 only.
        EXPECT_EQ(debt.decimalMeasure(DebtMeasure::InterestAndFee), d("9.00"));
    }
}

TEST(RunDebtRun, ARollbackUndoesTheEventsFromItsDaySunsetAndChargeIncludedAndTheReRunMatches)
{
    // The card is due on the 1st; its promotion moves into its balance once 1 June is reached,
    // which is recorded under the payment of 1 May; a charge falls on 10 May.
    StoredRunHousehold home;
    ManagedDebtObject *card = home.debt(QStringLiteral("Card"), "400", "12", "40", true);
    card->setCreditLimit(d("5000"));
    GeneratedHousehold::promotion(home, card, "450", "0", QDate(2026, 6, 1));
    auto household = home.valueReportCopy();
    RunDebt debt(*debtNamed(household->context(), QStringLiteral("Card")), nullptr, nullptr);
    debt.initializeForReport(PlanCatalogue::MinimumOnly, {});
    // The period is read rather than assumed; the three payments of April, May and June must then
    // move it on by three.
    const int period = debt.billingPeriod();

    // What the debt looked like at one moment, held as values so that later payments and rollbacks
    // cannot alter it. The rows are those of the payment just made, and are compared only when the
    // payments are run again.
    struct Seen
    {
        QList<Decimal> balances;
        int billingPeriod;
        QDate next;
        QList<QVariantMap> rows;
    };
    const auto see = [&debt](QList<ReportRow> rows) {
        return Seen{balancesOf(debt), debt.billingPeriod(), debt.nextDate(), mapsOf(rows)};
    };
    // Pays one due date and then steps the schedule, in the order a run needs: the snapshot is
    // taken last, so its next date is already the following month's. After the payment of 1 April
    // it shows 1 May.
    const auto pay = [&](const QDate &due) {
        QList<ReportRow> rows = debt.performActionOnDate(due, PlanCatalogue::MinimumOnly, {});
        debt.advanceToNextDate();
        return see(std::move(rows));
    };
    const Seen start = see({});
    const Seen april = pay(QDate(2026, 4, 1));
    const Seen may = pay(QDate(2026, 5, 1));
    // Two line items are expected, the card's own balance and the promotion. The test stops here
    // if there are fewer, since the next check reads the second.
    ASSERT_EQ(may.balances.size(), 2);
    EXPECT_EQ(may.balances.at(1), Decimal()) << "the promotion has moved into the balance";
    // The charge comes after the May snapshot, so that snapshot is also the state to expect once
    // the charge is undone.
    debt.processPayment(d("100"), QDate(2026, 5, 10));
    const Seen june = pay(QDate(2026, 6, 1));
    EXPECT_EQ(june.billingPeriod, period + 3);

    struct Back
    {
        QDate to;
        const Seen *expected;
    };
    // The same debt is wound back further each time, so the days must run from late to early.
    // Going back to 10 May drops that day's charge and the June payment; 2 May finds nothing more
    // to undo; 1 May takes that day's payment with its sunset, which leaves April's state; 1 April
    // leaves the start.
    for (const Back &back : {Back{QDate(2026, 5, 10), &may}, Back{QDate(2026, 5, 2), &may},
                             Back{QDate(2026, 5, 1), &april}, Back{QDate(2026, 4, 1), &start}}) {
        SCOPED_TRACE(back.to.toString(Qt::ISODate).toStdString());
        debt.rollbackToBeforeDate(back.to);
        EXPECT_EQ(balancesOf(debt), back.expected->balances);
        EXPECT_EQ(debt.billingPeriod(), back.expected->billingPeriod);
        EXPECT_EQ(debt.nextDate(), back.expected->next);
    }
    // From the start again, without the charge: the same rows up to it, the sunset redone.
    EXPECT_EQ(pay(QDate(2026, 4, 1)).rows, april.rows);
    const Seen again = pay(QDate(2026, 5, 1));
    EXPECT_EQ(again.rows, may.rows);
    // The charge of 10 May is not made again, yet the balances agree, because the first May
    // snapshot was taken before it.
    EXPECT_EQ(again.balances, may.balances);
}

// Both sides start from the same debt in the report copy: the run's debt is built from it, and the
// stored one answers through its getters. No event takes place in between, so any difference lies
// in how a measure is worked out.
TEST(RunDebtMeasures, EveryMeasureIsTheStoredDebtsOwn)
{
    int compared = 0;
    for (int seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        StoredRunHousehold home;
        GeneratedHousehold::fill(home, random);
        auto household = home.valueReportCopy();
        for (ManagedObject *object : ActionObject::retrieveEntitiesNamed(DataModel::Debt, household->context())) {
            auto *stored = static_cast<ManagedDebtObject *>(object);
            RunDebt debt(*stored, nullptr, nullptr);
            debt.initializeForReport(1, {});
            // Failures print a measure only as its number, so the trace adds the seed and the
            // debt's name needed to find the case again.
            SCOPED_TRACE(QStringLiteral("household %1, %2").arg(seed).arg(stored->name()).toStdString());
            const std::pair<DebtMeasure, Decimal> decimals[] = {
                {DebtMeasure::EffectiveInterestRate, stored->effectiveInterestRate()},
                {DebtMeasure::HighestFutureEffectiveInterestRate, stored->highestFutureEffectiveInterestRate()},
                {DebtMeasure::Balance, stored->balance()},
                {DebtMeasure::InterestAndFee, stored->interestAndFee()},
                {DebtMeasure::HighestFutureInterestAndFee, stored->highestFutureInterestAndFee()},
                {DebtMeasure::MinimumFee, stored->minimumFee()},
                {DebtMeasure::HighestFutureMinimumFee, stored->highestFutureMinimumFee()},
                {DebtMeasure::Order, Decimal(stored->order())},
                {DebtMeasure::MinimumFeeAsPercentageOfBalance, stored->minimumFeeAsPercentageOfBalance()},
                {DebtMeasure::DolpScore, stored->dolpScore()},
            };
            for (const auto &[measure, expected] : decimals)
                EXPECT_EQ(debt.decimalMeasure(measure), expected) << int(measure);
            const std::pair<DebtMeasure, RateComparison> dates[] = {
                {DebtMeasure::NextEffectiveInterestRateIncreaseDate, stored->nextEffectiveInterestRateIncreaseDate()},
                {DebtMeasure::NextEffectiveInterestRateDecreaseDate, stored->nextEffectiveInterestRateDecreaseDate()},
                {DebtMeasure::NextInterestAndFeeIncreaseDate, stored->nextInterestAndFeeIncreaseDate()},
                {DebtMeasure::NextInterestAndFeeDecreaseDate, stored->nextInterestAndFeeDecreaseDate()},
                {DebtMeasure::NextMinimumFeeIncreaseDate, stored->nextMinimumFeeIncreaseDate()},
                {DebtMeasure::NextMinimumFeeDecreaseDate, stored->nextMinimumFeeDecreaseDate()},
            };
            for (const auto &[measure, expected] : dates) {
                // Date and amount are compared apart, so that a failure shows which of the two
                // went wrong.
                const RateComparison actual = debt.dateMeasure(measure);
                EXPECT_EQ(actual.date, expected.date) << int(measure);
                EXPECT_EQ(actual.amount, expected.amount) << int(measure);
            }
            ++compared;
        }
    }
    // Guards against a generator that makes hardly any debts, with which the loops would pass
    // without comparing much.
    EXPECT_GT(compared, 30);
}

TEST(RunDebtRun, AWholeRunLeavesTheStoredDebtsAsTheyWere)
{
    // Generated households with bills that run the account short: recoveries roll back, sunsets
    // and charges move balances, and none of it may reach the store.
    qsizetype debtRows = 0;
    for (int seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        StoredRunHousehold home;
        GeneratedHousehold::fill(home, random);
        GeneratedHousehold::addExtras(home, random);
        auto household = home.valueReportCopy();
        // The values are read from the context of the very household the run is given, not from
        // the home it was copied from, where a stray write by the run might not show.
        const QList<QVariant> before = debtValues(household->context());
        Report report;
        const ReportRows rows = report.runReport(1, {}, QDate(2027, 10, 1), nullptr, false, household.get());
        // Debt rows are added up over all ten runs, because a run that did nothing would leave the
        // store unchanged too.
        debtRows += StoredRunHousehold::debtRows(rows).size();
        EXPECT_EQ(debtValues(household->context()), before);
    }
    EXPECT_GT(debtRows, 100);
}
