#pragma once

#include "finance/BalanceSummary.h"
#include "finance/ClearedState.h"

#include <QDate>
#include <QList>
#include <QVariantMap>
#include <optional>

class Error;
class ManagedBudgetObject;
class ManagedDebtObject;
class ManagedEnvelopeObject;
class ManagedLineItem;
class ManagedTransactionObject;

// A debt line item as an envelope of the ledger: its balance from the transactions that reach it,
// the split of a payment that pays it past zero, the funds check, and the ledger pane's transfer,
// payment and adjustment.
class LineItemLedger
{
public:
    // The envelope's own list with the payments split onto the line item added.
    static QList<ManagedTransactionObject *> associatedTransactions(const ManagedLineItem *lineItem,
                                                                    QList<ManagedTransactionObject *> own);
    // Null while one of the transactions is not loaded yet.
    static SharedBalanceSummary summary(const ManagedLineItem *lineItem,
                                        const QList<ManagedTransactionObject *> &transactions);
    // The change a transaction makes to the amount owed on the line item; nullopt when it does
    // not count there.
    static std::optional<Decimal> changeOf(const ManagedLineItem *lineItem,
                                           const ManagedTransactionObject *transaction);
    // Date, the creator's kind, the creator's name, order, name.
    static QList<ManagedTransactionObject *> inLedgerOrder(QList<ManagedTransactionObject *> transactions);

    static bool applyTransaction(ManagedLineItem *lineItem, ManagedTransactionObject *transaction);
    static bool canDeltaFunds(ManagedLineItem *lineItem, const Decimal &change, Error *error);

    static void transfer(ManagedLineItem *lineItem, Decimal amount, ManagedBudgetObject *budget,
                         const QDate &date);
    static void pay(ManagedLineItem *lineItem, Decimal amount, ManagedDebtObject *debt, const QDate &date);
    static void adjust(ManagedLineItem *lineItem, const Decimal &newBalance, const QDate &date,
                       const QString &name, ClearedState cleared);

    static ManagedTransactionObject *createTransaction(ManagedLineItem *lineItem, const QVariantMap &keys,
                                                       Error *error);
    static void showSheet(const ManagedLineItem *lineItem, const QString &title, const QString &message);
    static void showError(const ManagedLineItem *lineItem, const Error &error, bool created,
                          const QString &failedTitle);

private:
    // What a payment pays of principal: escrow and the annual-fee share pay none.
    static Decimal principalOf(const ManagedTransactionObject *payment);
    // The line item's ledger balance leaving that payment out.
    static Decimal balanceWithout(ManagedLineItem *lineItem, const ManagedTransactionObject *payment);
    static void splitPayment(ManagedLineItem *paid, ManagedTransactionObject *payment,
                             const QList<ManagedLineItem *> &lineItems);
};
