/*
 * Runs the simulation, taking the household's items one event at a time in date order and
 * collecting the rows they produce. runReport() prepares a RunState, answers from the cache if
 * asked to, and otherwise calls setUp() once and step() until it returns something other than
 * Continue. Each step lets the front item act, completes its rows and has afterEvent() put the
 * item back in its sorted place. The front of run.items must therefore always be the next event.
 * Working state lives in RunState, results and error in the Report.
 */
#include "finance/plans/Report.h"

#include "finance/plans/PlanCatalogue.h"
#include "finance/plans/ReportItem.h"
#include "finance/plans/ReportOptions.h"
#include "finance/plans/ReportRunState.h"
#include "finance/plans/RunResultCache.h"
#include "finance/plans/run/ValueHousehold.h"
#include "foundation/DocumentServices.h"
#include "platform/ChargeException.h"
#include "platform/Clock.h"
#include "platform/EscrowException.h"
#include "platform/MainThread.h"
#include "platform/OutOfMoneyException.h"
#include "platform/store/ObjectContext.h"

#include <QMutexLocker>

using Money = ReportRow::Money;
using Flag = ReportRow::Flag;

namespace {

const QString LastReportRunKey = QStringLiteral("lastReportRun");

} // namespace

void Report::recordLastRun(int plan, const QVariantMap &options, const QDate &endDate)
{
    if (!m_document)
        return;
    // The plan number goes under "sortOrder". Options and end date are left out when empty or
    // invalid, so whoever reads the record must treat them as optional.
    QVariantMap record{{QStringLiteral("sortOrder"), plan}};
    if (!options.isEmpty())
        record.insert(QStringLiteral("reportOptions"), options);
    if (endDate.isValid())
        record.insert(QStringLiteral("endDate"), endDate);
    m_document->setMetadataValue(record, LastReportRunKey);
}

ReportRows Report::runReport(int plan, const QVariantMap &options, const QDate &endDate, StatusTarget *status,
                             bool alerts, ReportHousehold *roc)
{
    recordLastRun(plan, options, endDate);
    RunState run;
    run.plan = plan;
    run.options = options;
    run.eventDefaults = EventOptions::fromRunOptions(options);
    run.endDate = endDate;
    run.status = status;
    run.alerts = alerts;
    run.household = roc;
    // A household passed in by the caller is used as it is. Otherwise the factory is tried, then
    // the document, and run.owned keeps what they make alive until the run ends.
    if (!run.household && m_factory) {
        run.owned = m_factory();
        run.household = run.owned.get();
    } else if (!run.household && m_document) {
        if (std::unique_ptr<ObjectContext> context = m_document->newReportObjectContext()) {
            ObjectContext *raw = context.get();
            run.owned = std::make_unique<ValueHousehold>(raw, std::move(context));
            run.household = run.owned.get();
        }
    }
    // Leaves before the reset below, so the results and error of the previous run stay in place.
    if (!run.household)
        return {};
    {
        // Cleared before the cache is asked and before the plan is checked, so that every later
        // way out starts from empty results. The lock covers only the reset, not the run.
        QMutexLocker lock(&m_resultsLock);
        m_outtaDebtOnDate = QDate();
        m_totalInterestPaid.reset();
        m_reportError = Error();
    }
    m_eventCounter = 0;
    if (options.value(ReportOptions::UseCachedReports).toBool() && m_cache) {
        if (auto cached = m_cache->cachedResult(plan, options, endDate)) {
            // A cached answer has to restore the two results as well, because no event will run to
            // set them.
            setResults(cached->outtaDebtOnDate, cached->totalInterestPaid);
            return cached->rows;
        }
    }
    // A plan number outside the catalogue would leave the debts without an order to run in.
    if (!PlanCatalogue::isPlan(plan)) {
        QMutexLocker lock(&m_resultsLock);
        m_reportError = Error(
            Error::CocoaDomain, OtherErrorCode,
            {{Error::LocalizedDescriptionKey, QStringLiteral("There is no payment plan %1").arg(plan)}});
        return {};
    }

    // step() reads this flag before each event, so turning it off ends the run between two events,
    // never in the middle of one.
    setRunning(true);
    bool discard = false;
    try {
        setUp(run);
        for (;;) {
            const Ending ending = step(run);
            if (ending == Ending::Continue)
                continue;
            discard = ending == Ending::Discard;
            break;
        }
    } catch (...) {
        // A throw skips endOfRun(), so the household is rolled back and the running flag cleared
        // here before the exception goes on.
        run.household->rollback();
        // What was posted names the status target: it has run before the caller goes on.
        if (run.statusPosted)
            MainThread::perform([] {}, true);
        setRunning(false);
        throw;
    }
    endOfRun(run, discard);
    // Gives back the list's spare capacity; the rows themselves were squeezed one by one in
    // completeRows().
    run.rows.squeeze();
    return run.rows;
}

