/*
 * Works out what one part of a debt owes, from its interest and minimum periods, and carries its
 * balance through a simulated run. Periods are linked and observed together, so an edit travels
 * from period to line item and on to the debt. A run begins with initializeForReportWithSortOrder,
 * which snapshots the periods and starts m_state, the state shared by interest, charges, payments,
 * rollbacks and sunsets. Those steps load the current balance into m_state, apply a rule there and
 * store the result back. Real transactions and balance adjustments are handed to LineItemLedger
 * instead.
 */
#include "finance/ManagedLineItem.h"

#include "finance/LineItemLedger.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedRateObject.h"
#include "finance/UndoGroup.h"
#include "foundation/ApplicationServices.h"
#include "foundation/DataModel.h"
#include "foundation/DocumentServices.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/store/ObjectContext.h"

#include <algorithm>

namespace {

QList<ManagedRateObject *> sortedByStartDate(QList<ManagedRateObject *> periods)
{
    // The sort is stable, so periods with the same start date keep their relation order.
    // activeObjectInArray searches from the end, so the last of such equals is the one that
    // applies.
    std::stable_sort(periods.begin(), periods.end(),
                     [](const ManagedRateObject *a, const ManagedRateObject *b) {
                         return a->startDate() < b->startDate();
                     });
    return periods;
}

// Every stored attribute of a period, so any edit re-announces the line item's period lists.
QStringList periodAttributeKeys(const ManagedObject *period)
{
    QStringList keys;
    for (const auto &attribute : period->entity()->attributes())
        if (!attribute->transient)
            keys.append(attribute->name);
    return keys;
}

} // namespace

QString ManagedLineItem::entityName()
{
    return DataModel::LineItem;
}

ManagedLineItem *ManagedLineItem::sunsetDestination() const
{
    return toOneOf<ManagedLineItem>(SunsetDestinationKey);
}

ManagedDebtObject *ManagedLineItem::debt() const
{
    return toOneOf<ManagedDebtObject>(DebtKey);
}

void ManagedLineItem::setDebt(ManagedDebtObject *debt)
{
    setToOneOf(DebtKey, debt);
}

QList<ManagedRateObject *> ManagedLineItem::rates() const
{
    return toManyOf<ManagedRateObject>(RatesKey);
}

QList<ManagedRateObject *> ManagedLineItem::minimumFees() const
{
    return toManyOf<ManagedRateObject>(MinimumFeesKey);
}

ManagedPaymentSourceObject *ManagedLineItem::paymentSource() const
{
    return debt();
}

QString ManagedLineItem::defaultName() const
{
    return QStringLiteral("Line Item");
}

// Does nothing beyond the envelope's defaults without a context, since the two periods have to be
// inserted into one.
void ManagedLineItem::setDefaultOrder()
{
    ManagedEnvelopeObject::setDefaultOrder();
    if (!context())
        return;
    if (auto *rate = dynamic_cast<ManagedRateObject *>(context()->insertNewObject(DataModel::Rate))) {
        // The period is attached before its start date is set, so by then it is already linked to
        // this line item and, outside a report context, observed.
        addRatesObject(rate);
        rate->setStartDateToNextAvailable();
    }
    if (auto *minimum =
            dynamic_cast<ManagedRateObject *>(context()->insertNewObject(DataModel::MinimumPayment))) {
        addMinimumFeesObject(minimum);
        minimum->setStartDateToNextAvailable();
    }
}

void ManagedLineItem::awakeFromFetch()
{
    ManagedEnvelopeObject::awakeFromFetch();
    // An archived line item that still holds money would hide that money from every total. The
    // check waits until the whole document has loaded, and finds the line item again by id, so
    // it never touches an object or a context that went away meanwhile.
    if (archived() && context()) {
        const uint64_t serial = context()->serial();
        const ObjectId id = objectId();
        MainThread::performAfter(0, [serial, id] { unarchiveIfHoldingMoney(serial, id); });
    }
    // These are the unfiltered relations, so archived periods are observed too.
    for (ManagedRateObject *period : rates() + minimumFees())
        startObserving(period);
    // The debt is asked to observe this line item in turn, which completes the chain that carries
    // a period edit up to it.
    if (ManagedDebtObject *owner = debt())
        owner->startObserving(this);
}

