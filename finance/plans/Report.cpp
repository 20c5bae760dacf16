#include "finance/plans/Report.h"

#include "finance/plans/ConsistencyCheck.h"
#include "finance/plans/PlanCatalogue.h"
#include "finance/plans/ReportHousehold.h"
#include "finance/plans/ReportItem.h"
#include "finance/plans/ReportOptions.h"
#include "finance/plans/RunResultCache.h"
#include "finance/plans/StatusTarget.h"
#include "foundation/DocumentServices.h"
#include "platform/ChargeException.h"
#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "platform/EscrowException.h"
#include "platform/MainThread.h"
#include "platform/OutOfMoneyException.h"
#include "platform/ShortDateFormatter.h"
#include "platform/UserDefaults.h"

#include <QMutexLocker>

using Money = ReportRow::Money;
using Flag = ReportRow::Flag;
using Text = ReportRow::Text;

namespace {

const QString LastReportRunKey = QStringLiteral("lastReportRun");
const QString StatusFormat = QStringLiteral("MM/dd/yyyy");

QString money(const Decimal &amount)
{
    return CurrencyFormatter::shared().format(amount);
}

QString day(const QDate &date)
{
    return ShortDateFormatter::shared().format(date);
}

Decimal decimalIn(const QVariantMap &info, const QString &key)
{
    const QVariant value = info.value(key);
    return value.canConvert<Decimal>() ? value.value<Decimal>() : Decimal();
}

// What a shortfall was, to tell a recovery that brought the same one back.
struct ShortfallKey
{
    QString kind;
    const ReportItem *item = nullptr;
    QDate date;
    Decimal amount;
    bool operator==(const ShortfallKey &) const = default;
};

} // namespace

struct Report::RunState
{
    int plan = 0;
    QVariantMap options;
    QDate endDate;
    StatusTarget *status = nullptr;
    bool alerts = true;

    std::unique_ptr<ReportHousehold> owned;
    ReportHousehold *household = nullptr;

    QList<ReportItem *> items;
    ReportRows rows;
    QSet<ReportItem *> firstPass;
    QList<ReportAccount *> receiving;
    QList<ReportAccount *> nonReceiving;
    int negativeCount = 0;
    // Holds a null placeholder until the payoff.
    QSet<ReportItem *> windDown;
    bool windingDown = false;
    qsizetype rowsAtPayoff = 0;
    int visibleRows = 0;
    QDate limitDate;
    bool errorSet = false;
    bool cancelled = false;

    RunningTotals totals;
    ShortfallRecovery recovery;
    QHash<const ReportItem *, qsizetype> debtPositions;

    // The shortfall the last recovery answered, and a copy of its exception for the error that
    // ends the run when the recovery turns out to change nothing.
    std::optional<ShortfallKey> lastShortfall;
    ReportItem *pendingItem = nullptr;
    std::optional<Exception> pendingException;
};

// ---- catalogue ----

QStringList Report::availableReports()
{
    return PlanCatalogue::availableReports();
}

QString Report::nameOfReport(int plan)
{
    return PlanCatalogue::nameOfReport(plan);
}

int Report::speedOfReport(int plan)
{
    return PlanCatalogue::speedOfReport(plan);
}

QColor Report::colorOfReport(int plan)
{
    return PlanCatalogue::colorOfReport(plan);
}

// ---- results ----

QDate Report::outtaDebtOnDate() const
{
    QMutexLocker lock(&m_resultsLock);
    return m_outtaDebtOnDate;
}

std::optional<Decimal> Report::totalInterestPaid() const
{
    QMutexLocker lock(&m_resultsLock);
    return m_totalInterestPaid;
}

Error Report::reportError() const
{
    QMutexLocker lock(&m_resultsLock);
    return m_reportError;
}

void Report::setResults(const QDate &date, const std::optional<Decimal> &interest)
{
    QMutexLocker lock(&m_resultsLock);
    m_outtaDebtOnDate = date;
    m_totalInterestPaid = interest;
}

QString Report::supportAddress()
{
    return UserDefaults::standard().value(QStringLiteral("supportAddress")).toString();
}

// ---- status ----

QString Report::statusText(const QDate &date)
{
    return date.toString(StatusFormat);
}

void Report::recordStatus(const QString &text, StatusTarget *target)
{
    if (!target)
        return;
    const auto read = [](const QString &shown) -> QDate {
        const QDate exact = QDate::fromString(shown, StatusFormat);
        if (exact.isValid())
            return exact;
        return ShortDateFormatter::shared().parse(shown).value_or(QDate());
    };
    const QDate shown = read(target->text());
    const QDate next = text.isEmpty() ? QDate() : read(text);
    // The status only moves forward; the empty text clears it.
    if (next.isValid() && shown.isValid() && shown >= next)
        return;
    target->setText(next.isValid() ? ShortDateFormatter::shared().format(next) : QString());
}

