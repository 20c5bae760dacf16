#include "finance/plans/Report.h"

#include "finance/plans/PlanCatalogue.h"
#include "finance/plans/ReportRunState.h"
#include "finance/plans/StatusTarget.h"
#include "platform/MainThread.h"
#include "platform/ShortDateFormatter.h"
#include "platform/UserDefaults.h"

#include <QMutexLocker>
#include <chrono>

namespace {

const QString StatusFormat = QStringLiteral("MM/dd/yyyy");
constexpr std::chrono::milliseconds StatusInterval{5};

} // namespace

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

void Report::postProgress(RunState &run, const QDate &date)
{
    // The status shows a day: a new one goes out when the day changed, at most every few
    // milliseconds and without waiting, so the run never stalls on a busy main thread. The
    // clearing post at the end waits, and with it everything posted before.
    if (date == run.statusDay)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (run.statusPosted && now - run.statusPostedAt < StatusInterval)
        return;
    run.statusDay = date;
    run.statusPosted = true;
    run.statusPostedAt = now;
    StatusTarget *status = run.status;
    MainThread::perform([text = statusText(date), status] { recordStatus(text, status); }, false);
    status->postedFromRun();
}
