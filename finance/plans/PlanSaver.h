#pragma once

#include "platform/Decimal.h"
#include "platform/store/SaveResult.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class DocumentServices;
class ObjectContext;
class PlanSaverObjects;
class ProgressRecorder;
class ReportRowSeries;

// Saves one run as the document's payment plan: the old plan's future transactions go, and every
// money-moving row of the run becomes a future transaction marked as coming from the plan.
//
// The work happens on the calling worker in a copy of the document's main context, saved through
// its own connection; only then are the saved changes merged into the main context, and the plan's
// figures recorded in the metadata, on the main thread. So the window never sees half a plan, and
// a failure anywhere (a row naming an object that is gone, a transaction that cannot be made, a
// failed write) leaves the file, the main context, the old plan and its metadata as they were.
class PlanSaver
{
public:
    // Metadata entries the saver writes.
    static inline const QString PaymentPlanKey = QStringLiteral("paymentPlan");
    static inline const QString PaymentPlanParametersKey = QStringLiteral("paymentPlanParameters");
    static inline const QString PaymentPlanDateKey = QStringLiteral("paymentPlanDate");
    static inline const QString PaymentPlanPayOffDateKey = QStringLiteral("paymentPlanPayOffDate");
    static inline const QString PaymentPlanTotalInterestPaidKey =
        QStringLiteral("paymentPlanTotalInterestPaid");
    static inline const QString UpgradedPlanWarningKey =
        QStringLiteral("applicationUpgradedPaymentPlanWarning");

    // The run being saved. `parameters` describes it (sortOrder, reportOptions, endDate), kept by
    // whoever ran it, since the document's last run may have been another one by now.
    struct Run
    {
        const ReportRowSeries *rows = nullptr;
        int plan = 0;
        QVariantMap parameters;
        std::optional<QDate> outtaDebtOnDate;
        std::optional<Decimal> totalInterestPaid;
    };

    // What the worker wrote, for the main thread to take in.
    struct Written
    {
        SaveResult saved;
        int deleted = 0;
        int created = 0;
    };

    // The whole save from a worker: writePlan, then adoptPlan posted to the main thread (run at
    // once when already there). Throws what writePlan throws, after clearing the document's
    // refreshing-plan flag. The recorder (may be null) and the document must outlive the posted
    // steps.
    static Written createTransactionsForDocument(DocumentServices &document, const Run &run,
                                                 ProgressRecorder *recorder, PlanSaverObjects &objects);

    // Worker side: copies the main context, resolves every row's objects, deletes the old plan,
    // writes the new one and saves the copy. Progress steps are posted to the recorder on the main
    // thread without waiting. Throws Exception on any failure; nothing is kept then.
    static Written writePlan(DocumentServices &document, const Run &run, ProgressRecorder *recorder,
                             PlanSaverObjects &objects);
    // The same into a copy of the main context the caller made (the ledger's plan refresh), saved
    // through its own connection. On failure the copy keeps what was done and is the caller's to
    // throw away.
    static Written writePlan(ObjectContext &copy, const Run &run, ProgressRecorder *recorder,
                             PlanSaverObjects &objects);
    // Main thread: merges what writePlan saved into the main context and records the plan in the
    // metadata.
    static void adoptPlan(DocumentServices &document, const Run &run, const Written &written);

    // The creation keys of the transactions one row makes, in order; empty for a row that moves
    // no money. Throws Exception when an object the row needs cannot be found.
    static QList<QVariantMap> transactionsForRow(const ReportRowSeries &rows, qsizetype row,
                                                 ObjectContext &context, PlanSaverObjects &objects);

    static constexpr int PendingChangesBatch = 250;
};