// Runs later than the load that scheduled it, so the services, document, context or line item may
// be gone; a failed lookup at any stage ends it quietly. The archived flag is tested again because
// it may have been cleared in the meantime.
void ManagedLineItem::unarchiveIfHoldingMoney(uint64_t contextSerial, const ObjectId &id)
{
    ApplicationServices *services = ApplicationServices::shared();
    DocumentServices *owner = services ? services->documentForContextSerial(contextSerial) : nullptr;
    ObjectContext *objects = owner ? owner->managedObjectContext() : nullptr;
    auto *lineItem = objects ? dynamic_cast<ManagedLineItem *>(objects->objectWithId(id)) : nullptr;
    if (!lineItem || !lineItem->archived())
        return;
    // A report run may be copying these objects on a worker at this moment.
    ObjectContext::Locker locker(*objects);
    // An audit without a result counts as money being there. A balance of 0 leaves the line item
    // archived, while 25, -25 or no value brings it back.
    const std::optional<Decimal> audited = lineItem->auditedBalance();
    if (!audited || !audited->isZero())
        lineItem->setArchived(false);
}

// ---- balance modes ----

void ManagedLineItem::prepForROC()
{
    // Outside report mode the balance is left as it is. An audit without a result starts the
    // simulation from zero.
    if (inReportMode())
        setBalance(auditedBalance().value_or(Decimal()));
}

// ---- periods ----

QList<ManagedRateObject *> ManagedLineItem::sortedRates() const
{
    return sortedByStartDate(rates());
}

QList<ManagedRateObject *> ManagedLineItem::sortedMinimumFees() const
{
    return sortedByStartDate(minimumFees());
}

// Reads the relation afresh and ignores the run's caches, which are themselves filled from here.
QList<ManagedRateObject *> ManagedLineItem::unarchivedSorted(const PropertyKey &key) const
{
    return unarchivedObjectsInArray(sortedByStartDate(toManyOf<ManagedRateObject>(key)));
}

// During a run this is the snapshot taken by initializeForReportWithSortOrder; otherwise the list
// is sorted and filtered again at every call.
QList<ManagedRateObject *> ManagedLineItem::unarchivedSortedRates() const
{
    return m_cachedRates ? *m_cachedRates : unarchivedSorted(RatesKey);
}

QList<ManagedRateObject *> ManagedLineItem::unarchivedSortedMinimumFees() const
{
    return m_cachedMinimumFees ? *m_cachedMinimumFees : unarchivedSorted(MinimumFeesKey);
}

// Bypasses the cached list, so it reflects the periods as they are now, even when a snapshot
// exists.
ManagedRateObject *ManagedLineItem::firstRate() const
{
    const QList<ManagedRateObject *> periods = unarchivedSorted(RatesKey);
    return periods.isEmpty() ? nullptr : periods.first();
}

ManagedRateObject *ManagedLineItem::firstMinimumFee() const
{
    const QList<ManagedRateObject *> periods = unarchivedSorted(MinimumFeesKey);
    return periods.isEmpty() ? nullptr : periods.first();
}

// Observation starts before the link is made. Both steps sit in one undo group.
void ManagedLineItem::addPeriod(ManagedRateObject *period, const PropertyKey &key)
{
    if (!period)
        return;
    UndoGroup group(context() ? context()->undoManager() : nullptr);
    startObserving(period);
    addObject(period, key);
}

void ManagedLineItem::removePeriod(ManagedRateObject *period, const PropertyKey &key)
{
    if (!period)
        return;
    UndoGroup group(context() ? context()->undoManager() : nullptr);
    // Whether the period is the first has to be settled before the removal, because the list no
    // longer holds it afterwards.
    const QList<ManagedRateObject *> before = unarchivedSorted(key);
    const bool wasFirst = !before.isEmpty() && before.first() == period;
    stopObserving(period);
    removeObject(period, key);
    // Losing the earliest period can leave days with no period of their own. With starts on 1
    // January and 1 March, removing January leaves March alone, so the remaining list, read again,
    // goes to coverFromDay with the debt's next date. Removing March needs nothing, as January
    // simply stays active. Without a debt the date passed is invalid.
    if (wasFirst)
        ManagedRateObject::coverFromDay(unarchivedSorted(key), debt() ? debt()->nextDate() : QDate());
}