// The order matters: the starting debt is read before the items are initialised, and names are
// ranked before sorting because the sort keys use those ranks.
void Report::setUp(RunState &run)
{
    run.limitDate = Clock::today().addYears(50);
    run.items = run.household->unarchivedActionItems();
    const Decimal startingDebt = run.household->totalDebt();
    for (ReportItem *item : run.items) {
        item->initializeForReport(run.plan, run.options);
        // Filled only when there is no debt to begin with. Such a household would otherwise count
        // as paid off after its first event; this way each active item gets a turn before
        // afterEvent() may start the wind-down.
        if (item->isActive() && !startingDebt.isPositive())
            run.firstPass.insert(item);
    }
    // Sorted after initialising: an item may move its first date then.
    orderNames(run);
    sortItems(run, nullptr);
    for (ReportAccount *account : run.household->accounts())
        (account->isReceiving() ? run.receiving : run.nonReceiving).append(account);
    run.negativeCount = negativeAccountCount(run);
    // A placeholder that keeps the set from being empty. Without it, a run with no end date and no
    // negative account would stop in step() before its first event. afterEvent() clears it when
    // the real wind-down begins.
    run.windDown = {nullptr};
    run.totals.start(run.household, startingDebt, run.household->outstandingDebtBalances());
}

void Report::startDay(RunState &run)
{
    run.day = run.items.front()->eventDate();
    // The day's items come first, debts last among them. Only a day on which debts are due
    // needs their ranking, taken before any of the day's events moves a balance; the order of
    // the debts among themselves is that ranking.
    bool debtsDue = false;
    // Relies on the items being sorted by date, so the first item of another day ends the search.
    for (const ReportItem *item : std::as_const(run.items)) {
        if (item->eventDate() != run.day)
            break;
        debtsDue = debtsDue || item->kind() == ReportItem::Kind::Debt;
    }
    if (!debtsDue)
        return;
    run.household->startDay(run.plan);
    // Makes sortItems() read the debt ranking again; passing no moved item rebuilds all the keys.
    run.debtOrderStale = true;
    sortItems(run, nullptr);
}

// Looks at the receiving accounts only. Without an end date, the run goes on as long as this count
// is above zero.
int Report::negativeAccountCount(const RunState &run) const
{
    int count = 0;
    for (const ReportAccount *account : run.receiving)
        if (account->balance().isNegative())
            ++count;
    return count;
}

void Report::refreshDebtPositions(RunState &run)
{
    std::vector<std::pair<const ReportItem *, qsizetype>> &positions = run.debtPositions;
    positions.clear();
    const QList<ReportItem *> debts = run.household->outstandingDebtsSortedBy(run.plan);
    for (qsizetype i = 0; i < debts.size(); ++i)
        positions.emplace_back(debts.at(i), i);
    // Stored in address order, not plan order, so debtPosition() can search by halves; the plan
    // order survives as the number in each pair.
    std::sort(positions.begin(), positions.end());
    run.debtOrderStale = false;
}

void Report::orderNames(RunState &run)
{
    // Names do not change during a run, so their order is taken once.
    QList<ReportItem *> byName = run.items;
    std::stable_sort(byName.begin(), byName.end(),
                     [](const ReportItem *a, const ReportItem *b) { return a->name() < b->name(); });
    run.namePositions.clear();
    for (qsizetype i = 0; i < byName.size(); ++i) {
        // Equal names share a place, as the comparison would find them equal.
        const bool sameAsBefore = i > 0 && byName.at(i)->name() == byName.at(i - 1)->name();
        // Gas, Rent, Rent, Water get the places 0, 1, 1 and 3.
        run.namePositions.emplace_back(byName.at(i), sameAsBefore ? run.namePositions.back().second : i);
    }
    // Must come after the loop, which needs name order to spot equal neighbours; namePosition()
    // needs address order for its binary search.
    std::sort(run.namePositions.begin(), run.namePositions.end());
}

qsizetype Report::namePosition(const RunState &run, const ReportItem *item)
{
    const auto &positions = run.namePositions;
    // No place is below 0, so the pair (item, 0) sorts at or before the item's own entry and the
    // search lands on it.
    const auto found = std::lower_bound(positions.begin(), positions.end(),
                                        std::pair<const ReportItem *, qsizetype>(item, 0));
    return found != positions.end() && found->first == item ? found->second : 0;
}

