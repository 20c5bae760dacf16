#pragma once

#include "foundation/ActionObject.h"

class ManagedExpenseObject;

// What pays: bank accounts and debts. Both hold envelopes and may pay expenses.
class ManagedPaymentSourceObject : public ActionObject
{
public:
    static inline const PropertyKey ReconciliationDateKey{"reconciliationDate"};
    static inline const PropertyKey ExpensesKey{"expenses"};
    static inline const PropertyKey EnvelopesKey{"envelopes"};

    QDate reconciliationDate() const { return dateOf(ReconciliationDateKey); }
    void setReconciliationDate(const QDate &date) { setDate(ReconciliationDateKey, date); }
    QList<ManagedExpenseObject *> expenses() const;
    // Budgets of an account, line items of a debt.
    QList<ManagedObject *> envelopeObjects() const;
};
