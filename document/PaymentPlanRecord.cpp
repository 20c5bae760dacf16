/*
 * Lists a context's accounts and debts, and deletes its planned transactions as one undoable step.
 * deletePaymentPlan fetches the transactions, opens an undo group, deletes them, then clears the
 * plan's metadata and dirty flag through applyState, which registers its own reversal. The fetches
 * differ on failure: the lists go on without the failed part, while the plan's fetch throws before
 * any deletion.
 */
#include "document/PaymentPlanRecord.h"

#include "document/DocumentMetadata.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/PaymentSourceProxy.h"
#include "finance/UndoGroup.h"
#include "foundation/DataModel.h"
#include "foundation/ProgressRecorder.h"
#include "platform/Error.h"
#include "platform/Exception.h"
#include "platform/MainThread.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/SortDescriptor.h"

namespace {

// Clearing, undo and redo handle the keys of this array together, so a key added here is covered
// by all three.
const QString PlanKeys[] = {QStringLiteral("paymentPlan"), QStringLiteral("paymentPlanParameters"),
                            QStringLiteral("paymentPlanDate")};

QList<ManagedObject *> fetchByName(ObjectContext &context, const QString &templateName,
                                   const QVariantMap &variables)
{
    try {
        FetchRequest request = context.fetchRequestFromTemplate(templateName, variables);
        request.sortDescriptors = {SortDescriptor(QStringLiteral("name"))};
        return context.executeFetchRequest(request);
    } catch (const Exception &) {
        return {}; // a list that cannot be fetched contributes nothing
    }
}

// The plan's record in the metadata and the dirty flag, as one value so that undo and redo can
// swap it whole.
struct RecordState
{
    QVariant values[std::size(PlanKeys)];
    bool dirty = false;
};

RecordState currentState(DocumentMetadata &metadata, bool dirty)
{
    RecordState state;
    for (size_t i = 0; i < std::size(PlanKeys); ++i)
        state.values[i] = metadata.value(PlanKeys[i]);
    state.dirty = dirty;
    return state;
}

// Writes next and registers the same call with the two states swapped, so an undo puts previous
// back and a redo applies next again. The registered step keeps a bare pointer to the manager and
// a reference to the metadata, so both must outlive it.
void applyState(UndoManager *undo, DocumentMetadata &metadata, const std::function<void(bool)> &setDirty,
                const RecordState &next, const RecordState &previous)
{
    for (size_t i = 0; i < std::size(PlanKeys); ++i)
        metadata.setValue(next.values[i], PlanKeys[i]);
    if (setDirty)
        setDirty(next.dirty);
    if (undo && undo->isUndoRegistrationEnabled())
        undo->registerUndo([undo, &metadata, setDirty, next, previous] {
            applyState(undo, metadata, setDirty, previous, next);
        });
}

} // namespace

QList<ManagedObject *> PaymentPlanRecord::debtsAndAccounts(ObjectContext &context, bool archived,
                                                           bool revolvingFlag)
{
    QList<ManagedObject *> list =
        fetchByName(context, DataModel::LiquidAccountsTemplate,
                    {{QStringLiteral("liquid"), revolvingFlag}, {QStringLiteral("archived"), archived}});
    list +=
        fetchByName(context, DataModel::RevolvingDebtsTemplate,
                    {{QStringLiteral("isRevolving"), revolvingFlag}, {QStringLiteral("archived"), archived}});
    return list;
}

QList<MoneyProxy *> PaymentPlanRecord::debtsAndAccountsByProxy(ObjectContext &context, bool archived)
{
    QList<MoneyProxy *> proxies;
    // Objects that are not payment sources, or that have no proxy, are skipped.
    for (ManagedObject *object : debtsAndAccounts(context, archived, false))
        if (auto *source = dynamic_cast<ManagedPaymentSourceObject *>(object))
            if (MoneyProxy *proxy = source->moneyProxy())
                proxies.append(proxy);
    return proxies;
}

QList<ManagedObject *> PaymentPlanRecord::futureTransactions(ObjectContext &context)
{
    try {
        return context.executeFetchRequest(context.fetchRequestFromTemplate(
            DataModel::FutureTransactionsTemplate, {{QStringLiteral("future"), true}}));
    } catch (const Exception &e) {
        // Passed on rather than answered as an empty list: deletePaymentPlan would take that for a
        // plan without transactions and clear the record while they remained.
        throw Exception(QStringLiteral("NSException"), e.reason(), e.userInfo());
    }
}

int PaymentPlanRecord::deletePaymentPlan(ObjectContext &context, DocumentMetadata &metadata,
                                         ProgressRecorder *recorder, int addingBack, bool dirty,
                                         const std::function<void(bool)> &setDirty)
{
    context.processPendingChanges();
    // Fetched before the group opens: a failed fetch leaves nothing half done.
    const QList<ManagedObject *> plan = futureTransactions(context);
    UndoManager *undo = context.undoManager();
    UndoGroup group(undo);
    // With 40 transactions to delete and 60 to add back, a step is 0.01 and the deletions add up
    // to 0.4. The floor of 1 prevents a division by zero when both counts are 0.
    const float step = 1.0f / float(std::max<qsizetype>(1, plan.size() + addingBack));
    int deleted = 0;
    for (ManagedObject *transaction : plan) {
        context.deleteObject(transaction);
        ++deleted;
        // The posted call holds a bare pointer, so the recorder must still exist when it runs.
        if (recorder)
            MainThread::perform([recorder, step] { recorder->recordPlanChangeProgress(step); }, false);
        if (deleted % PendingChangesBatch == 0)
            context.processPendingChanges();
    }
    // Its values are invalid variants, which setValue treats as removal. The current state is read
    // before applyState writes, so undo has the old record and flag to restore.
    RecordState cleared;
    cleared.dirty = false;
    applyState(undo, metadata, setDirty, cleared, currentState(metadata, dirty));
    context.processPendingChanges();
    return deleted;
}
