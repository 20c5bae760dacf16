/*
 * Works out what a transaction may be changed to by reading its envelope, the payment source that
 * owns it and the objects in its context. The types depend on whether the owner is a bank account
 * or a debt. The envelope lists fetch candidates, drop archived or ownerless ones, and sort what
 * is left by combined name; creators are picked by entity name from the action items. The current
 * destination can be let back in, so that list may hold an envelope the filter would drop.
 */
#include "finance/TransactionChoices.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedTransactionObject.h"
#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "platform/store/ObjectContext.h"

#include <QSet>
#include <algorithm>

namespace {

// The lock is held while the objects are fetched and cast, and released on return, so callers
// filter and sort without it. Objects of another class than Kind are dropped, and a null context
// gives an empty list.
template <class Kind> QList<Kind *> fetchAll(ObjectContext *context, const QString &entity)
{
    QList<Kind *> result;
    if (!context)
        return result;
    ObjectContext::Locker locker(*context);
    for (ManagedObject *object : context->fetch(entity, {}, ManagedCorvalenObject::descriptorToSortInOrder()))
        if (auto *typed = dynamic_cast<Kind *>(object))
            result.append(typed);
    return result;
}

// An envelope without a payment source is not offered, which lets possibleDestinationEnvelopes use
// the owner of a candidate without a null check.
bool isOffered(const ManagedEnvelopeObject *envelope)
{
    const ManagedPaymentSourceObject *owner = envelope->paymentSource();
    return !envelope->isArchivedObject() && owner && !owner->isArchivedObject();
}

QList<ManagedEnvelopeObject *> offeredEnvelopes(ObjectContext *context, const QString &entity)
{
    QList<ManagedEnvelopeObject *> result;
    for (ManagedEnvelopeObject *envelope : fetchAll<ManagedEnvelopeObject>(context, entity))
        if (isOffered(envelope))
            result.append(envelope);
    return result;
}

QList<ManagedEnvelopeObject *> byCombinedName(QList<ManagedEnvelopeObject *> envelopes)
{
    std::stable_sort(envelopes.begin(), envelopes.end(),
                     [](const ManagedEnvelopeObject *a, const ManagedEnvelopeObject *b) {
                         return a->combinedName() < b->combinedName();
                     });
    return envelopes;
}

// The entities whose items may have created a transaction of that type.
QStringList creatorEntitiesFor(TransactionType type)
{
    switch (type) {
    case TransactionType::Deposit:
        return {DataModel::Income, DataModel::Account, DataModel::Debt};
    case TransactionType::Withdrawal:
    case TransactionType::Charge:
        return {DataModel::Expense, DataModel::Debt};
    case TransactionType::Transfer:
        return {DataModel::Income, DataModel::Transfer};
    case TransactionType::Payment:
    case TransactionType::Interest:
    case TransactionType::CashbackBonus:
        return {DataModel::Debt};
    default:
        return {};
    }
}

} // namespace

QList<TransactionType> TransactionChoices::transactionTypes(const ManagedTransactionObject &transaction)
{
    const ManagedEnvelopeObject *envelope = transaction.envelope();
    const ManagedPaymentSourceObject *owner = envelope ? envelope->paymentSource() : nullptr;
    if (!owner)
        return {};
    QList<TransactionType> types;
    if (owner->isBankAccount()) {
        // An existing deposit keeps Deposit in the list even when its envelope does not allow
        // deposits; the next check does the same for outgoing events.
        if (envelope->shouldAllowDeposit() || transaction.type() == TransactionType::Deposit)
            types.append(TransactionType::Deposit);
        if (envelope->shouldAllowWithdrawal() || transaction.outgoingEvent())
            types.append({TransactionType::Withdrawal, TransactionType::Transfer, TransactionType::Payment});
        return types;
    }
    // A revolving debt gets Charge, Interest, CashbackBonus, Payment and Transfer, in that order;
    // another source that is no bank account gets Interest and CashbackBonus alone.
    const auto *debt = dynamic_cast<const ManagedDebtObject *>(owner);
    const bool revolving = debt && debt->isRevolving();
    if (revolving)
        types.append(TransactionType::Charge);
    types.append({TransactionType::Interest, TransactionType::CashbackBonus});
    if (revolving)
        types.append({TransactionType::Payment, TransactionType::Transfer});
    return types;
}

QList<ManagedEnvelopeObject *>
TransactionChoices::possibleEnvelopes(const ManagedTransactionObject &transaction)
{
    const ManagedEnvelopeObject *envelope = transaction.envelope();
    const ManagedPaymentSourceObject *owner = envelope ? envelope->paymentSource() : nullptr;
    // Without an envelope or an owner this is false, so line items are offered.
    const bool bank = owner && owner->isBankAccount();
    return byCombinedName(
        offeredEnvelopes(transaction.context(), bank ? DataModel::Budget : DataModel::LineItem));
}

std::optional<QList<ManagedEnvelopeObject *>>
TransactionChoices::possibleDestinationEnvelopes(const ManagedTransactionObject &transaction)
{
    ObjectContext *context = transaction.context();
    ManagedEnvelopeObject *current = transaction.destinationEnvelope();
    QList<ManagedEnvelopeObject *> offered;
    if (transaction.type() == TransactionType::Payment) {
        const ManagedPaymentSourceObject *own =
            transaction.envelope() ? transaction.envelope()->paymentSource() : nullptr;
        QSet<const ManagedPaymentSourceObject *> debtsListed;
        for (ManagedEnvelopeObject *candidate : offeredEnvelopes(context, DataModel::LineItem)) {
            const ManagedPaymentSourceObject *debt = candidate->paymentSource();
            // A debt is represented by its payment envelope alone, and the transaction's own debt
            // is skipped. With three line items on one debt, the two that are not its payment
            // envelope are left out.
            if (debt == own || debtsListed.contains(debt) || debt->paymentEnvelope() != candidate)
                continue;
            debtsListed.insert(debt);
            offered.append(candidate);
        }
        // If a debt has payment envelope P and the current destination is its line item Q, P is
        // removed and Q added, so the debt still has one entry. An archived current destination
        // also comes back this way.
        if (current && !offered.contains(current)) {
            // The current destination stands for its debt instead of the debt's payment envelope.
            if (const ManagedPaymentSourceObject *debt = current->paymentSource())
                offered.removeAll(debt->paymentEnvelope());
            offered.append(current);
        }
    } else if (transaction.type() == TransactionType::Transfer) {
        for (ManagedEnvelopeObject *candidate : offeredEnvelopes(context, DataModel::Budget))
            if (candidate != transaction.envelope())
                offered.append(candidate);
        if (current && !offered.contains(current))
            offered.append(current);
    } else {
        // No value means that this type takes no destination at all, unlike an empty list, where a
        // destination applies but nothing can be offered.
        return std::nullopt;
    }
    return byCombinedName(offered);
}

QList<ActionObject *> TransactionChoices::creators(const ManagedTransactionObject &transaction)
{
    const QStringList entities = creatorEntitiesFor(transaction.type());
    // A type without creator entities ends here, before the action items are fetched.
    if (entities.isEmpty())
        return {};
    QList<ActionObject *> result;
    for (ActionObject *item : fetchAll<ActionObject>(transaction.context(), DataModel::ActionItem))
        if (entities.contains(item->entity()->name()))
            result.append(item);
    std::stable_sort(result.begin(), result.end(), [](const ActionObject *a, const ActionObject *b) {
        return a->entityPlusName() < b->entityPlusName();
    });
    return result;
}
