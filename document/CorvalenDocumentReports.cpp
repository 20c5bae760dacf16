// Report contexts, cached run results and the saved payment plan.
#include "document/CorvalenDocument.h"

#include "document/CachedReports.h"
#include "document/CorvalenDelegate.h"
#include "document/PaymentPlanRecord.h"
#include "foundation/ContextRegistry.h"
#include "foundation/ManagedCorvalenObject.h"
#include "foundation/ProgressRecorder.h"
#include "platform/MainThread.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectContext.h"

// Builds a scratch context the caller owns, cloned from the main one, and prepares its unarchived
// accounts and line items for a report. Null means the clone could not be made; nothing has been
// registered then.
std::unique_ptr<ObjectContext> CorvalenDocument::newReportObjectContext()
{
    std::unique_ptr<ObjectContext> context = m_context->cloneForReport();
    if (!context)
        return nullptr;
    CorvalenDelegate::registry().registerReportObjectContext(*context);
    // Registered first, so the copies already know they are scratch copies while they prepare.
    ObjectContext::UndoRegistrationSuspender suspended(*context);
    // The undo suspender above lives until the function returns, so what the objects change while
    // they prepare is not registered for undo.
    for (const QString &entity : {QStringLiteral("Account"), QStringLiteral("LineItem")}) {
        for (ManagedObject *object : context->fetch(entity)) {
            auto *stored = dynamic_cast<ManagedCorvalenObject *>(object);
            // Objects of another class fail the cast and are skipped, as are archived ones. A
            // missing archived value reads as false, so such an object is prepared.
            if (stored && !object->value(QStringLiteral("archived")).toBool())
                stored->prepForROC();
        }
    }
    return context;
}

void CorvalenDocument::mergeReportContextSave(const SaveResult &result)
{
    // The merge may run after this call has returned, so it holds its own copy of the result and
    // only a weak reference: a waiting merge does not keep the document alive, and does nothing
    // once it is gone.
    std::weak_ptr<CorvalenDocument> weak = weak_from_this();
    auto merge = [weak, result] {
        if (auto document = weak.lock()) {
            document->m_context->mergeChangesFromSave(result);
            // The merge can change what differs from the file, so the edited mark is worked out
            // again after it.
            document->updateEditedMark();
        }
    };
    if (MainThread::isMainThread())
        merge();
    else
        MainThread::perform(merge, false);
}

QString CorvalenDocument::cachedReportsFolder()
{
    return CachedReports::folder();
}

bool CorvalenDocument::deleteCachedReports(bool force)
{
    // True also means there was nothing to do: without force, cached runs are kept while no entity
    // other than the metadata one has stored changes.
    if (!force && !m_context->hasStoredChanges(MetaDataEntity))
        return true;
    return CachedReports::deleteForDocument(m_metadata.documentIdentifier());
}

int CorvalenDocument::deletePaymentPlanWithRecorder(ProgressRecorder *recorder, int addingBack)
{
    // The current dirty flag is passed in, and changes to it come back through the setter rather
    // than by writing the member. Neither the metadata lock nor the refreshing flag is taken here;
    // deletePaymentPlan wraps this call with both.
    return PaymentPlanRecord::deletePaymentPlan(*m_context, m_metadata, recorder, addingBack,
                                                m_paymentPlanMayBeDirty,
                                                [this](bool dirty) { setPaymentPlanMayBeDirty(dirty); });
}

int CorvalenDocument::deletePaymentPlan()
{
    lockMetadata();
    setRefreshingPaymentPlan(true);
    int deleted = 0;
    try {
        // A null recorder and nothing to add back make this the variant without progress.
        deleted = deletePaymentPlanWithRecorder(nullptr, 0);
    } catch (...) {
        // Lock and flag are not scoped objects, so an exception must undo both by hand before it
        // goes on. Otherwise the document would stay marked as refreshing and its metadata locked.
        setRefreshingPaymentPlan(false);
        unlockMetadata();
        throw;
    }
    setRefreshingPaymentPlan(false);
    unlockMetadata();
    return deleted;
}

QList<ManagedObject *> CorvalenDocument::debtsAndAccounts(bool archived, bool revolvingFlag) const
{
    return PaymentPlanRecord::debtsAndAccounts(*m_context, archived, revolvingFlag);
}

QList<MoneyProxy *> CorvalenDocument::debtsAndAccountsByProxy() const
{
    return PaymentPlanRecord::debtsAndAccountsByProxy(*m_context, showsArchivedItems());
}

QList<ManagedObject *> CorvalenDocument::futureTransactionsInContext(ObjectContext &context) const
{
    return PaymentPlanRecord::futureTransactions(context);
}

QList<ManagedObject *> CorvalenDocument::futureTransactions() const
{
    return futureTransactionsInContext(*m_context);
}

bool CorvalenDocument::hasPaymentPlan() const
{
    // A plan exists when the main context holds at least one future transaction; the whole list is
    // fetched to find out.
    return !futureTransactions().isEmpty();
}

bool CorvalenDocument::applicationUpgradedPaymentPlanWarning() const
{
    return m_metadata.value(QStringLiteral("applicationUpgradedPaymentPlanWarning")).toBool();
}
