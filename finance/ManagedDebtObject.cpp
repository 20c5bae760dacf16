/*
 * Turns the balances, rates and minimum-payment rules of a debt's line items into the debt's own
 * amounts, and carries those line items through the advances and rollbacks of a run. Measures such
 * as the minimum payment wrap the present line items in a StoredMeasured adapter and let
 * DebtMeasures do the arithmetic, so they are worked out afresh on each call. Two results outlive
 * a call: the periods per year, fixed when a report run is initialized, and the upcoming minimums,
 * stored by refreshUpcomingAmount(). An advance notes the event date, moves the schedule and then
 * sunsets line items; a rollback moves the schedule back first and then restores balances.
 * Archived line items count in the balance but not in the interest and minimums taken per line
 * item.
 */
#include "finance/ManagedDebtObject.h"
#include "finance/rules/DebtMeasures.h"
#include "finance/rules/DebtTerms.h"
#include "finance/rules/LineItemOrdering.h"

#include "finance/DebtRunSteps.h"
#include "finance/IncomeDateMapping.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "finance/PaymentSourceProxy.h"
#include "finance/UndoGroup.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/DateInfoCache.h"
#include "foundation/repeat/NextDateEngine.h"
#include "foundation/repeat/RepeatRule.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/store/ObjectContext.h"

#include <algorithm>

namespace {

// The debt's line items in one of the five orders it offers.
struct LineItemOrder
{
    int order;
    bool operator()(ManagedLineItem *a, ManagedLineItem *b) const
    {
        // A line item without interest on its next date is compared as if that interest were zero.
        return LineItemOrdering::before(
            order, a, b, [](ManagedLineItem *item) { return item->interestOnNextDate().value_or(Decimal()); },
            [](ManagedLineItem *item) { return item->balance(); },
            [](ManagedLineItem *item) { return item->order(); });
    }
};

} // namespace

QString ManagedDebtObject::entityName()
{
    return DataModel::Debt;
}

ManagedAccountObject *ManagedDebtObject::account() const
{
    return toOneOf<ManagedAccountObject>(AccountKey);
}

void ManagedDebtObject::setAccount(ManagedAccountObject *account)
{
    setToOneOf(AccountKey, account);
}

QList<ManagedLineItem *> ManagedDebtObject::envelopes() const
{
    return toManyOf<ManagedLineItem>(EnvelopesKey);
}

ManagedLineItem *ManagedDebtObject::purchaseEnvelope() const
{
    return toOneOf<ManagedLineItem>(PurchaseEnvelopeKey);
}

void ManagedDebtObject::setPurchaseEnvelope(ManagedLineItem *lineItem)
{
    setToOneOf(PurchaseEnvelopeKey, lineItem);
}

void ManagedDebtObject::addEnvelopesObject(ManagedLineItem *lineItem)
{
    if (!lineItem)
        return;
    // The group stays open until the method returns, so the relation change and the updates that
    // follow it belong to one undo step.
    UndoGroup group(context());
    startObserving(lineItem);
    addObject(lineItem, EnvelopesKey);
    // Has to come after the relation changes: the balance is summed from envelopes(), and watchers
    // told earlier would read the old sum.
    lineItemsChanged();
}

void ManagedDebtObject::removeEnvelopesObject(ManagedLineItem *lineItem)
{
    if (!lineItem)
        return;
    UndoGroup group(context());
    stopObserving(lineItem);
    removeObject(lineItem, EnvelopesKey);
    lineItemsChanged();
}

void ManagedDebtObject::lineItemsChanged()
{
    // As an account's outline row hears of its budgets: the row's children and the debt's
    // balance, which is its line items' sum.
    if (PaymentSourceProxy *proxy = moneyProxy())
        proxy->updateValueForKey(MoneyProxy::EnvelopesByProxyKey);
    updateValueForKey(AdjustingBalanceKey);
}

void ManagedDebtObject::setAnnualFee(const Decimal &fee)
{
    setDecimal(AnnualFeeKey, fee);
    // A share of the annual fee is part of each minimum, so the stored sum of upcoming minimums is
    // out of date once the fee changes.
    refreshUpcomingAmount();
}

Decimal ManagedDebtObject::escrowAmount() const
{
    return DebtTerms::escrowDue(balance(), storedEscrowAmount());
}

