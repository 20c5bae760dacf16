#pragma once

#include "platform/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>

class ManagedEnvelopeObject;
class ObjectContext;

// The opening check of stored balances: budgets and line items still carry a balance written by
// older files, while the program reads every balance from the ledger. Where the two differ the
// user chooses the balance to keep and one adjustment per envelope reaches it.
class BalanceAudit
{
public:
    struct Row
    {
        ManagedEnvelopeObject *envelope = nullptr;
        QString name;
        Decimal listedBalance;
        Decimal calculatedBalance;
        Decimal suggestedBalance;
        QDate adjustmentDate;
        // The day of the envelope's earliest transaction; invalid when it has none.
        QDate firstTransactionDate;
    };

    // Budgets first, then line items, each by full name; archived envelopes and those of archived
    // accounts or debts are left out.
    static QList<Row> rowsToAudit(ObjectContext &context);
    // One adjustment per row whose suggestion differs from its ledger balance, in one undo group.
    // Answers false when any adjustment failed; the others are still made.
    static bool applyRows(const QList<Row> &rows, ObjectContext &context);
    // "Starting Balance" on the day of the first transaction (or with none), else "Audit Adjustment".
    static QString adjustmentName(const Row &row);
};