void Report::postStatus(const QString &text, StatusTarget *status)
{
    MainThread::perform([text, status] { recordStatus(text, status); }, true);
}

// ---- the run ----

void Report::recordLastRun(int plan, const QVariantMap &options, const QDate &endDate)
{
    if (!m_document)
        return;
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
    run.endDate = endDate;
    run.status = status;
    run.alerts = alerts;
    run.household = roc;
    if (!run.household && m_factory) {
        run.owned = m_factory();
        run.household = run.owned.get();
    }
    if (!run.household)
        return {};
    {
        QMutexLocker lock(&m_resultsLock);
        m_outtaDebtOnDate = QDate();
        m_totalInterestPaid.reset();
        m_reportError = Error();
    }
    m_eventCounter = 0;
    if (options.value(ReportOptions::UseCachedReports).toBool() && m_cache) {
        if (auto cached = m_cache->cachedResult(plan, options, endDate)) {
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
        run.household->rollback();
        setRunning(false);
        throw;
    }
    endOfRun(run, discard);
    return run.rows;
}

void Report::setUp(RunState &run)
{
    run.limitDate = Clock::today().addYears(50);
    run.items = run.household->unarchivedActionItems();
    const Decimal startingDebt = run.household->totalDebt();
    for (ReportItem *item : run.items) {
        item->initializeForReport(run.plan, run.options);
        if (item->isActive() && !startingDebt.isPositive())
            run.firstPass.insert(item);
    }
    // Sorted after initialising: an item may move its first date then.
    sortItems(run);
    for (ReportAccount *account : run.household->accounts())
        (account->isReceiving() ? run.receiving : run.nonReceiving).append(account);
    run.negativeCount = negativeAccountCount(run);
    run.windDown = {nullptr};
    run.totals.start(run.household, startingDebt, run.household->outstandingDebtBalances());
}

int Report::negativeAccountCount(const RunState &run) const
{
    int count = 0;
    for (const ReportAccount *account : run.receiving)
        if (account->balance().isNegative())
            ++count;
    return count;
}

void Report::sortItems(RunState &run)
{
    run.debtPositions.clear();
    const QList<ReportItem *> debts = run.household->outstandingDebtsSortedBy(run.plan);
    for (qsizetype i = 0; i < debts.size(); ++i)
        run.debtPositions.insert(debts.at(i), i);
    const auto position = [&run](const ReportItem *item) {
        return run.debtPositions.value(item, std::numeric_limits<qsizetype>::max());
    };
    const auto before = [&position](const ReportItem *a, const ReportItem *b) {
        const QDate da = a->eventDate(), db = b->eventDate();
        if (da != db)
            return da < db;
        if (a->kind() != b->kind())
            return int(a->kind()) < int(b->kind());
        if (a->kind() == ReportItem::Kind::Debt)
            return position(a) < position(b);
        return a->name() < b->name();
    };
    // After one event only the item that moved is out of place, so insertion sort costs a pass.
    QList<ReportItem *> &items = run.items;
    for (qsizetype i = 1; i < items.size(); ++i) {
        ReportItem *item = items[i];
        qsizetype j = i;
        for (; j > 0 && before(item, items[j - 1]); --j)
            items[j] = items[j - 1];
        items[j] = item;
    }
}

Report::Ending Report::step(RunState &run)
{
    if (!running()) {
        run.cancelled = true;
        return Ending::Stop;
    }
    if (run.items.isEmpty())
        return Ending::Stop;
    if (run.endDate.isValid()) {
        if (run.items.front()->eventDate() >= run.endDate)
            return Ending::Stop;
    } else if (run.negativeCount <= 0 && run.windDown.isEmpty()) {
        return Ending::Stop;
    }

    ReportItem *item = run.items.front();
    run.firstPass.remove(item);
    const QDate date = item->eventDate();
    if (run.status && !run.windingDown)
        postStatus(statusText(date), run.status);
    if (date >= run.limitDate) {
        const QString text = QStringLiteral("Giving up - you'll still be in debt after 50 years. Better try "
                                            "re-organizing now.\nCan you reduce your expenses?");
        fail(run, NeedMoreTimeCode, QStringLiteral("You need more time"), text, text);
        return Ending::Stop;
    }

    const Ending ending = handleEvent(run, item, date);
    if (ending != Ending::Continue)
        return ending;
    afterEvent(run, item);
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
        const QVariantMap eventOptions = run.recovery.eventOptions(*item, date, run.options);
        QList<ReportRow> rows = item->performActionOnDate(date, run.plan, eventOptions);
        const Ending ending = completeRows(run, item, rows, windDownAtStart);
        if (ending != Ending::Continue)
            return ending;
        item->advanceToNextDate(run.options);
    } catch (const OutOfMoneyException &e) {
        return recoverFromOutOfMoney(run, item, e);
    } catch (const ChargeException &e) {
        return recoverFromOverLimit(run, item, e);
    } catch (const EscrowException &e) {
        return escrowError(run, item, e);
    }
    return Ending::Continue;
}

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
        run.totals.complete(row, run.rows.isEmpty() ? nullptr : &run.rows.last());
        const auto totalDebts = row.money(Money::TotalDebts);
        if (totalDebts && totalDebts->isZero() && row.has(Money::TotalInterestToDate) && !windDownAtStart)
            setResults(row.date, row.money(Money::TotalInterestToDate));
        if (row.flag(Flag::HasOverpayment))
            run.recovery.logOverpayment(item, row);
        if (row.flag(Flag::IsVisible)) {
            row.setOrder(run.visibleRows++);
            row.squeeze();
            run.rows.append(std::move(row));
        }
    }
    return Ending::Continue;
}