void ManagedLineItem::addRatesObject(ManagedRateObject *period)
{
    addPeriod(period, RatesKey);
}

void ManagedLineItem::removeRatesObject(ManagedRateObject *period)
{
    removePeriod(period, RatesKey);
}

void ManagedLineItem::addMinimumFeesObject(ManagedRateObject *period)
{
    addPeriod(period, MinimumFeesKey);
}

void ManagedLineItem::removeMinimumFeesObject(ManagedRateObject *period)
{
    removePeriod(period, MinimumFeesKey);
}

// Report contexts get no observers. An object already observed by this line item is skipped, so
// its keys are not registered twice when loading and adding both lead here. Periods are also
// watched attribute by attribute; other objects get the envelope's handling alone.
void ManagedLineItem::startObserving(ManagedCorvalenObject *object)
{
    if (!object || inReportObjectContext() || object->observer() == this)
        return;
    ManagedEnvelopeObject::startObserving(object);
    if (dynamic_cast<ManagedRateObject *>(object))
        observeObject(object, periodAttributeKeys(object));
}

void ManagedLineItem::stopObserving(ManagedCorvalenObject *object)
{
    if (!object || inReportObjectContext() || object->observer() != this)
        return;
    // Undoes startObserving in reverse: the key observations go first, then the envelope's link.
    stopObservingObject(object);
    ManagedEnvelopeObject::stopObserving(object);
}

void ManagedLineItem::observeValueForKeyPath(const QString &keyPath, Observable *object,
                                             const ValueChange &change)
{
    // Neither the key path nor the list the period belongs to is examined: a change to a rate
    // period announces the minimum periods as well, and the other way round.
    if (dynamic_cast<ManagedRateObject *>(object)) {
        // The minimum follows its periods, so the debt watching it hears of the edit too.
        updateValueForKeys({RatesKey, MinimumFeesKey, QStringLiteral("minimumFee")});
        return;
    }
    ManagedEnvelopeObject::observeValueForKeyPath(keyPath, object, change);
}

// The list must be in ascending order of start date. With starts on 1 January, 1 March and 1 June,
// 15 April gives the March period and 1 March gives it too, while a day in the previous December
// falls through to January.
ManagedRateObject *ManagedLineItem::activeObjectInArray(const QList<ManagedRateObject *> &periods,
                                                        const QDate &date)
{
    if (periods.isEmpty())
        return nullptr;
    for (auto it = periods.crbegin(); it != periods.crend(); ++it)
        if ((*it)->startDate() <= date)
            return *it;
    return periods.first();
}

ManagedRateObject *ManagedLineItem::activeRateOnDate(const QDate &date) const
{
    return activeObjectInArray(unarchivedSortedRates(), date);
}

ManagedRateObject *ManagedLineItem::activeMinimumFeeOnDate(const QDate &date) const
{
    return activeObjectInArray(unarchivedSortedMinimumFees(), date);
}

bool ManagedLineItem::isComplex() const
{
    const QList<ManagedRateObject *> rates = unarchivedSortedRates();
    const QList<ManagedRateObject *> minimums = unarchivedSortedMinimumFees();
    if (rates.size() > 1 || minimums.size() > 1)
        return true;
    // With at most one period in each list, an empty list settles the answer as not complex,
    // without asking the period in the other.
    if (rates.isEmpty() || minimums.isEmpty())
        return false;
    return rates.first()->isComplex() || minimums.first()->isComplex();
}

// ---- interest and minimum ----

std::vector<RatePeriod> ManagedLineItem::periodValues(const QList<ManagedRateObject *> &periods)
{
    // Copies the periods into plain values in the same order, so RatePeriod::active can choose
    // among them without going back to the managed objects.
    std::vector<RatePeriod> values;
    values.reserve(size_t(periods.size()));
    for (const ManagedRateObject *period : periods)
        values.push_back(period->ratePeriod());
    return values;
}

