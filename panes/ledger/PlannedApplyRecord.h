#pragma once

#include <QDate>
#include <QList>

class ManagedTransactionObject;

// What one apply of planned transactions did, kept by its undo: the transactions in ledger order
// with their dates before and after. `putBack` is true for the record an undo runs (the
// transactions go back into the plan) and false for its redo.
struct PlannedApplyRecord
{
    struct Entry
    {
        ManagedTransactionObject *object = nullptr;
        QDate unmappedDate;
        QDate mappedDate;
    };

    bool mapToToday = false;
    bool putBack = true;
    QList<Entry> transactions;

    PlannedApplyRecord opposite() const
    {
        PlannedApplyRecord other = *this;
        other.putBack = !putBack;
        return other;
    }
};