void Report::afterEvent(RunState &run, ReportItem *item)
{
    sortItems(run);
    run.negativeCount = negativeAccountCount(run);
    if (run.windingDown) {
        run.windDown.remove(item);
    } else if (run.totals.currentTotalDebt().isZero() && run.negativeCount == 0 && run.firstPass.isEmpty()) {
        run.rowsAtPayoff = run.rows.size();
        run.windDown.clear();
        for (ReportItem *candidate : run.items)
            if (candidate->isActive())
                run.windDown.insert(candidate);
        run.windingDown = true;
    }
    ++m_eventCounter;
}

// ---- shortfalls ----

Report::Ending Report::recoverFromOutOfMoney(RunState &run, ReportItem *item, const Exception &e)
{
    const Decimal shortfall = decimalIn(e.userInfo(), QStringLiteral("amount"));
    const ShortfallKey key{e.name(), item, item->eventDate(), shortfall};
    if (run.lastShortfall == key)
        return outOfMoneyError(run, item, shortfall, &e);
    const auto rollbackDate = run.recovery.recoverFromOutOfMoney(run.items, shortfall, item->eventDate());
    if (!rollbackDate)
        return outOfMoneyError(run, item, shortfall, &e);
    run.lastShortfall = key;
    run.pendingItem = item;
    run.pendingException = e;
    rollbackTo(run, *rollbackDate);
    if (run.totals.currentTotalDebt().isPositive())
        run.windingDown = false;
    return Ending::Continue;
}

Report::Ending Report::recoverFromOverLimit(RunState &run, ReportItem *item, const Exception &e)
{
    const Decimal overcharge = decimalIn(e.userInfo(), QStringLiteral("overcharge"));
    const ShortfallKey key{e.name(), item, item->eventDate(), overcharge};
    if (run.lastShortfall == key)
        return overLimitError(run, item, e.reason());
    const QString debt = e.userInfo().value(QStringLiteral("account")).toString();
    const auto rollbackDate =
        debt.isEmpty() ? std::nullopt : run.recovery.recoverFromOverLimit(run.rows, debt, overcharge);
    if (!rollbackDate)
        return overLimitError(run, item, e.reason());
    run.lastShortfall = key;
    run.pendingItem = item;
    run.pendingException = e;
    rollbackTo(run, *rollbackDate);
    return Ending::Continue;
}

Report::Ending Report::outOfMoneyError(RunState &run, ReportItem *item, const Decimal &shortfall,
                                       const Exception *e)
{
    const auto text = [&](const QString &section) {
        return QStringLiteral(
                   "You ran out of money\n%1 is short by %2 for %3 on %4\n\nCheck the '%5' section in "
                   "the help for tips to help diagnose.")
            .arg(item->accountName(), money(shortfall), item->eventName(), day(item->eventDate()), section);
    };
    fail(run, OutOfMoneyCode, QStringLiteral("Out of money"),
         text(QStringLiteral("Scenario Troubleshooting")), text(QStringLiteral("Report Troubleshooting")));
    appendErrorRow(run, item, money(shortfall), e);
    return Ending::Stop;
}

Report::Ending Report::overLimitError(RunState &run, ReportItem *item, const QString &reason)
{
    const QString text = QStringLiteral("Cannot pay %1\n%2").arg(item->eventName(), reason);
    fail(run, OtherErrorCode, QStringLiteral("Over the limit"), text, text);
    appendErrorRow(run, item, money(item->amount() - item->paymentSourceAvailableCredit()), nullptr);
    return Ending::Stop;
}

