#pragma once

#include <QList>
#include <QVariantList>
#include <functional>

class DocumentMetadata;
class ManagedObject;
class MoneyProxy;
class ObjectContext;
class ProgressRecorder;

// The document's lists of payment sources and its payment plan: which future transactions make
// it up, and deleting it as one undoable step. Kept apart from the document so the rules can be
// tested on a bare context and metadata.
class PaymentPlanRecord
{
public:
    // The accounts (by name) then the debts (by name). `revolvingFlag` keeps only liquid accounts
    // and revolving debts; `archived` lets archived ones in as well. A failed fetch adds nothing.
    static QList<ManagedObject *> debtsAndAccounts(ObjectContext &context, bool archived, bool revolvingFlag);
    // Every account and debt, archived ones only when asked, as balance proxies.
    static QList<MoneyProxy *> debtsAndAccountsByProxy(ObjectContext &context, bool archived);

    // The planned transactions in the context. Throws Exception named "NSException" when the
    // fetch fails, before anything is deleted.
    static QList<ManagedObject *> futureTransactions(ObjectContext &context);

    // Deletes every planned transaction in one undo group, posting one progress step of
    // 1 / (count + addingBack) per deletion to the recorder (may be null), and removes the plan's
    // record from the metadata. Undoing the group puts back the transactions, the record and the
    // dirty flag, so the plan can still be refreshed afterwards. `setDirty` receives the new state
    // of the document's paymentPlanMayBeDirty flag; `dirty` is its state now.
    static int deletePaymentPlan(ObjectContext &context, DocumentMetadata &metadata,
                                 ProgressRecorder *recorder, int addingBack, bool dirty,
                                 const std::function<void(bool)> &setDirty);

    static constexpr int PendingChangesBatch = 250;
};
