#include "finance/ManagedTransactionObject.h"

#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedSplitRecord.h"
#include "finance/ManagedTransactionLineItemObject.h"
#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

QString ManagedTransactionObject::entityName()
{
    return DataModel::Transaction;
}

std::optional<int> ManagedTransactionObject::checkNumber() const
{
    if (isMissing(CheckNumberKey))
        return std::nullopt;
    return intOf(CheckNumberKey);
}

void ManagedTransactionObject::setCheckNumber(const std::optional<int> &number)
{
    setAttribute(CheckNumberKey, number ? QVariant::fromValue(qint64(*number)) : QVariant());
}

ManagedEnvelopeObject *ManagedTransactionObject::envelope() const
{
    return toOneOf<ManagedEnvelopeObject>(EnvelopeKey);
}

void ManagedTransactionObject::setEnvelope(ManagedEnvelopeObject *envelope)
{
    setToOneOf(EnvelopeKey, envelope);
}

ManagedEnvelopeObject *ManagedTransactionObject::destinationEnvelope() const
{
    return toOneOf<ManagedEnvelopeObject>(DestinationEnvelopeKey);
}

void ManagedTransactionObject::setDestinationEnvelope(ManagedEnvelopeObject *envelope)
{
    setToOneOf(DestinationEnvelopeKey, envelope);
}

ActionObject *ManagedTransactionObject::creator() const
{
    return toOneOf<ActionObject>(CreatorKey);
}

void ManagedTransactionObject::setCreator(ActionObject *creator)
{
    setToOneOf(CreatorKey, creator);
}

QList<ManagedTransactionLineItemObject *> ManagedTransactionObject::transactionLineItems() const
{
    return toManyOf<ManagedTransactionLineItemObject>(TransactionLineItemsKey);
}

QList<ManagedSplitRecord *> ManagedTransactionObject::splits() const
{
    return toManyOf<ManagedSplitRecord>(SplitsKey);
}

bool ManagedTransactionObject::isInternalTransfer() const
{
    if (type() != TransferType)
        return false;
    const ManagedEnvelopeObject *from = envelope();
    const ManagedEnvelopeObject *to = destinationEnvelope();
    return from && to && from->paymentSource() && from->paymentSource() == to->paymentSource();
}

int ManagedTransactionObject::suggestOrder() const
{
    const ManagedEnvelopeObject *owner = envelope();
    return owner ? nextOrderAmong(owner->transactions()) : 0;
}

void ManagedTransactionObject::awakeFromInsert()
{
    ManagedCorvalenObject::awakeFromInsert();
    setPrimitive(DateKey, Clock::today());
    setPrimitive(HasFundsToApplyKey, QVariant::fromValue(qint64(0)));
    setPrimitive(ProbableFundsToApplyKey, QVariant::fromValue(qint64(0)));
    setPrimitive(NewlyAddedKey, true);
}

void ManagedTransactionObject::awakeFromFetch()
{
    ManagedCorvalenObject::awakeFromFetch();
    // Moving money inside one payment source has nothing to wait for at the bank.
    if (isInternalTransfer())
        setPrimitive(ClearedKey, QVariant::fromValue(qint64(1)));
    const int kind = type();
    if ((kind == Charge || kind == Interest || kind == CashbackBonus) &&
        UserDefaults::standard().boolValue(AutoClearChargesSetting))
        setPrimitive(ClearedKey, QVariant::fromValue(qint64(1)));
    setPrimitive(LoadedKey, true);
}
