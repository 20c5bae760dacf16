/*
 * Closes a run: settles which rows it keeps, stores a successful result, warns about accounts left
 * overdrawn and discards the simulated changes. A cancelled run goes straight from the optional
 * discard of rows to the rollback. The payoff figures and account balances are read before
 * rollback(), which would undo the state they describe, and setRunning(false) comes last because
 * the storing step tests running().
 */
#include "finance/plans/Report.h"

#include "finance/plans/ConsistencyCheck.h"
#include "finance/plans/ReportRunState.h"
#include "finance/plans/RunResultCache.h"
#include "foundation/DocumentServices.h"
#include "platform/CurrencyFormatter.h"
#include "platform/MainThread.h"

void Report::endOfRun(RunState &run, bool discard)
{
    if (discard)
        run.rows.clear();
    if (!run.cancelled) {
        if (!run.endDate.isValid() && run.rowsAtPayoff != 0 && run.windingDown) {
            // Rows after the payoff are cut off: with 40 rows and rowsAtPayoff at 36, 36 remain.
            // std::min keeps resize() from adding blank rows when there are fewer. After an error
            // the rows keep their full length.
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
                    lines << QStringLiteral("%1 will be %2")
                                 .arg(account->name(),
                                      CurrencyFormatter::shared().format(account->balance()));
            if (run.alerts && m_document && !lines.isEmpty()) {
                // The lambda captures the document pointer and the text rather than this Report,
                // so it does not need the Report when it runs.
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