qsizetype Report::debtPosition(const RunState &run, const ReportItem *item)
{
    const auto &positions = run.debtPositions;
    const auto found = std::lower_bound(positions.begin(), positions.end(),
                                        std::pair<const ReportItem *, qsizetype>(item, 0));
    // A debt that is not outstanding comes after every one that is.
    return found != positions.end() && found->first == item ? found->second
                                                            : std::numeric_limits<qsizetype>::max();
}

// Orders by day, then kind, then position within the kind. run.sortKeys runs parallel to
// run.items, and both must change together. Pass the item that had its event, or null when other
// items may have changed date too.
void Report::sortItems(RunState &run, ReportItem *moved)
{
    // Remembered first, because refreshDebtPositions() clears the flag.
    const bool positionsChanged = run.debtOrderStale;
    if (run.debtOrderStale)
        refreshDebtPositions(run);
    std::vector<RunState::EventKey> &keys = run.sortKeys;
    const auto keyOf = [&run](ReportItem *item) {
        const int rank = int(item->kind());
        const qsizetype position =
            rank == int(ReportItem::Kind::Debt) ? debtPosition(run, item) : namePosition(run, item);
        return RunState::EventKey{item->eventDate().toJulianDay(), rank, position, item};
    };
    // Only the item that had its event moved, unless everything may have (set-up, rollback); the
    // plan order of the debts is read again only when a debt's balance or date may have changed.
    const auto before = [](const RunState::EventKey &a, const RunState::EventKey &b) {
        if (a.day != b.day)
            return a.day < b.day;
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.position < b.position;
    };
    // The usual case: the first item had its event and nothing else moved. Find its new place
    // among the others, which are still in order.
    if (moved && !positionsChanged && !keys.empty() && keys.front().item == moved &&
        keys.size() == size_t(run.items.size())) {
        const RunState::EventKey key = keyOf(moved);
        // With days 3, 5, 9 and the first item moving to day 7, the search stops at 9, offset 2.
        // The 5 shifts to index 0 and the moved key lands at index 1, giving 5, 7, 9. Among equal
        // keys the moved item goes last.
        const auto place = std::upper_bound(keys.begin() + 1, keys.end(), key, before);
        const auto offset = place - keys.begin();
        std::move(keys.begin() + 1, place, keys.begin());
        *(place - 1) = key;
        // The same shift as for the keys, so that index i still means the same item in both lists.
        std::move(run.items.begin() + 1, run.items.begin() + offset, run.items.begin());
        run.items[offset - 1] = moved;
        return;
    }
    if (!moved || keys.size() != size_t(run.items.size())) {
        keys.clear();
        keys.reserve(size_t(run.items.size()));
        for (ReportItem *item : run.items)
            keys.push_back(keyOf(item));
    } else {
        // The other items keep the day stored in their key, so a date changed on any of them goes
        // unnoticed here; that is what a null moved item is for.
        for (RunState::EventKey &key : keys) {
            if (key.item == moved)
                key = keyOf(moved);
            else if (positionsChanged && key.rank == int(ReportItem::Kind::Debt))
                key.position = debtPosition(run, key.item);
        }
    }
    // Nearly sorted after one event, so insertion sort costs about one pass.
    for (size_t i = 1; i < keys.size(); ++i) {
        if (!before(keys[i], keys[i - 1]))
            continue;
        const RunState::EventKey moving = keys[i];
        size_t j = i;
        for (; j > 0 && before(moving, keys[j - 1]); --j)
            keys[j] = keys[j - 1];
        keys[j] = moving;
    }
    for (size_t i = 0; i < keys.size(); ++i)
        run.items[qsizetype(i)] = keys[i].item;
}

Report::Ending Report::step(RunState &run)
{
    // Recorded apart from Stop, which is also the answer when a run ends normally.
    if (!running()) {
        run.cancelled = true;
        return Ending::Stop;
    }
    if (run.items.isEmpty())
        return Ending::Stop;
    if (run.endDate.isValid()) {
        // The end date is exclusive: an event that falls on it is not run.
        if (run.items.front()->eventDate() >= run.endDate)
            return Ending::Stop;
    } else if (run.negativeCount <= 0 && run.windDown.isEmpty()) {
        return Ending::Stop;
    }

    // Comes before the front item is taken, since startDay() may sort another item of the same day
    // to the front.
    if (run.items.front()->eventDate() != run.day)
        startDay(run);
    ReportItem *item = run.items.front();
    run.firstPass.remove(item);
    // Kept as a copy, because the item moves on to its next date during the event.
    const QDate date = item->eventDate();
    if (run.status && !run.windingDown)
        postProgress(run, date);
    if (date >= run.limitDate) {
        const QString text = QStringLiteral("Giving up - you'll still be in debt after 50 years. Better try "
                                            "re-organizing now.\nCan you reduce your expenses?");
        fail(run, NeedMoreTimeCode, QStringLiteral("You need more time"), text, text);
        return Ending::Stop;
    }

    // A recovery that answers Continue passes through afterEvent() like an ordinary event.
    const Ending ending = handleEvent(run, item, date);
    if (ending != Ending::Continue)
        return ending;
    afterEvent(run, item);
    // Total debt may reach zero but not go below it. If it does the figures no longer agree, so
    // the run ends with Discard, unlike the 50-year limit, which ends with Stop.
    if (run.totals.currentTotalDebt().isNegative()) {
        const QString text =
            QStringLiteral("An internal inconsistency error has been detected. Please contact "
                           "%1 for assistance.\nOverpay past $zero detected")
                .arg(supportAddress());
        fail(run, OtherErrorCode, QStringLiteral("Inconsistency error"), text, text);
        return Ending::Discard;
    }
    return Ending::Continue;
}

