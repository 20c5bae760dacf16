#pragma once

#include <QList>

class ManagedObject;
class ManagedTransactionObject;
class ObjectContext;

// Judges every planned transaction of the payment plan: whether it may be applied now (it is its
// creator's earliest planned transaction) and whether the money is there now (1), only through
// planned incomes (0), or not even then (-1). It walks the plan in ledger order with the money
// each bank account holds today, its running balance, and the available and running credit of
// each revolving debt, and leaves the verdicts and running balances on the transactions.
class LedgerFundsCheck
{
public:
    struct Result
    {
        bool someShort = false;
        int judged = 0;
    };

    // `plan` is the document's planned transactions (any order).
    static Result run(ObjectContext &context, const QList<ManagedObject *> &plan);

private:
    static int workingValue(const ManagedTransactionObject *transaction);
};