Report::Ending Report::escrowError(RunState &run, ReportItem *item, const Exception &e)
{
    // The payment the debt tried to make, not its minimum, is what fell short of the escrow.
    const QVariant attempted = e.userInfo().value(QStringLiteral("payment"));
    const Decimal payment = attempted.canConvert<Decimal>() ? attempted.value<Decimal>() : item->minimumFee();
    const QString text =
        QStringLiteral("%1's payment of %2 will not cover the escrow amount (%3) on %4")
            .arg(item->eventName(), money(payment), money(item->escrowAmount()), day(item->eventDate()));
    fail(run, OtherErrorCode, QStringLiteral("Out of money"), text, text);
    appendErrorRow(run, item, money(item->escrowAmount() - payment), nullptr);
    return Ending::Stop;
}

void Report::appendErrorRow(RunState &run, ReportItem *item, const QString &shortBy, const Exception *e)
{
    ReportRow row;
    row.date = item->eventDate();
    row.setText(Text::Event, QStringLiteral("%1 - short by %2").arg(item->eventName(), shortBy));
    row.setText(Text::Account, item->accountName());
    row.setText(Text::OriginalEvent, item->eventName());
    row.setFlag(Flag::OutOfMoney, true);
    row.setOrder(run.visibleRows);
    if (e) {
        row.setMoney(Money::Amount, decimalIn(e->userInfo(), QStringLiteral("withdrawal")));
        row.setColor(ReportRow::ColorKey::Amount, ReportRow::RowColor::DarkGrey);
        row.setMoney(Money::AccountStartBalance, decimalIn(e->userInfo(), QStringLiteral("accountBalance")));
    }
    run.rows.append(std::move(row));
}

void Report::fail(RunState &run, int code, const QString &title, const QString &sheetText,
                  const QString &errorText)
{
    {
        QMutexLocker lock(&m_resultsLock);
        m_reportError = Error(Error::CocoaDomain, code, {{Error::LocalizedDescriptionKey, errorText}});
    }
    run.errorSet = true;
    if (run.alerts && m_document) {
        DocumentServices *document = m_document;
        MainThread::perform([document, title, sheetText] { document->displaySheetWith(title, sheetText); },
                            false);
    }
}

void Report::rollbackTo(RunState &run, const QDate &date)
{
    for (ReportItem *item : run.items)
        item->rollbackToBeforeDate(date);
    ReportRows kept;
    kept.reserve(run.rows.size());
    for (ReportRow &row : run.rows) {
        if (row.date >= date) {
            run.totals.pop(row);
            continue;
        }
        kept.append(std::move(row));
    }
    run.rows = std::move(kept);
    run.recovery.dropLogEntriesFrom(date);
    run.totals.setCurrentTotalDebt(run.rows.isEmpty()
                                       ? run.totals.startingDebt()
                                       : run.rows.last().moneyOrZero(Money::TotalDebtsCalculator));
}

// ---- the end ----

void Report::endOfRun(RunState &run, bool discard)
{
    if (discard)
        run.rows.clear();
    if (!run.cancelled) {
        if (!run.endDate.isValid() && run.rowsAtPayoff != 0 && run.windingDown) {
            if (!run.errorSet)
                run.rows.resize(std::min(run.rows.size(), run.rowsAtPayoff));
            if (!ConsistencyCheck::consistencyCheckReportRows(run.rows)) {
                run.rows.clear();
                const QString text =
                    QStringLiteral("An internal inconsistency error has been detected. Please "
                                   "contact %1 for assistance.")
                        .arg(supportAddress());
                fail(run, OtherErrorCode, QStringLiteral("Inconsistency error"), text, text);
            }
        }
        if (running() && !run.errorSet) {
            if (m_cache)
                m_cache->storeResult(run.plan, run.options, run.endDate,
                                     {run.rows, outtaDebtOnDate(), totalInterestPaid()});
            QStringList lines;
            for (const ReportAccount *account : run.nonReceiving)
                if (account->balance().isNegative())
                    lines << QStringLiteral("%1 will be %2").arg(account->name(), money(account->balance()));
            if (run.alerts && m_document && !lines.isEmpty()) {
                DocumentServices *document = m_document;
                const QString text =
                    QStringLiteral(
                        "Even though your debts are paid off, the following accounts will have negative "
                        "balances since nothing is ever deposited into them.\nBe sure to deposit money "
                        "into them to get rid of this warning.\n%1")
                        .arg(lines.join(QLatin1Char('\n')));
                MainThread::perform(
                    [document, text] { document->displaySheetWith(QStringLiteral("Warning"), text); }, false);
            }
        }
    }
    run.household->rollback();
    if (run.status)
        postStatus(QString(), run.status);
    setRunning(false);
}
