/*
 * Puts a household behind a registered open document, so finance tests can work on a context with
 * document services. The budget and transaction helpers insert objects and link them to their
 * account or envelopes. Recording and applying are separate steps: record() creates and links an
 * entry, while apply() changes its future flag and its place in the associated transactions of
 * both ends.
 */
#pragma once

#include "../foundation/FakeDocumentServices.h"
#include "../platform/QtPrinters.h"
#include "Household.h"

#include "finance/EnvelopeProxy.h"
#include "finance/PaymentSourceProxy.h"
#include "finance/TransactionTypes.h"
#include "platform/UndoManager.h"

// A household whose context is the main context of an open document, with helpers that record
// applied transactions through the envelopes, as the ledger does.
struct LedgerHousehold : Household
{
    // The registry is given the address of document, so the destructor has to unregister the
    // context before the members are destroyed.
    LedgerHousehold() : document(context.get()) { scope.registry.registerDocument(*context, &document); }
    ~LedgerHousehold() { scope.registry.unregisterDocument(*context); }

    static Decimal d(const char *text) { return Decimal::parse(QString::fromLatin1(text)); }

    ManagedBudgetObject *primary(ManagedAccountObject *account) { return account->primaryBudget(); }

    ManagedBudgetObject *budget(ManagedAccountObject *account, const QString &name, int order)
    {
        auto *budget = insert<ManagedBudgetObject>(DataModel::Budget, name);
        budget->setOrder(order);
        account->addEnvelopesObject(budget);
        return budget;
    }

    ManagedTransactionObject *record(ManagedEnvelopeObject *from, TransactionType type, const char *amount,
                                     const QDate &date, ManagedEnvelopeObject *to = nullptr,
                                     ClearedState cleared = ClearedState::NotCleared,
                                     ActionObject *creator = nullptr,
                                     const QString &name = QStringLiteral("entry"), bool future = false)
    {
        auto *t = insert<ManagedTransactionObject>(DataModel::Transaction, name);
        t->setType(type);
        t->setAmount(d(amount));
        t->setDate(date);
        t->setCleared(cleared);
        t->setFuture(future);
        t->setCreator(creator);
        from->addTransactionsObject(t);
        // The recipient link is what makes an entry two-ended; without it the entry has a source
        // envelope alone.
        if (to)
            to->addRecipientTransactionsObject(t);
        return t;
    }

    // Applies a planned transaction the way the ledger does: flag first, then the envelopes.
    static void apply(ManagedTransactionObject *t, bool applied)
    {
        t->setFuture(!applied);
        for (ManagedEnvelopeObject *envelope : {t->envelope(), t->destinationEnvelope()}) {
            // A one-ended transaction has no destination, so that slot is null.
            if (!envelope)
                continue;
            if (applied)
                envelope->addToAssociatedTransactions(t);
            else
                envelope->removeFromAssociatedTransactions(t);
        }
    }

    // Declared before document and therefore destroyed after it.
    ScopedRegistry scope;
    FakeDocumentServices document;
};

// Counts the announcements of keys on an observed object.
class KeyCounter : public Observer
{
public:
    void observeValueForKeyPath(const QString &keyPath, Observable *, const ValueChange &) override
    {
        // Repeats are kept in order of arrival, so a test can count how often a key was announced.
        seen.append(keyPath);
    }
    QStringList seen;
};
