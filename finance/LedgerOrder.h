#pragma once

#include "platform/store/SortDescriptor.h"

#include <QList>

class ManagedTransactionObject;

// The order of the ledger: by date, then the creator's class rank (a transaction without a
// creator first), the creator's name, the transaction's own order and its name, all ascending.
// Envelopes and line items sort with it before they accumulate a balance, and the ledger's
// transaction list uses the same pair. Both are built once per thread.
class LedgerOrder
{
public:
    static const QList<SortDescriptor> &defaultSortDescriptors();
    static const SortDescriptor &classRankSortDescriptor();

    // The same order with the keys read once per transaction, for long lists.
    static bool lessThan(const ManagedTransactionObject *a, const ManagedTransactionObject *b);
    static void sort(QList<ManagedTransactionObject *> &transactions);
};