void ManagedDebtObject::setIsRevolving(bool revolving)
{
    setBool(IsRevolvingKey, revolving);
    if (!revolving) {
        for (ManagedExpenseObject *expense : expenses())
            expense->setPaymentSource(nullptr);
        setPurchaseEnvelope(nullptr);
        // Turning revolving off leaves the escrow and the credit limit as they are; only turning
        // it on resets them.
        return;
    }
    setEscrowAmount(Decimal());
    // This stores a limit of zero, which is not the same as having no limit: creditLimit() then
    // holds a value.
    setCreditLimit(Decimal());
    // A purchase line item that is already set is kept. With no unarchived line item
    // firstEnvelope() is null and the debt stays without one.
    if (!purchaseEnvelope())
        setPurchaseEnvelope(firstEnvelope());
}

// ---- line items in the debt's order ----

int ManagedDebtObject::lineItemOrdering() const
{
    // A debt that has no stored order is given 0 directly; a stored number is normalized before it
    // reaches the comparison.
    return isMissing(EnvelopeOrderKey) ? 0 : LineItemOrdering::normalized(envelopeOrder());
}

QList<ManagedLineItem *> ManagedDebtObject::sortedEnvelopes() const
{
    QList<ManagedLineItem *> items = envelopes();
    items.removeIf([](const ManagedLineItem *item) { return item->isDeleted(); });
    // Stable, so line items that compare equal keep the order envelopes() gave them. The
    // comparison can ask for interest and balances many times over; sums that need no order use
    // unarchivedEnvelopes() instead.
    std::stable_sort(items.begin(), items.end(), LineItemOrder{lineItemOrdering()});
    return items;
}

QList<ManagedLineItem *> ManagedDebtObject::unarchivedSortedEnvelopes() const
{
    return unarchivedObjectsInArray(sortedEnvelopes());
}

ManagedLineItem *ManagedDebtObject::firstEnvelope() const
{
    const QList<ManagedLineItem *> items = unarchivedSortedEnvelopes();
    return items.isEmpty() ? nullptr : items.first();
}

// Looks for a balance other than zero, so an overpaid line item qualifies too: with balances 0, -5
// and 20 in the debt's order, the one at -5 is returned. When they are all zero the first line
// item stands in, and null comes back only if there is no unarchived line item.
ManagedLineItem *ManagedDebtObject::firstNonZeroEnvelope() const
{
    const QList<ManagedLineItem *> items = unarchivedSortedEnvelopes();
    for (ManagedLineItem *item : items)
        if (!item->balance().isZero())
            return item;
    return items.isEmpty() ? nullptr : items.first();
}

ManagedLineItem *ManagedDebtObject::primaryLineItem() const
{
    // A purchase line item wins whatever its balance, even at zero.
    if (ManagedLineItem *purchases = purchaseEnvelope())
        return purchases;
    return firstNonZeroEnvelope();
}

ManagedEnvelopeObject *ManagedDebtObject::primaryEnvelope() const
{
    return primaryLineItem();
}

ManagedEnvelopeObject *ManagedDebtObject::paymentEnvelope() const
{
    // Payments pass over the purchase line item's precedence and go by the debt's order alone, so
    // this can differ from primaryEnvelope().
    return firstNonZeroEnvelope();
}

ManagedLineItem *ManagedDebtObject::envelopeWithName(const QString &name) const
{
    // Names need not be unique: the first match in the debt's order is returned, and archived line
    // items are not found.
    for (ManagedLineItem *item : unarchivedSortedEnvelopes())
        if (item->name() == name)
            return item;
    return nullptr;
}

bool ManagedDebtObject::isComplex() const
{
    const QList<ManagedLineItem *> items = unarchivedObjectsInArray(envelopes());
    // The maximum payment is tested for being set, not for its amount, so a stored maximum of zero
    // makes the debt complex as well.
    if (items.size() > 1 || maximumPayment() || !escrowAmount().isZero() || isRevolving())
        return true;
    // Has to come before the last line, since firstEnvelope() is null when there are no line
    // items.
    if (items.isEmpty())
        return false;
    return firstEnvelope()->isComplex();
}

// ---- money ----

Decimal ManagedDebtObject::balance() const
{
    Decimal sum;
    for (ManagedLineItem *item : envelopes())
        if (!item->isDeleted())
            sum += item->balance();
    return sum;
}

Decimal ManagedDebtObject::occurrencesPerYear() const
{
    return Decimal::fromFloat(repeatRuleFields().repeatTimesPerYear());
}

