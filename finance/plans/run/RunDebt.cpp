/*
 * Plays a debt forward and back through a run on values copied from its stored object. The
 * constructor copies the terms and line items, and restart() puts the line items back to their
 * opening balances. Whatever changes a balance has to end in moved(), which sums the debt's
 * balance again, empties the kept measures and interest and tells the watching order. Interest and
 * plan measures are worked out on demand from that state and kept until the next move.
 * advanceToNextDate() and rollbackToBeforeDate() keep the schedule, the billing period and the
 * line items in step with one another.
 */
#include "finance/plans/run/RunDebt.h"
#include "finance/plans/run/RunDebtOrder.h"

#include "finance/IncomeDateMapping.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/rules/DebtTerms.h"
#include "finance/rules/LineItemOrdering.h"
#include "platform/Clock.h"

#include <algorithm>

RunDebt::RunDebt(ManagedDebtObject &stored, RunAccount *account, const RunIncomeDates *incomeDates)
    : ValueItem(stored, Kind::Debt), m_debtName(stored.name()), m_associatedAccounts(stored.associatedAccounts()),
      m_color(stored.color()), m_order(stored.order()), m_archived(stored.isArchivedObject()),
      m_revolving(stored.isRevolving()), m_creditLimit(stored.creditLimit()),
      m_maximumPayment(stored.maximumPayment()), m_enforcedMinimum(stored.enforcedMinimumPayment()),
      m_escrow(stored.storedEscrowAmount()), m_annualFee(stored.annualFee()),
      m_composition(stored.minimumComposition()), m_lineItemOrdering(stored.lineItemOrdering()),
      m_rounding(stored.minimumFeeRounding()), m_gracePeriods(stored.gracePeriods()),
      m_startingBillingPeriod(int(stored.billingPeriod().toInt64())),
      m_periodsPerYear(stored.multiplierForCompounding()), m_occurrencesPerYear(stored.occurrencesPerYear()),
      m_account(account), m_incomeDates(incomeDates)
{
    // Deleted line items are dropped before any index is taken, so a position in `stores` is the
    // same position in m_lineItems. The sunset destinations and the purchase line item below rely
    // on that.
    QList<ManagedLineItem *> stores;
    for (ManagedLineItem *item : stored.envelopes())
        if (!item->isDeleted())
            stores << item;
    for (ManagedLineItem *item : std::as_const(stores)) {
        m_lineItems.push_back(RunLineItem::fromStored(*item));
        m_rateStarts << m_lineItems.back().rateStarts;
        m_minimumStarts << m_lineItems.back().minimumStarts;
    }
    // Destinations need a second pass, as a line item may name one that comes later in the list. A
    // deleted destination is not in `stores`, so indexOf() gives -1, which advanceToNextDate()
    // takes as no sunset.
    for (qsizetype i = 0; i < stores.size(); ++i) {
        ManagedLineItem *destination = stores.at(i)->sunsetDestination();
        // A file may still name a line item as its own destination: it keeps its balance.
        if (destination && destination != stores.at(i))
            m_lineItems[size_t(i)].sunsetDestination = int(stores.indexOf(destination));
        // Indices go in ascending, which the binary search in Step::byUnarchived() depends on.
        if (!m_lineItems[size_t(i)].archived)
            m_unarchived.push_back(i);
    }
    // The index is -1 both when no purchase line item is set and when the one set was deleted.
    m_purchaseLineItem = stored.purchaseEnvelope() ? stores.indexOf(stored.purchaseEnvelope()) : -1;
    m_byOrder = m_unarchived;
    // Equal orders keep their stored sequence: orders 2, 1, 1 at indices 0, 1, 2 give 1, 2, 0.
    std::stable_sort(m_byOrder.begin(), m_byOrder.end(), [this](qsizetype a, qsizetype b) {
        return m_lineItems[size_t(a)].order < m_lineItems[size_t(b)].order;
    });
    // Gives the line items their opening balances and the debt its first total. No watcher is set
    // yet, so nobody is told.
    restart();
}

RunDebt::~RunDebt() = default;

void RunDebt::restart()
{
    // Archived line items start from the balance the copy holds; the others from their ledgers.
    m_billingPeriod = m_startingBillingPeriod;
    for (RunLineItem &item : m_lineItems)
        item.state.start(item.opening);
    moved();
}

void RunDebt::moved()
{
    Decimal sum;
    for (const RunLineItem &item : m_lineItems)
        sum += item.state.balance;
    m_balance = sum;
    m_decimals = {};
    m_dates = {};
    m_interest.clear();
    // The order only notes the slot here and reads the debt's state later, so calling this several
    // times in one day costs little.
    if (m_watcher)
        m_watcher->moved(m_watcherSlot);
}

