#pragma once

#include "finance/plans/ReportRow.h"
#include "finance/plans/RunningTotals.h"
#include "finance/plans/ShortfallRecovery.h"
#include "platform/Error.h"

#include <QColor>
#include <QDate>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class DocumentServices;
class Exception;
class ReportAccount;
class ReportHousehold;
class ReportItem;
class RunResultCache;
class StatusTarget;

// One simulation of a household under one payment plan, event by event, in a scratch copy of
// the document's objects. Runs on a worker thread; status and sheets reach the main thread, and
// another thread cancels by clearing `running`, which the run reads once per event.
class Report
{
public:
    using HouseholdFactory = std::function<std::unique_ptr<ReportHousehold>()>;

    static constexpr int OutOfMoneyCode = 96;
    static constexpr int NeedMoreTimeCode = 38;
    static constexpr int OtherErrorCode = 29;

    Report() = default;
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // The plan catalogue.
    static QStringList availableReports();
    static QString nameOfReport(int plan);
    static int speedOfReport(int plan);
    static QColor colorOfReport(int plan);

    // Not owned. Metadata and sheets go to it; a run without one shows nothing.
    void setDocument(DocumentServices *document) { m_document = document; }
    DocumentServices *document() const { return m_document; }
    // Makes the scratch copy when the run is given none; without one the run asks the document
    // for a new report context.
    void setHouseholdFactory(HouseholdFactory factory) { m_factory = std::move(factory); }
    // Not owned; may be null.
    void setCache(RunResultCache *cache) { m_cache = cache; }

    // The run. `plan` 0-21; `roc`, when given, is simulated in instead of a new copy. Answers the
    // kept rows; nothing when no copy could be had, after an overpay past zero or a failed
    // consistency check. Other exceptions from an item roll the copy back and pass on.
    ReportRows runReport(int plan, const QVariantMap &options, const QDate &endDate, StatusTarget *status,
                         bool alerts = true, ReportHousehold *roc = nullptr);

    bool running() const { return m_running.load(std::memory_order_relaxed); }
    void setRunning(bool running) { m_running.store(running, std::memory_order_relaxed); }

    QDate outtaDebtOnDate() const;
    std::optional<Decimal> totalInterestPaid() const;
    Error reportError() const;
    // Events handled by the last run, for measuring.
    qint64 eventCount() const { return m_eventCounter; }

    // Shows `text` (a date) in the target unless it shows a later date; "" clears it. Main thread.
    static void recordStatus(const QString &text, StatusTarget *target);
    static QString statusText(const QDate &date);

    static QString supportAddress();

private:
    struct RunState;
    enum class Ending { Continue, Stop, Discard };

    void setUp(RunState &run);
    void startDay(RunState &run);
    Ending step(RunState &run);
    Ending handleEvent(RunState &run, ReportItem *item, const QDate &date);
    Ending completeRows(RunState &run, ReportItem *item, QList<ReportRow> &rows, bool windDownAtStart);
    Ending recoverFromOutOfMoney(RunState &run, ReportItem *item, const Exception &e);
    Ending recoverFromOverLimit(RunState &run, ReportItem *item, const Exception &e);
    Ending escrowError(RunState &run, ReportItem *item, const Exception &e);
    Ending outOfMoneyError(RunState &run, ReportItem *item, const Decimal &shortfall, const Exception *e);
    Ending overLimitError(RunState &run, ReportItem *item, const QString &reason);
    void endOfRun(RunState &run, bool discard);
    void afterEvent(RunState &run, ReportItem *item);
    void rollbackTo(RunState &run, const QDate &date);
    void sortItems(RunState &run, ReportItem *moved);
    static void refreshDebtPositions(RunState &run);
    static qsizetype debtPosition(const RunState &run, const ReportItem *item);
    static void orderNames(RunState &run);
    static qsizetype namePosition(const RunState &run, const ReportItem *item);
    int negativeAccountCount(const RunState &run) const;
    void fail(RunState &run, int code, const QString &title, const QString &sheetText,
              const QString &errorText);
    void appendErrorRow(RunState &run, ReportItem *item, const QString &shortBy, const Exception *e);
    // Waits for the main thread; only the clearing at the end of a run.
    void postStatus(const QString &text, StatusTarget *status);
    void postProgress(RunState &run, const QDate &date);
    void recordLastRun(int plan, const QVariantMap &options, const QDate &endDate);

    void setResults(const QDate &date, const std::optional<Decimal> &interest);
    // A figure from an exception's details; zero when it has none.
    static Decimal decimalIn(const QVariantMap &info, const QString &key);

    DocumentServices *m_document = nullptr;
    HouseholdFactory m_factory;
    RunResultCache *m_cache = nullptr;
    std::atomic<bool> m_running{false};
    qint64 m_eventCounter = 0;

    mutable QMutex m_resultsLock;
    QDate m_outtaDebtOnDate;
    std::optional<Decimal> m_totalInterestPaid;
    Error m_reportError;
};
