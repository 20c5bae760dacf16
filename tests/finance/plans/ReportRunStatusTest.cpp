#include "ReportRunFixture.h"
#include "WorkerWait.h"

#include "finance/plans/StatusTarget.h"
#include "platform/ShortDateFormatter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <thread>

using namespace fake;
using namespace report_run;
using Text = ReportRow::Text;

namespace {

// A pay cheque of nothing whose third occurrence holds its worker until the run is cancelled:
// the status no longer makes the worker wait, so the test makes it, and says when it holds.
class HoldsUntilCancelled : public Income
{
public:
    HoldsUntilCancelled(Report &report, Account *account)
        : Income("Pay", account, Schedule(QDate(2027, 1, 1), 1), Decimal()), m_report(report)
    {
    }
    QList<ReportRow> performActionOnDate(const QDate &date, int plan, const EventOptions &options) override
    {
        if (++m_events == 3) {
            holding = true;
            const QDeadlineTimer deadline(std::chrono::seconds(30));
            while (m_report.running() && !deadline.hasExpired())
                QThread::msleep(1);
        }
        return Income::performActionOnDate(date, plan, options);
    }
    // Written by the worker and read on the main thread.
    std::atomic<bool> holding = false;

private:
    Report &m_report;
    int m_events = 0;
};

// Cancels the run at its first status, as the pane's Cancel does, once the worker is held at a
// known event: where the run stops then depends on no thread's timing.
class CancellingStatus : public StatusTarget
{
public:
    CancellingStatus(Report &report, const HoldsUntilCancelled &hold) : m_report(report), m_hold(hold) {}
    QString text() const override { return m_text; }
    void setText(const QString &text) override
    {
        EXPECT_TRUE(QThread::currentThread() == QCoreApplication::instance()->thread());
        m_text = text;
        shown << text;
        if (text.isEmpty() || m_cancelled)
            return;
        m_cancelled = true;
        const QDeadlineTimer deadline(std::chrono::seconds(30));
        while (!m_hold.holding && !deadline.hasExpired())
            QThread::msleep(1);
        m_report.setRunning(false);
    }
    QStringList shown;

private:
    Report &m_report;
    const HoldsUntilCancelled &m_hold;
    bool m_cancelled = false;
    QString m_text;
};

} // namespace

TEST_F(ReportRun, CancelledOnItsWorkerReturnsTheRowsSoFar)
{
    Account *checking = household.addAccount("Checking", dec("100000"));
    Debt *loan = household.addDebt("Loan", checking, QDate(2027, 1, 5), dec("10000"), dec("6"));
    loan->fixedPayment = dec("100");
    CountingCache cache;
    report.setCache(&cache);
    CancellingStatus status(report, *household.add<HoldsUntilCancelled>(report, checking));

    ReportRows rows;
    // Written by the worker and read here: atomic.
    std::atomic<bool> done = false;
    std::thread worker([&] {
        rows = report.runReport(21, {}, {}, &status, false, &household);
        done = true;
    });
    runEventsUntil(done, "the cancelled run");
    worker.join();
    QCoreApplication::processEvents();

    EXPECT_FALSE(report.reportError());
    // The event under way when the cancel came still ran; the next did not.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.last().date, QDate(2027, 3, 1));
    EXPECT_EQ(rows.last().text(Text::OriginalEvent), "Pay");
    EXPECT_EQ(status.shown.first(), ShortDateFormatter::shared().format(QDate(2027, 1, 1)))
        << "the first status went out at the first event";
    EXPECT_EQ(cache.stores, 0);
    EXPECT_EQ(household.rollbacks, 1);
    EXPECT_EQ(checking->balance(), dec("100000"));
    EXPECT_EQ(status.text(), QString()) << "the status is cleared at the end";
    EXPECT_FALSE(report.running());
}

TEST_F(ReportRun, StatusOnlyMovesForward)
{
    struct Field : StatusTarget
    {
        QString text() const override { return value; }
        void setText(const QString &t) override { value = t; }
        QString value;
    } field;
    Report::recordStatus("03/05/2027", &field);
    const QString march = field.value;
    EXPECT_FALSE(march.isEmpty());
    Report::recordStatus("02/01/2027", &field);
    EXPECT_EQ(field.value, march);
    Report::recordStatus("04/01/2027", &field);
    EXPECT_NE(field.value, march);
    Report::recordStatus("", &field);
    EXPECT_EQ(field.value, QString());
}

// A pay cheque that notes when its worker reached its tenth occurrence.
class CountsItsEvents : public Income
{
public:
    CountsItsEvents(Account *account, std::atomic<bool> &reached)
        : Income("Pay", account, Schedule(QDate(2027, 1, 1), 1), dec("10")), m_reached(reached)
    {
    }
    QList<ReportRow> performActionOnDate(const QDate &date, int plan, const EventOptions &options) override
    {
        if (++m_events == 10)
            m_reached = true;
        return Income::performActionOnDate(date, plan, options);
    }

private:
    std::atomic<bool> &m_reached;
    int m_events = 0;
};

TEST_F(ReportRun, TheStatusNeverHoldsTheRunUpWhileTheWindowIsBusy)
{
    Account *checking = household.addAccount("Checking", dec("100000"));
    Debt *loan = household.addDebt("Loan", checking, QDate(2027, 1, 5), dec("10000"), dec("6"));
    loan->fixedPayment = dec("100");
    std::atomic<bool> reached = false;
    household.add<CountsItsEvents>(checking, reached);
    struct Field : StatusTarget
    {
        QString text() const override { return value; }
        void setText(const QString &t) override { value = t; }
        QString value;
    } field;

    ReportRows rows;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        rows = report.runReport(21, {}, {}, &field, false, &household);
        done = true;
    });
    // The main thread takes no events: a run that waited for its status would stay at its first.
    const QDeadlineTimer deadline(std::chrono::seconds(30));
    while (!reached && !deadline.hasExpired())
        QThread::msleep(1);
    EXPECT_TRUE(reached) << "the run went on while the window was busy";
    runEventsUntil(done, "the run with a status");
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(report.reportError());
    EXPECT_FALSE(rows.isEmpty());
    EXPECT_EQ(field.value, QString()) << "the clearing at the end came after every status posted";
}