// ---- money ----

Decimal RunDebt::interestOf(qsizetype item, const QDate &date) const
{
    // The key is just the line item and the day, though the amount also depends on the balance and
    // the billing period. Code that changes either must clear m_interest before interest is asked
    // for again.
    for (const KeptInterest &kept : m_interest)
        if (kept.item == item && kept.date == date)
            return kept.amount;
    RunLineItem &lineItem = m_lineItems[size_t(item)];
    const Decimal amount =
        lineItem.interestOnDate(date, lineItem.state.balance, m_billingPeriod, m_gracePeriods, m_periodsPerYear);
    m_interest.push_back({item, date, amount});
    return amount;
}

Decimal RunDebt::lineItemInterest(qsizetype index, const QDate &date)
{
    // The measures count unarchived line items only: with line items 0, 1 and 2, of which 1 is
    // archived, their index 1 means line item 2.
    return interestOf(m_unarchived[size_t(index)], date);
}

Decimal RunDebt::lineItemMinimum(qsizetype index, const QDate &date, const Decimal &pendingInterest)
{
    const RunLineItem &item = m_lineItems[size_t(m_unarchived[size_t(index)])];
    return item.minimumFeeOnDate(date, item.state.balance, pendingInterest, m_periodsPerYear);
}

std::vector<qsizetype> RunDebt::payingOrder() const
{
    std::vector<qsizetype> order = m_unarchived;
    if (order.size() < 2)
        return order;
    // The amounts are fetched before the sort, so a comparison is only a lookup. The vector is
    // indexed by line item, not by position in `order`, because the sort moves the positions
    // about.
    const QDate due = nextDate();
    // The interest is worked out once per line item, and only for the orders that compare it.
    std::vector<Decimal> interest(m_lineItems.size());
    if (m_lineItemOrdering == 0 || m_lineItemOrdering == 1)
        for (qsizetype i : order)
            interest[size_t(i)] = interestOf(i, due);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return LineItemOrdering::before(
            m_lineItemOrdering, a, b, [&](qsizetype i) { return interest[size_t(i)]; },
            [this](qsizetype i) { return m_lineItems[size_t(i)].state.balance; },
            [this](qsizetype i) { return m_lineItems[size_t(i)].order; });
    });
    return order;
}

Decimal RunDebt::escrowAmount() const
{
    return DebtTerms::escrowDue(m_balance, m_escrow);
}

Decimal RunDebt::paymentTowardsAnnualFee() const
{
    return DebtTerms::annualFeeShare(m_annualFee, m_occurrencesPerYear);
}

Decimal RunDebt::additionalFees() const
{
    return DebtTerms::additionalFees(escrowAmount(), paymentTowardsAnnualFee());
}

Decimal RunDebt::availableCredit() const
{
    return DebtTerms::availableCredit(m_revolving, m_creditLimit, m_balance);
}

void RunDebt::processPayment(const Decimal &amount, const QDate &date)
{
    // This must throw before anything is changed. It is told whether there is a purchase line
    // item, and without one the index of -1 would reach far outside the vector on the next line.
    DebtTerms::checkCharge(m_debtName, m_revolving, availableCredit(), m_purchaseLineItem >= 0, amount);
    LineItemState &purchases = m_lineItems[size_t(m_purchaseLineItem)].state;
    purchases.charge(amount, date);
    purchases.history.addCharge({amount, date, m_billingPeriod});
    moved();
}

// ---- the plan orderings ----

Decimal RunDebt::decimalMeasure(DebtMeasure measure) const
{
    // The measure's own value is the index, and the array is sized from DolpScore, so no measure
    // may be given a value above that one.
    std::optional<Decimal> &kept = m_decimals[size_t(measure)];
    if (kept)
        return *kept;
    // Reached only on the first request since the last move; each case then stores its result in
    // `kept` and returns it in one expression.
    const DebtMeasures measured = measures();
    switch (measure) {
    case DebtMeasure::EffectiveInterestRate:
        return *(kept = measured.effectiveInterestRate());
    case DebtMeasure::HighestFutureEffectiveInterestRate:
        return *(kept = measured.highestFutureEffectiveInterestRate());
    case DebtMeasure::Balance:
        return *(kept = m_balance);
    case DebtMeasure::InterestAndFee:
        return *(kept = measured.interestAndFee());
    case DebtMeasure::HighestFutureInterestAndFee:
        return *(kept = measured.highestFutureInterestAndFee());
    case DebtMeasure::MinimumFee:
        return *(kept = measured.minimumFee());
    case DebtMeasure::HighestFutureMinimumFee:
        return *(kept = measured.highestFutureMinimumFee());
    case DebtMeasure::Order:
        return *(kept = Decimal(m_order));
    case DebtMeasure::MinimumFeeAsPercentageOfBalance:
        return *(kept = measured.minimumFeeAsPercentageOfBalance());
    case DebtMeasure::DolpScore:
        return *(kept = measured.dolpScore());
    default:
        break;
    }
    // An ordering asking for a measure nobody answers is a fault in the plan table.
    throw std::logic_error("a plan ordering asked a debt for a dated measure as a decimal");
}

