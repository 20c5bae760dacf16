/*
 * Turns a one-off ledger transaction into a recurring item and offers that as a context menu
 * entry. canCreate is the gate for the whole flow: contextMenu asks it for each clicked
 * transaction before building a menu, and create asks it again, because the state may have changed
 * since. The unchecked account lookups and the default branch in create lean on that gate, so a
 * type newly accepted by canCreate also needs its own branch in create.
 */
#include "panes/ledger/RecurringEventFromTransaction.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/ManagedTransferObject.h"
#include "finance/TransactionTypes.h"
#include "finance/UndoGroup.h"
#include "foundation/DataModel.h"
#include "platform/store/ObjectContext.h"

#include <QMenu>

namespace {

ManagedPaymentSourceObject *sourceOf(const ManagedEnvelopeObject *envelope)
{
    return envelope ? envelope->paymentSource() : nullptr;
}

// Null covers three cases alike: no envelope, no payment source, or a source that is not an
// account. canCreate relies on this to tell accounts from other sources.
ManagedAccountObject *accountOf(const ManagedEnvelopeObject *envelope)
{
    return dynamic_cast<ManagedAccountObject *>(sourceOf(envelope));
}

} // namespace

bool RecurringEventFromTransaction::canCreate(const ManagedTransactionObject *transaction)
{
    // Since create sets the creator, a second click on the same transaction is refused here
    // instead of making a duplicate item.
    if (!transaction || transaction->isDeleted() || transaction->creator() || !transaction->context())
        return false;
    const ManagedEnvelopeObject *from = transaction->envelope();
    const ManagedEnvelopeObject *to = transaction->destinationEnvelope();
    switch (transaction->type()) {
    case TransactionType::Deposit:
        // An income is paid into a bank account.
        return accountOf(from) != nullptr;
    case TransactionType::Withdrawal:
        return sourceOf(from) != nullptr;
    case TransactionType::Transfer:
        // A recurring transfer runs between two accounts' primary envelopes.
        return from && to && from->isPrimary() && to->isPrimary() && accountOf(from) && accountOf(to) &&
               accountOf(from) != accountOf(to);
    default:
        return false;
    }
}

QMenu *RecurringEventFromTransaction::contextMenu(const QList<ManagedTransactionObject *> &transactions,
                                                  QWidget *parent)
{
    if (transactions.isEmpty())
        return nullptr;
    // One refusal drops the whole menu: with three clicked transactions of which one already has a
    // creator, the result is null, not two items.
    for (const ManagedTransactionObject *transaction : transactions)
        if (!canCreate(transaction))
            return nullptr;
    auto *menu = new QMenu(MenuTitle, parent);
    for (ManagedTransactionObject *transaction : transactions) {
        QAction *item = menu->addAction(ItemTitle);
        // The transaction may go while the menu is open (an undo): look again before acting.
        ObjectContext *context = transaction->context();
        const ObjectId id = transaction->objectId();
        // The menu is the connection's context object, so the handler goes away with it. The
        // object context is captured as a plain pointer and must outlive the menu.
        QObject::connect(item, &QAction::triggered, menu, [context, id] {
            if (auto *chosen = dynamic_cast<ManagedTransactionObject *>(context->objectWithId(id)))
                create(chosen);
        });
    }
    return menu;
}

ActionObject *RecurringEventFromTransaction::create(ManagedTransactionObject *transaction)
{
    if (!canCreate(transaction))
        return nullptr;
    ObjectContext *context = transaction->context();
    // Opened only after the check has passed, so a refusal adds no undo step.
    UndoGroup group(context, ItemTitle);

    ActionObject *item = nullptr;
    switch (transaction->type()) {
    case TransactionType::Deposit: {
        auto *income = static_cast<ManagedIncomeObject *>(context->insertNewObject(DataModel::Income));
        income->setDefaultOrder();
        income->moveToAccount(accountOf(transaction->envelope()));
        income->setAmount(transaction->amount());
        item = income;
        break;
    }
    case TransactionType::Withdrawal: {
        auto *expense = static_cast<ManagedExpenseObject *>(context->insertNewObject(DataModel::Expense));
        expense->setDefaultOrder();
        expense->setPaymentSource(sourceOf(transaction->envelope()));
        expense->setAmount(transaction->amount());
        item = expense;
        break;
    }
    // Only transfers get here, as canCreate refuses the remaining types; both accounts are then
    // non-null and different.
    default: {
        auto *transfer = static_cast<ManagedTransferObject *>(context->insertNewObject(DataModel::Transfer));
        transfer->setDefaultOrder();
        transfer->setFromAccount(accountOf(transaction->envelope()));
        transfer->setToAccount(accountOf(transaction->destinationEnvelope()));
        transfer->setAmount(transaction->amount());
        item = transfer;
        break;
    }
    }
    if (!transaction->name().isEmpty())
        item->setValue(transaction->name(), QStringLiteral("name"));
    // The transaction's own date is set first, so that the advance below has it as the starting
    // point.
    item->setNextDate(transaction->date());
    transaction->setCreator(item);
    // The transaction is this occurrence, already in the ledger: the item goes on from the next one.
    item->advancePastDate(transaction->date());
    context->processPendingChanges();
    return item;
}