Decimal ManagedLineItem::interestOnDate(const QDate &date, const Decimal &amount)
{
    LineItemState &state = stateWithBalance();
    ManagedDebtObject *owner = debt();
    const int billingPeriod = owner ? int(owner->billingPeriod().toInt64()) : 0;
    const int grace = owner ? owner->gracePeriods() : 0;
    // The period is looked up only when the rule will charge by it.
    std::optional<RatePeriod> stored;
    // Stays null without a debt, with a balance of zero or less, or with no period to use. It may
    // point into `stored`, which is therefore declared outside the branch and lives until the rule
    // has run.
    const RatePeriod *rate = nullptr;
    // The test is on the line item's own balance, not on `amount`: with a balance of 0, no rate is
    // looked up even when the amount asked about is 500.
    if (owner && state.balance.isPositive()) {
        if (m_ratePeriods)
            rate = RatePeriod::active(*m_ratePeriods, date);
        else if (const ManagedRateObject *period = activeRateOnDate(date))
            rate = &stored.emplace(period->ratePeriod());
    }
    // The rule is called even with a null rate. Without a debt, the billing period, grace and
    // periods per year all go in as zero.
    return state.interest(rate, amount, billingPeriod, grace,
                          owner ? owner->periodsPerYearForInterest() : Decimal());
}

Decimal ManagedLineItem::interestOnDate(const QDate &date)
{
    return interestOnDate(date, balance());
}

// No value means the interest cannot be told yet, because the debt is absent or not loaded; a zero
// is a real result.
std::optional<Decimal> ManagedLineItem::interestOnNextDate()
{
    ManagedDebtObject *owner = debt();
    if (!owner || !owner->loaded())
        return std::nullopt;
    return interestOnDate(owner->nextDate());
}

// The caller supplies the pending interest, so a run that has already worked it out need not do so
// twice. A zero amount or a missing debt gives zero, but a negative amount still goes to the rule.
Decimal ManagedLineItem::minimumFeeOnDate(const QDate &date, const Decimal &amount,
                                          const Decimal &pendingInterest)
{
    ManagedDebtObject *owner = debt();
    if (amount.isZero() || !owner)
        return Decimal();
    std::optional<RatePeriod> stored;
    const RatePeriod *rule = nullptr;
    if (m_minimumPeriods)
        rule = RatePeriod::active(*m_minimumPeriods, date);
    else if (const ManagedRateObject *period = activeMinimumFeeOnDate(date))
        rule = &stored.emplace(period->ratePeriod());
    return LineItemState::minimum(rule, amount, pendingInterest, owner->periodsPerYearForInterest());
}

// Works out the interest on the same amount first, which also loads the balance into m_state.
Decimal ManagedLineItem::minimumFeeOnDate(const QDate &date, const Decimal &amount)
{
    return minimumFeeOnDate(date, amount, interestOnDate(date, amount));
}

Decimal ManagedLineItem::minimumFeeOnDate(const QDate &date)
{
    return minimumFeeOnDate(date, balance());
}

std::optional<Decimal> ManagedLineItem::minimumFee()
{
    ManagedDebtObject *owner = debt();
    if (!owner || !owner->loaded())
        return std::nullopt;
    return minimumFeeOnDate(owner->nextDate());
}

// ---- simulation ----

void ManagedLineItem::initializeForReportWithSortOrder(int sortOrder, const QVariantMap &)
{
    // The ledger balance is taken before anything is reset, and an audit without a result counts
    // as zero.
    const Decimal start = auditedBalance().value_or(Decimal());
    if (sortOrder != -1) {
        m_cachedRates = unarchivedSorted(RatesKey);
        m_cachedMinimumFees = unarchivedSorted(MinimumFeesKey);
        // The run charges by the periods' values: they cannot change inside a report context.
        m_ratePeriods.reset();
        // Clearing both value lists first keeps an earlier run's values from being used outside
        // report mode, where interest and minimums go through the period objects instead.
        m_minimumPeriods.reset();
        if (inReportMode()) {
            m_ratePeriods = periodValues(*m_cachedRates);
            m_minimumPeriods = periodValues(*m_cachedMinimumFees);
        }
        if (inReportMode())
            setBalance(start);
    }
    // Happens for every sort order, including -1, which leaves the period caches and the line
    // item's balance alone.
    m_state.start(start);
}

// The returned state is a working copy as far as the balance goes: a change made to it reaches the
// line item through keepStateBalance. A setBalance between the two calls would be overwritten.
LineItemState &ManagedLineItem::stateWithBalance()
{
    m_state.balance = balance();
    return m_state;
}

