#include "finance/ManagedLineItem.h"

#include "finance/ManagedDebtObject.h"
#include "finance/ManagedRateObject.h"
#include "finance/ManagedTransactionLineItemObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/TransactionTypes.h"
#include "foundation/DataModel.h"
#include "platform/store/ObjectContext.h"

QString ManagedLineItem::entityName()
{
    return DataModel::LineItem;
}

ManagedLineItem *ManagedLineItem::sunsetDestination() const
{
    return toOneOf<ManagedLineItem>(SunsetDestinationKey);
}

void ManagedLineItem::setSunsetDestination(ManagedLineItem *lineItem)
{
    setToOneOf(SunsetDestinationKey, lineItem);
}

ManagedDebtObject *ManagedLineItem::debt() const
{
    return toOneOf<ManagedDebtObject>(DebtKey);
}

void ManagedLineItem::setDebt(ManagedDebtObject *debt)
{
    setToOneOf(DebtKey, debt);
}

QList<ManagedRateObject *> ManagedLineItem::rates() const
{
    return toManyOf<ManagedRateObject>(RatesKey);
}

QList<ManagedRateObject *> ManagedLineItem::minimumFees() const
{
    return toManyOf<ManagedRateObject>(MinimumFeesKey);
}

ManagedPaymentSourceObject *ManagedLineItem::paymentSource() const
{
    return debt();
}

QString ManagedLineItem::defaultName() const
{
    return QStringLiteral("Line Item");
}

void ManagedLineItem::setDefaultOrder()
{
    ManagedEnvelopeObject::setDefaultOrder();
    if (!context())
        return;
    if (ManagedObject *rate = context()->insertNewObject(DataModel::Rate))
        addObject(rate, RatesKey);
    if (ManagedObject *minimum = context()->insertNewObject(DataModel::MinimumPayment))
        addObject(minimum, MinimumFeesKey);
}

SharedBalanceSummary
ManagedLineItem::auditedBalanceForTransactions(const QList<ManagedTransactionObject *> &transactions)
{
    // The balance is money owed: what goes out of the line item raises it, what comes in lowers it.
    auto summary = std::make_shared<BalanceSummary>();
    for (const ManagedTransactionObject *t : inLedgerOrder(transactions)) {
        const int type = t->type();
        if (t->amount().isZero() || type == TransactionTypes::Invalid)
            continue;
        Decimal change;
        if (t->envelope() != this && t->destinationEnvelope() != this) {
            // A split payment lowers this line item by its own records only.
            for (const ManagedTransactionLineItemObject *record : t->transactionLineItems())
                if (record->destinationEnvelope() == this)
                    change -= record->amount();
        } else {
            const int side = t->envelope() == this ? TransactionTypes::sourceTypeForType(type)
                                                   : TransactionTypes::destinationTypeForType(type);
            change = -TransactionTypes::directedAmount(t->amount(), TransactionTypes::directionOfType(side));
        }
        summary->addChange(change, t->date(), t->cleared() != 0);
    }
    return summary;
}

bool ManagedLineItem::validTransactionType(int type) const
{
    switch (type) {
    case TransactionTypes::Transfer:
    case TransactionTypes::Payment:
    case TransactionTypes::Charge:
    case TransactionTypes::Invalid:
    case TransactionTypes::Interest:
    case TransactionTypes::CashbackBonus:
        return true;
    default:
        return false;
    }
}

int ManagedLineItem::defaultTransactionType() const
{
    const ManagedDebtObject *owner = debt();
    return owner && owner->isRevolving() && isPrimary() ? TransactionTypes::Charge
                                                        : TransactionTypes::Interest;
}

bool ManagedLineItem::canRemove() const
{
    if (inReportMode() || isPrimary())
        return false;
    auto *self = const_cast<ManagedLineItem *>(this);
    return self->balance().isZero() && associatedTransactions().isEmpty();
}

QString ManagedLineItem::extendedName() const
{
    const ManagedDebtObject *owner = debt();
    if (!owner)
        return name();
    if (owner->envelopeObjects().size() == 1)
        return owner->name();
    return QStringLiteral("%1/%2").arg(owner->name(), name());
}