Decimal ManagedDebtObject::periodicInterest(const Decimal &principal, const Decimal &rate) const
{
    // Computed, not looked up: the shared cache builds a text key for every call, which costs
    // more than the two products and the division it saves.
    return ActionObject::periodicInterest(principal, rate, periodsPerYearForInterest());
}

Decimal ManagedDebtObject::periodsPerYearForInterest() const
{
    // While the run's value is held, a change to the repeat rule does not reach the interest until
    // initializeForReportWithSortOrder() clears it. Outside a run the value follows the rule on
    // each call.
    return m_runPeriodsPerYear ? *m_runPeriodsPerYear : multiplierForCompounding();
}

QList<ManagedLineItem *> ManagedDebtObject::unarchivedEnvelopes() const
{
    QList<ManagedLineItem *> items = envelopes();
    items.removeIf([](const ManagedLineItem *item) { return item->isDeleted() || item->archived(); });
    return items;
}

namespace {

// The stored debt as the plan measures read it: its unarchived line items as they stand.
class StoredMeasured : public DebtMeasures::Debt
{
public:
    // The list is taken once, so an index means the same line item for as long as the adapter
    // lives. The debt is held by reference and must outlive it.
    explicit StoredMeasured(const ManagedDebtObject &debt) : m_debt(debt), m_items(debt.unarchivedEnvelopes())
    {
    }

    // Takes in archived line items, which m_items leaves out, so what is owed can be more than the
    // balances of the indexed line items add up to.
    Decimal owed() const override { return m_debt.balance(); }
    QDate dueDate() const override { return m_debt.nextDate(); }
    qsizetype lineItemCount() const override { return m_items.size(); }
    Decimal lineItemInterest(qsizetype index, const QDate &date) override
    {
        return m_items.at(index)->interestOnDate(date);
    }
    Decimal lineItemMinimum(qsizetype index, const QDate &date, const Decimal &pendingInterest) override
    {
        ManagedLineItem *item = m_items.at(index);
        // The minimum is taken on the line item's present balance whatever the date; interest
        // still to come is passed beside it, not added to it here.
        return item->minimumFeeOnDate(date, item->balance(), pendingInterest);
    }
    Composition minimumComposition() const override { return m_debt.minimumComposition(); }
    std::optional<Decimal> enforcedMinimum() const override { return m_debt.enforcedMinimumPayment(); }
    Decimal additionalFees() const override { return m_debt.additionalFeesOnDate(m_debt.nextDate()); }
    DebtMeasures::PeriodStarts rateStarts() const override { return periodStarts(true); }
    DebtMeasures::PeriodStarts minimumStarts() const override { return periodStarts(false); }

    const QList<ManagedLineItem *> &items() const { return m_items; }

private:
    // The start dates of every period of the kind, archived line items and periods included.
    DebtMeasures::PeriodStarts periodStarts(bool rates) const
    {
        DebtMeasures::PeriodStarts starts;
        for (ManagedLineItem *item : m_debt.envelopes()) {
            if (item->isDeleted())
                continue;
            QList<QDate> dates;
            // Dates are gathered in the order each line item lists its periods and are not sorted
            // or filtered here, so past dates are among them.
            for (ManagedRateObject *period : rates ? item->rates() : item->minimumFees())
                dates << period->startDate();
            starts << dates;
        }
        return starts;
    }

    const ManagedDebtObject &m_debt;
    QList<ManagedLineItem *> m_items;
};

// One measure of the debt as it stands.
template <class Measure> auto measured(const ManagedDebtObject &debt, Measure measure)
{
    // The adapter lives only for this call, so a measure has to return a value and must not keep a
    // reference into it.
    StoredMeasured stored(debt);
    return measure(DebtMeasures(stored));
}

} // namespace

ManagedDebtObject::LineItemAmounts ManagedDebtObject::interestAndFeeDictionaryOnDate(const QDate &date) const
{
    // Each line item's own amount: no order is needed, and ordering by interest would compute it
    // twice over.
    LineItemAmounts interest;
    for (ManagedLineItem *item : unarchivedEnvelopes())
        interest.insert(item, item->interestOnDate(date));
    return interest;
}

Decimal ManagedDebtObject::interestAndFeeOnDate(const QDate &date) const
{
    return measured(*this, [&date](const DebtMeasures &m) { return m.interestAndFeeOnDate(date); });
}

Decimal ManagedDebtObject::interestAndFee() const
{
    return measured(*this, [](const DebtMeasures &m) { return m.interestAndFee(); });
}