RateComparison RunDebt::dateMeasure(DebtMeasure measure) const
{
    // Works as decimalMeasure() does, with an array of its own. The two switches divide the
    // measures between them, so a new measure needs a case in the one that fits its type.
    std::optional<RateComparison> &kept = m_dates[size_t(measure)];
    if (kept)
        return *kept;
    const DebtMeasures measured = measures();
    switch (measure) {
    case DebtMeasure::NextEffectiveInterestRateIncreaseDate:
        return *(kept = measured.nextEffectiveInterestRateIncreaseDate());
    case DebtMeasure::NextEffectiveInterestRateDecreaseDate:
        return *(kept = measured.nextEffectiveInterestRateDecreaseDate());
    case DebtMeasure::NextInterestAndFeeIncreaseDate:
        return *(kept = measured.nextInterestAndFeeIncreaseDate());
    case DebtMeasure::NextInterestAndFeeDecreaseDate:
        return *(kept = measured.nextInterestAndFeeDecreaseDate());
    case DebtMeasure::NextMinimumFeeIncreaseDate:
        return *(kept = measured.nextMinimumFeeIncreaseDate());
    case DebtMeasure::NextMinimumFeeDecreaseDate:
        return *(kept = measured.nextMinimumFeeDecreaseDate());
    default:
        break;
    }
    throw std::logic_error("a plan ordering asked a debt for a decimal measure as a date");
}

// ---- the run ----

bool RunDebt::isActive() const
{
    // A debt with a negative balance still counts as active here, while RunDebtOrder ranks only
    // debts with a positive one.
    return !m_balance.isZero() && ValueItem::isActive();
}

void RunDebt::initializeForReport(int plan, const QVariantMap &options)
{
    ValueItem::initializeForReport(plan, options);
    restart();
    m_memo.clear();
    // A negative plan never maps dates. Otherwise the debt's own setting or the run's option is
    // enough, but the mapping also needs both a paying account and the income dates.
    const bool maps = plan >= 0 && (mapsToIncome() ||
                                    options.value(IncomeDateMapping::MapEventDateToIncomeOption).toBool());
    if (maps && m_account && m_incomeDates)
        m_incomeDates->mapToIncome(schedule(), m_account, &m_memo, mapsToIncome());
}

void RunDebt::advanceToNextDate()
{
    // The period goes up and the kept interest is dropped before payingOrder() is called, so an
    // ordering by interest compares the new period's amounts and not those of the one just ended.
    ++m_billingPeriod;
    m_interest.clear();
    // The sunset belongs to the occurrence that just ran: it is recorded under that event's date,
    // so a rollback to any day up to the next due date keeps it, and one to that event redoes it.
    const QDate ran = eventDate();
    // The event date had to be read first, because advance() moves the schedule on.
    const QDate next = schedule().advance();
    // The order is worked out once, before a sunset moves money, but each sunset sees the balances
    // the earlier ones left. If A goes into B and B into C, running A first can carry its balance
    // on to C in the same step.
    for (qsizetype i : payingOrder()) {
        RunLineItem &item = m_lineItems[size_t(i)];
        if (item.sunsetDestination >= 0)
            item.state.sunsetInto(m_lineItems[size_t(item.sunsetDestination)].state, next, item.sunsetDate, ran);
    }
    moved();
}

void RunDebt::rollbackToBeforeDate(const QDate &date)
{
    // The history from the day on is dropped at once: a line item that records nothing after the
    // rollback (one emptied by a sunset) must not bring back a balance of the undone future.
    const auto restoreFrom = [this](const QDate &day) {
        for (RunLineItem &item : m_lineItems) {
            item.state.restoreFromBeforeDate(day);
            item.state.history.discardFrom(day);
            item.state.history.markStale();
        }
    };
    // Each occurrence undone takes back one period, the reverse of advanceToNextDate(): undoing
    // three from period 7 leaves period 4.
    schedule().rollbackToBeforeDate(date, [&](const QDate &undone) {
        restoreFrom(undone);
        --m_billingPeriod;
        m_interest.clear();
    });
    // The callback runs only for undone occurrences. This last pass also takes back what happened
    // on or after `date` without one, such as a charge made between two due dates.
    restoreFrom(date);
    moved();
}
