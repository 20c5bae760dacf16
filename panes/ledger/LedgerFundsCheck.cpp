#include "panes/ledger/LedgerFundsCheck.h"

#include "finance/LedgerOrder.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedTransactionObject.h"
#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "platform/store/ObjectContext.h"

#include <QHash>
#include <QSet>

namespace {

using Source = const ManagedPaymentSourceObject *;

// The verdicts are working state of the pane, not edits: set without notices or undo.
void setPrimitive(ManagedTransactionObject *transaction, const PropertyKey &key, const QVariant &value)
{
    if (transaction->primitiveValue(key.name()) != value)
        transaction->setPrimitiveValue(value, key.name());
}

void setProbable(ManagedTransactionObject *t, int value)
{
    setPrimitive(t, ManagedTransactionObject::ProbableFundsToApplyKey, QVariant::fromValue(qint64(value)));
}

ManagedPaymentSourceObject *sourceOf(const ManagedEnvelopeObject *envelope)
{
    return envelope ? envelope->paymentSource() : nullptr;
}

// The tables of one check, keyed by the payment source itself: two accounts that share a name
// keep their own balances.
struct Tables
{
    QHash<Source, Decimal> available;       // A
    QHash<Source, Decimal> running;         // R
    QHash<Source, Decimal> availableCredit; // CA
    QHash<Source, Decimal> runningCredit;   // CR
    QHash<const ActionObject *, QDate> earliest;
    QList<ManagedTransactionObject *> judged;
    QSet<ManagedTransactionObject *> judgedSet;

    void judge(ManagedTransactionObject *t)
    {
        if (!judgedSet.contains(t)) {
            judgedSet.insert(t);
            judged.append(t);
        }
    }
};

void fill(ObjectContext &context, Tables &tables)
{
    for (ManagedObject *object : context.fetch(DataModel::Account)) {
        auto *account = dynamic_cast<ManagedAccountObject *>(object);
        if (!account || account->isDeleted())
            continue;
        ManagedEnvelopeObject *primary = account->primaryEnvelope();
        const Decimal balance = primary ? primary->balance() : Decimal();
        tables.available.insert(account, balance);
        tables.running.insert(account, balance);
    }
    for (ManagedObject *object : context.fetch(DataModel::Debt)) {
        auto *debt = dynamic_cast<ManagedDebtObject *>(object);
        if (!debt || debt->isDeleted() || !debt->isRevolving())
            continue;
        const Decimal credit = debt->availableCredit();
        tables.availableCredit.insert(debt, credit);
        tables.runningCredit.insert(debt, credit);
    }
}

void judgeBankAccount(ManagedTransactionObject *t, const ManagedAccountObject *account, const Decimal &amount,
                      Tables &tables, int &probable)
{
    const Decimal minimum = account->minimumBalance();
    if (tables.available.contains(account)) {
        const Decimal left = tables.available.value(account) - amount;
        if (left >= minimum) {
            tables.available.insert(account, left);
            probable = 1;
            tables.judge(t);
        } else {
            // Once one does not fit, no later one of this account is payable now.
            tables.available.remove(account);
        }
    }
    if (tables.running.contains(account)) {
        const Decimal after = tables.running.value(account) - amount;
        tables.running.insert(account, after);
        t->setBalance(after);
        if (after < minimum) {
            probable = -1;
            tables.judge(t);
        }
    }
    ManagedPaymentSourceObject *target = sourceOf(t->destinationEnvelope());
    if (!target || target == account)
        return;
    if (t->paymentEvent() && tables.runningCredit.contains(target))
        tables.runningCredit[target] += amount;
    if (t->transferEvent() && tables.running.contains(target))
        tables.running[target] += amount;
}

void judgeDebt(ManagedTransactionObject *t, const ManagedPaymentSourceObject *debt, const Decimal &amount,
               Tables &tables, int &probable)
{
    const bool interest = t->interestEvent();
    if (tables.availableCredit.contains(debt)) {
        if (!interest && tables.availableCredit.value(debt) < amount) {
            tables.availableCredit.remove(debt);
        } else {
            tables.availableCredit[debt] -= amount;
            probable = 1;
            tables.judge(t);
        }
    } else if (interest) {
        probable = 1;
        tables.judge(t);
    }
    if (!tables.runningCredit.contains(debt))
        return;
    Decimal credit = tables.runningCredit.value(debt);
    if (t->paymentEvent())
        credit += amount;
    else if (t->chargeEvent() || interest)
        credit -= amount;
    tables.runningCredit.insert(debt, credit);
    if (!interest && credit.isNegative()) {
        probable = -1;
        tables.judge(t);
    }
    t->setBalance(credit);
}

} // namespace

int LedgerFundsCheck::workingValue(const ManagedTransactionObject *transaction)
{
    return transaction->outgoingEvent() ? transaction->probableFundsToApply() : 0;
}

LedgerFundsCheck::Result LedgerFundsCheck::run(ObjectContext &context, const QList<ManagedObject *> &planned)
{
    Tables tables;
    fill(context, tables);
    QList<ManagedTransactionObject *> plan;
    plan.reserve(planned.size());
    for (ManagedObject *object : planned)
        if (auto *t = dynamic_cast<ManagedTransactionObject *>(object); t && !t->isDeleted())
            plan.append(t);
    LedgerOrder::sort(plan);

    for (ManagedTransactionObject *t : plan) {
        const ActionObject *creator = t->creator();
        bool canApply = true;
        if (const auto found = tables.earliest.constFind(creator); found != tables.earliest.cend())
            canApply = *found == t->date();
        else
            tables.earliest.insert(creator, t->date());
        setPrimitive(t, ManagedTransactionObject::CanApplyTransactionKey, canApply);

        ManagedEnvelopeObject *envelope = t->envelope();
        ManagedPaymentSourceObject *source = sourceOf(envelope);
        const Decimal amount = t->amount();
        if (t->incomingEvent() && envelope && envelope->isPrimary()) {
            if (tables.running.contains(source)) {
                tables.running[source] += amount;
                t->setBalance(tables.running.value(source));
            }
            continue;
        }
        if (!t->outgoingEvent())
            continue;
        int probable = 0;
        if (t->hasFundsToApply() != 0)
            tables.judge(t);
        if (auto *account = dynamic_cast<ManagedAccountObject *>(source))
            judgeBankAccount(t, account, amount, tables, probable);
        else if (source)
            judgeDebt(t, source, amount, tables, probable);
        setProbable(t, probable);
    }

    // A group made together stands or falls together: one short member makes them all short,
    // one payable only later makes them all wait.
    for (ManagedTransactionObject *t : std::as_const(tables.judged)) {
        if (t->probableFundsToApply() == -1)
            continue;
        for (ManagedTransactionObject *related : t->relatedTransactionsInArray(plan)) {
            const int value = workingValue(related);
            if (value == -1) {
                setProbable(t, -1);
                break;
            }
            if (value == 0)
                setProbable(t, 0);
        }
    }

    Result result;
    for (ManagedTransactionObject *t : std::as_const(tables.judged)) {
        const int probable = t->probableFundsToApply();
        const int verdict = probable == -1 ? -1 : (t->canApplyTransaction() ? probable : 0);
        setPrimitive(t, ManagedTransactionObject::HasFundsToApplyKey, QVariant::fromValue(qint64(verdict)));
        setProbable(t, 0);
        result.someShort = result.someShort || verdict == -1;
    }
    result.judged = int(tables.judged.size());
    return result;
}