ManagedDebtObject::LineItemAmounts
ManagedDebtObject::applyInterestAndFeeOnDate(const QDate &date, const LineItemAmounts &interest)
{
    // Collects what each line item reports as applied, which is kept apart from the interest
    // passed in. A line item missing from `interest` is given a default amount of zero, and
    // archived ones are not touched.
    LineItemAmounts applied;
    const QList<ManagedLineItem *> items = unarchivedEnvelopes();
    for (ManagedLineItem *item : items)
        applied.insert(item, item->applyInterest(interest.value(item), date));
    return applied;
}

Decimal ManagedDebtObject::effectiveInterestRateOnDate(const QDate &date) const
{
    return measured(*this, [&date](const DebtMeasures &m) { return m.effectiveInterestRateOnDate(date); });
}

Decimal ManagedDebtObject::effectiveInterestRate() const
{
    return measured(*this, [](const DebtMeasures &m) { return m.effectiveInterestRate(); });
}

Decimal ManagedDebtObject::minimumFeeOnDate(const QDate &date, const LineItemAmounts &pendingInterest) const
{
    StoredMeasured stored(*this);
    // DebtMeasures knows line items by index only, so the amounts must be in the order of
    // stored.items(), one for each. A line item without an entry in the hash still adds a zero;
    // skipping it would shift the amounts of those after it.
    std::vector<Decimal> pending;
    for (ManagedLineItem *item : stored.items())
        pending.push_back(pendingInterest.value(item));
    return DebtMeasures(stored).uncappedMinimumFeeOnDate(date, pending);
}

// The date is not used: escrow and the annual fee's share are the same on every date, and escrow
// depends on today's balance.
Decimal ManagedDebtObject::additionalFeesOnDate(const QDate &) const
{
    return DebtTerms::additionalFees(escrowAmount(), paymentTowardsAnnualFee());
}

Decimal ManagedDebtObject::paymentTowardsAnnualFee() const
{
    return DebtTerms::annualFeeShare(annualFee(), occurrencesPerYear());
}

Decimal ManagedDebtObject::minimumFeeOnDate(const QDate &date) const
{
    return measured(*this, [&date](const DebtMeasures &m) { return m.minimumFeeOnDate(date); });
}

Decimal ManagedDebtObject::minimumFee() const
{
    return measured(*this, [](const DebtMeasures &m) { return m.minimumFee(); });
}

Decimal ManagedDebtObject::minimumFeeAsPercentageOfBalance() const
{
    return measured(*this, [](const DebtMeasures &m) { return m.minimumFeeAsPercentageOfBalance(); });
}

Decimal ManagedDebtObject::dolpScore() const
{
    return measured(*this, [](const DebtMeasures &m) { return m.dolpScore(); });
}

Decimal ManagedDebtObject::yearlyMinimumFees() const
{
    // Projects the present minimum over a year without lowering it as the debt is paid: a minimum
    // of 25 with 12 occurrences a year gives 300.
    return minimumFee() * occurrencesPerYear();
}

RateComparison ManagedDebtObject::nextEffectiveInterestRateIncreaseDate() const
{
    return measured(*this, [](const DebtMeasures &m) { return m.nextEffectiveInterestRateIncreaseDate(); });
}

RateComparison ManagedDebtObject::nextEffectiveInterestRateDecreaseDate() const
{
    return measured(*this, [](const DebtMeasures &m) { return m.nextEffectiveInterestRateDecreaseDate(); });
}

RateComparison ManagedDebtObject::nextInterestAndFeeIncreaseDate() const
{
    return measured(*this, [](const DebtMeasures &m) { return m.nextInterestAndFeeIncreaseDate(); });
}

RateComparison ManagedDebtObject::nextInterestAndFeeDecreaseDate() const
{
    return measured(*this, [](const DebtMeasures &m) { return m.nextInterestAndFeeDecreaseDate(); });
}

RateComparison ManagedDebtObject::nextMinimumFeeIncreaseDate() const
{
    return measured(*this, [](const DebtMeasures &m) { return m.nextMinimumFeeIncreaseDate(); });
}

RateComparison ManagedDebtObject::nextMinimumFeeDecreaseDate() const
{
    return measured(*this, [](const DebtMeasures &m) { return m.nextMinimumFeeDecreaseDate(); });
}

Decimal ManagedDebtObject::highestFutureEffectiveInterestRate() const
{
    return measured(*this, [](const DebtMeasures &m) { return m.highestFutureEffectiveInterestRate(); });
}