Decimal ManagedLineItem::applyInterest(const Decimal &interest, const QDate &date)
{
    LineItemState &state = stateWithBalance();
    // With nothing owed and no credit, the interest is dropped before the rule sees it, and the
    // caller is told that nothing was added.
    if (state.balance.isZero())
        return Decimal();
    const Decimal added = state.applyInterest(interest, date);
    keepStateBalance();
    return added;
}

void ManagedLineItem::chargeAmount(const Decimal &amount, const QDate &date)
{
    stateWithBalance().charge(amount, date);
    keepStateBalance();
}

void ManagedLineItem::makePayment(const Decimal &amount, const QDate &date)
{
    // When the rule raises for an overpayment, the write-back below is not reached, so the line
    // item keeps its balance from before the payment.
    stateWithBalance().pay(amount, date);
    keepStateBalance();
}

// Records the given amount in the history as it stands; the current balance is neither read nor
// changed.
void ManagedLineItem::saveAmount(const Decimal &amount, const QDate &date)
{
    m_state.history.record(amount, date);
}

void ManagedLineItem::restoreAmountFromBeforeDate(const QDate &date)
{
    // The balance is written back when the state reports that it restored one, and is otherwise
    // left untouched.
    if (stateWithBalance().restoreFromBeforeDate(date))
        keepStateBalance();
}

// Trims the history without rolling the balance back; restoreAmountFromBeforeDate does that.
void ManagedLineItem::discardHistoryFromDate(const QDate &date)
{
    m_state.history.discardFrom(date);
}

void ManagedLineItem::sunsetOnDate(const QDate &date, const QDate &recordedOn)
{
    ManagedLineItem *destination = sunsetDestination();
    // A file may still name the line item as its own destination: it keeps its balance.
    if (!destination || destination == this)
        return;
    // Refers to the destination's own m_state, loaded with its current balance, so the rule can
    // change both sides at once.
    LineItemState &into = destination->stateWithBalance();
    if (!stateWithBalance().sunsetInto(into, date, sunsetDate(), recordedOn))
        return;
    // Both balances are stored after a successful move. Storing just one would lose the moved
    // money or count it twice.
    destination->keepStateBalance();
    keepStateBalance();
}

// ---- ledger ----

QList<ManagedTransactionObject *> ManagedLineItem::associatedTransactions() const
{
    // The envelope's own list is the starting point that the ledger works from.
    return LineItemLedger::associatedTransactions(this, ManagedEnvelopeObject::associatedTransactions());
}

SharedBalanceSummary
ManagedLineItem::auditedBalanceForTransactions(const QList<ManagedTransactionObject *> &transactions)
{
    return LineItemLedger::summary(this, transactions);
}

bool ManagedLineItem::applyTransaction(ManagedTransactionObject *transaction)
{
    return LineItemLedger::applyTransaction(this, transaction);
}

// The correction argument is ignored, so a caller gets no suggested amount from here.
bool ManagedLineItem::canDeltaFunds(const Decimal &change, Error *error, std::optional<Decimal> *)
{
    return LineItemLedger::canDeltaFunds(this, change, error);
}

void ManagedLineItem::transfer(const Decimal &amount, ManagedBudgetObject *budget, const QDate &date)
{
    LineItemLedger::transfer(this, amount, budget, date);
}

void ManagedLineItem::pay(const Decimal &amount, ManagedDebtObject *target, const QDate &date)
{
    LineItemLedger::pay(this, amount, target, date);
}

void ManagedLineItem::setAdjustingBalance(const std::optional<Decimal> &newBalance)
{
    // A manual adjustment is dated today and entered as not cleared.
    setBalanceFromProxy(newBalance, Clock::today(), ManualAdjustmentName, ClearedState::NotCleared);
}

void ManagedLineItem::setBalanceFromProxy(const std::optional<Decimal> &newBalance, const QDate &date,
                                          const QString &name, ClearedState cleared)
{
    // An empty balance means zero: clearing a field that showed 250 asks the ledger to adjust the
    // line item to 0.
    LineItemLedger::adjust(this, newBalance.value_or(Decimal()), date, name, cleared);
}