Report::Ending Report::handleEvent(RunState &run, ReportItem *item, const QDate &date)
{
    const bool windDownAtStart = run.windingDown;
    try {
        const EventOptions eventOptions = run.recovery.eventOptions(*item, date, run.eventDefaults);
        QList<ReportRow> rows = item->performActionOnDate(date, run.plan, eventOptions);
        const Ending ending = completeRows(run, item, rows, windDownAtStart);
        if (ending != Ending::Continue)
            return ending;
        // Reached only when the event and its rows succeeded; after an exception the item's date
        // is left to the recovery.
        item->advanceToNextDate();
    } catch (const OutOfMoneyException &e) {
        return recoverFromOutOfMoney(run, item, e);
    } catch (const ChargeException &e) {
        return recoverFromOverLimit(run, item, e);
    } catch (const EscrowException &e) {
        return escrowError(run, item, e);
    }
    return Ending::Continue;
}

// Completes the rows in the order the item returned them, as the totals build on the row before.
// Any answer but Continue leaves the remaining rows unhandled.
Report::Ending Report::completeRows(RunState &run, ReportItem *item, QList<ReportRow> &rows,
                                    bool windDownAtStart)
{
    for (ReportRow &row : rows) {
        if (run.recovery.rowLeftUnchanged(row) && run.pendingException) {
            // The re-run paid what it paid before: the recovery cannot get any further.
            const Exception failure = *run.pendingException;
            if (failure.name() == ChargeException::Name)
                return overLimitError(run, run.pendingItem, failure.reason());
            return outOfMoneyError(run, run.pendingItem,
                                   decimalIn(failure.userInfo(), QStringLiteral("amount")), &failure);
        }
        // The predecessor is the last row kept, so hidden rows are never passed as one; the first
        // row gets null.
        run.totals.complete(row, run.rows.isEmpty() ? nullptr : &run.rows.last());
        const auto totalDebts = row.money(Money::TotalDebts);
        // Each debt-free row before the wind-down sets the results; rows of the wind-down leave
        // them alone.
        if (totalDebts && totalDebts->isZero() && row.has(Money::TotalInterestToDate) && !windDownAtStart)
            setResults(row.date, row.money(Money::TotalInterestToDate));
        if (row.flag(Flag::HasOverpayment))
            run.recovery.logOverpayment(item, row);
        // Hidden rows count in the totals and the overpayment log but take no order number, so
        // visible rows are numbered 0, 1, 2 without gaps. The append moves the row away and must
        // stay last.
        if (row.flag(Flag::IsVisible)) {
            row.setOrder(run.visibleRows++);
            run.sharing.share(row);
            row.squeeze();
            run.rows.append(std::move(row));
        }
    }
    return Ending::Continue;
}

void Report::afterEvent(RunState &run, ReportItem *item)
{
    sortItems(run, run.fullSortNeeded ? nullptr : item);
    run.fullSortNeeded = false;
    run.negativeCount = negativeAccountCount(run);
    if (run.windingDown) {
        // Each item leaves the set at its next event. Once the set is empty and no account is
        // negative, a run without an end date stops.
        run.windDown.remove(item);
    } else if (run.totals.currentTotalDebt().isZero() && run.negativeCount == 0 && run.firstPass.isEmpty()) {
        // Marks how many rows existed when debts were gone, no receiving account was negative and
        // the first pass was over.
        run.rowsAtPayoff = run.rows.size();
        run.windDown.clear();
        // The item that has just acted is included if active, so it too gets one more event. With
        // no active items the set stays empty.
        for (ReportItem *candidate : run.items)
            if (candidate->isActive())
                run.windDown.insert(candidate);
        run.windingDown = true;
    }
    ++m_eventCounter;
}