Decimal ManagedDebtObject::highestFutureInterestAndFee() const
{
    return measured(*this, [](const DebtMeasures &m) { return m.highestFutureInterestAndFee(); });
}

Decimal ManagedDebtObject::highestFutureMinimumFee() const
{
    return measured(*this, [](const DebtMeasures &m) { return m.highestFutureMinimumFee(); });
}

Decimal ManagedDebtObject::availableCredit() const
{
    return DebtTerms::availableCredit(isRevolving(), creditLimit(), balance());
}

Decimal ManagedDebtObject::totalCreditLimits() const
{
    Decimal sum;
    // Goes through the debts of the whole context, not just this one. Limits that are unset or
    // zero add nothing: 5000, none and 0 come to 5000.
    for (ManagedDebtObject *debt : allDebtsInContext(context()))
        if (const std::optional<Decimal> limit = debt->creditLimit(); limit && !limit->isZero())
            sum += *limit;
    return sum;
}

Decimal ManagedDebtObject::totalAvailableCredit() const
{
    // This debt only supplies the context; the total covers the context's debts together.
    return totalAvailableCreditInContext(context());
}

Decimal ManagedDebtObject::amountUntil(const QDate &limit) const
{
    RepeatRule rule = repeatRuleFields();
    // Without a valid next date, or with the first one already past the limit, there is nothing to
    // add up.
    if (!rule.nextDate.isValid() || rule.nextDate > limit)
        return Decimal();
    // Declared before the engine that is given it, so it is destroyed after the engine.
    DateInfoCache cache;
    NextDateEngine engine(rule, cache);
    const QDate today = Clock::today();
    // The minimums of later dates are taken on today's balances.
    Decimal sum;
    DateInfo occurrence = engine.nextDateInfo();
    // The limit day itself is included. The guard ends the walk after 100000 occurrences if
    // neither the dates nor the limit has done so.
    for (int guard = 0; occurrence.date.isValid() && occurrence.date <= limit && guard < 100000; ++guard) {
        // Overdue occurrences are walked through but not counted. For a monthly debt due 1
        // January, with today 15 February and the limit 31 March, January and February are passed
        // over and only 1 March adds its minimum.
        if (occurrence.date >= today)
            sum += minimumFeeOnDate(occurrence.date);
        const DateInfoPtr next = engine.dateAfterDateInfo(occurrence);
        // A rule with no further date ends the walk, and so does one whose date fails to move
        // forward, which would otherwise be counted again and again.
        if (!next || next->date <= occurrence.date)
            break;
        occurrence = *next;
    }
    return sum;
}

void ManagedDebtObject::refreshUpcomingAmount()
{
    // Does nothing until setCanRefreshUpcomingAmount(true) has been called, since the permission
    // starts out false.
    if (!loaded() || !shouldRefreshUpcomingAmount() || !context())
        return;
    // The setting is a number of days: with 30, the sum runs from today through the day 30 days
    // ahead.
    const QDate limit = Clock::today().addDays(UserDefaults::standard().intValue(SnapshotDurationSetting));
    const Decimal upcoming = amountUntil(limit);
    // Comes before undo registration is suspended, so that edits already waiting are processed
    // while it is still on. In the other order they would be processed during the suspension.
    context()->processPendingChanges();
    ObjectContext::UndoRegistrationSuspender quiet(*context());
    // The amount is derived, so it is stored only when it differs; an unchanged value causes no
    // write. The suspension above lasts until the method returns and covers this write.
    if (upcoming != amountToEndOfMonth())
        setAmountToEndOfMonth(upcoming);
}

bool ManagedDebtObject::shouldRefreshUpcomingAmount() const
{
    // In a report context the stored amount is left alone, however often balances change during
    // the run.
    return m_canRefreshUpcomingAmount && !inReportObjectContext();
}

// ---- the run ----

void ManagedDebtObject::initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options)
{
    ManagedPaymentSourceObject::initializeForReportWithSortOrder(sortOrder, options);
    // Cleared on each call, including the one with -1 on insert and fetch, so that a value from an
    // earlier run cannot survive into the next.
    m_runPeriodsPerYear.reset();
    if (sortOrder != -1 && inReportMode())
        m_runPeriodsPerYear = multiplierForCompounding();
    for (ManagedLineItem *item : unarchivedSortedEnvelopes())
        item->initializeForReportWithSortOrder(sortOrder, options);
    if (IncomeDateMapping::applies(*this, options))
        IncomeDateMapping::mapFirstOccurrence(*this, account());
}

bool ManagedDebtObject::isActive() const
{
    // Only an exact zero rules the debt out here: one overpaid to -20 can still be active. The
    // balance counts archived line items, so one of those can keep the debt in the run too.
    return !balance().isZero() && ManagedPaymentSourceObject::isActive();
}

QDate ManagedDebtObject::advanceToNextDateWithOptions(const QVariantMap &options)
{
    setBillingPeriod(billingPeriod() + Decimal(1));
    // The sunset belongs to the occurrence that just ran: it is recorded under that event's date,
    // so a rollback to any day up to the next due date keeps it, and one to that event redoes it.
    const QDate ran = eventDate();
    // The event date is read before this call because the call moves the debt on to its next
    // occurrence.
    const QDate next = ManagedPaymentSourceObject::advanceToNextDateWithOptions(options);
    for (ManagedLineItem *item : unarchivedSortedEnvelopes())
        item->sunsetOnDate(next, ran);
    return next;
}

QDate ManagedDebtObject::rollbackToLastDate()
{
    const QDate date = ManagedPaymentSourceObject::rollbackToLastDate();
    // The due date and the event date can differ when occurrences are mapped to income dates.
    // Suppose a debt due on the 15th ran on the 10th: restoring from before the 15th could pick up
    // the balance left by that very run, so the record's event date, the 10th, is used. Without a
    // record the due date serves.
    const DateInfoPtr record = cachedDateInfoForDate(date);
    restoreEnvelopeBalancesFromBeforeDate(record ? record->eventDate() : date);
    // Undoes the +1 of the advance, which keeps the count in step with the occurrences run.
    setBillingPeriod(billingPeriod() - Decimal(1));
    return date;
}

QDate ManagedDebtObject::rollbackToBeforeDate(const QDate &date)
{
    const QDate result = ManagedPaymentSourceObject::rollbackToBeforeDate(date);
    // Uses the date the caller asked for and not the date the schedule landed on, which is only
    // passed back.
    restoreEnvelopeBalancesFromBeforeDate(date);
    return result;
}

void ManagedDebtObject::restoreEnvelopeBalancesFromBeforeDate(const QDate &date)
{
    // The history from the date on is dropped at once: a line item that records nothing after
    // the rollback (one emptied by a sunset) must not bring back a balance of the undone future.
    for (ManagedLineItem *item : sortedEnvelopes()) {
        // The list was sorted before the first balance is put back, so restoring one line item
        // cannot reorder those still to come. Archived line items are in it as well.
        item->restoreAmountFromBeforeDate(date);
        item->discardHistoryFromDate(date);
        item->setFutureImperfect(true);
    }
}

DateInfoPtr ManagedDebtObject::dateAfter(const QDate &date, qint32 dayIndex, quint32 repeatTimes,
                                         const QVariantMap &options)
{
    DateInfoPtr record = ManagedPaymentSourceObject::dateAfter(date, dayIndex, repeatTimes, options);
    const ManagedAccountObject *payer = account();
    // Without a following occurrence, a paying account or a mapping that applies, the payment
    // source's own record is returned unmapped.
    if (!record || !payer || !IncomeDateMapping::applies(*this, options))
        return record;
    // The occurrence this one follows in the chain is the one just before it.
    const QDate previous = cachedDateInfoForDate(date, dayIndex) ? date : QDate();
    // The record is changed in place. `previous` is an invalid date when the search began on a day
    // that is no cached occurrence, so the mapping is then given no earlier occurrence to go by.
    IncomeDateMapping::mapRecord(*record, previous, [payer](const QDate &due) {
        return IncomeDateMapping::lastIncomeDateBefore(payer, due);
    });
    return record;
}

AdvancingRows ManagedDebtObject::advancingCallbackWithDateInfo(const DateInfo &dateInfo)
{
    return DebtRunSteps::advancingEntries(*this, dateInfo);
}

QStringList ManagedDebtObject::associatedAccounts() const
{
    QStringList names{accountName()};
    if (isRevolving())
        names << name();
    return names;
}

void ManagedDebtObject::chargeAmount(const Decimal &amount, const QDate &date)
{
    DebtRunSteps::charge(*this, amount, date);
}

void ManagedDebtObject::validateChargeOfAmount(const Decimal &amount) const
{
    DebtRunSteps::validateCharge(*this, amount);
}
