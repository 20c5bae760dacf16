#include "finance/ManagedDebtObject.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedLineItem.h"
#include "foundation/DataModel.h"
#include "platform/store/ObjectContext.h"

namespace {
constexpr int NeverRepeats = 4;
constexpr int EveryMonth = 2;
} // namespace

QString ManagedDebtObject::entityName()
{
    return DataModel::Debt;
}

ManagedAccountObject *ManagedDebtObject::account() const
{
    return toOneOf<ManagedAccountObject>(AccountKey);
}

void ManagedDebtObject::setAccount(ManagedAccountObject *account)
{
    setToOneOf(AccountKey, account);
}

QList<ManagedLineItem *> ManagedDebtObject::envelopes() const
{
    return toManyOf<ManagedLineItem>(EnvelopesKey);
}

ManagedLineItem *ManagedDebtObject::purchaseEnvelope() const
{
    return toOneOf<ManagedLineItem>(PurchaseEnvelopeKey);
}

void ManagedDebtObject::setPurchaseEnvelope(ManagedLineItem *lineItem)
{
    setToOneOf(PurchaseEnvelopeKey, lineItem);
}

void ManagedDebtObject::setDefaultOrder()
{
    ManagedPaymentSourceObject::setDefaultOrder();
    if (context()) {
        if (auto *lineItem =
                dynamic_cast<ManagedLineItem *>(context()->insertNewObject(DataModel::LineItem))) {
            addObject(lineItem, EnvelopesKey);
            lineItem->setDefaultOrder();
        }
    }
    setAccount(ManagedAccountObject::defaultAccountInContext(context()));
}

void ManagedDebtObject::setUpFetched()
{
    // A debt always comes due again: one stored as never repeating is due monthly.
    if (repeatRule() == NeverRepeats)
        setPrimitive(RepeatRuleKey, QVariant::fromValue(qint64(EveryMonth)));
    ManagedPaymentSourceObject::setUpFetched();
    if (isMissing(EscrowAmountKey))
        setPrimitive(EscrowAmountKey, QVariant::fromValue(Decimal()));
    if (isMissing(IsRevolvingKey))
        setPrimitive(IsRevolvingKey, false);
    if (isMissing(BillingPeriodKey))
        setPrimitive(BillingPeriodKey, QVariant::fromValue(Decimal(1)));
    if (isMissing(GracePeriodsKey))
        setPrimitive(GracePeriodsKey, QVariant::fromValue(qint64(0)));
    setPrimitive(AmountToEndOfMonthKey, QVariant::fromValue(Decimal()));
}

QList<ManagedLineItem *> ManagedDebtObject::sortedLineItems() const
{
    QList<ManagedLineItem *> items = toManyOf<ManagedLineItem>(EnvelopesKey);
    items.removeIf([](const ManagedLineItem *item) { return item->isDeleted(); });
    std::stable_sort(items.begin(), items.end(), [](const ManagedLineItem *a, const ManagedLineItem *b) {
        return a->order() < b->order();
    });
    return items;
}

ManagedLineItem *ManagedDebtObject::firstNonZeroEnvelope() const
{
    ManagedLineItem *first = nullptr;
    for (ManagedLineItem *item : sortedLineItems()) {
        if (item->isArchivedObject())
            continue;
        if (!first)
            first = item;
        if (!item->balance().isZero())
            return item;
    }
    return first;
}

ManagedEnvelopeObject *ManagedDebtObject::primaryEnvelope() const
{
    if (ManagedLineItem *purchase = toOneOf<ManagedLineItem>(PurchaseEnvelopeKey))
        return purchase;
    return firstNonZeroEnvelope();
}

ManagedEnvelopeObject *ManagedDebtObject::paymentEnvelope() const
{
    return firstNonZeroEnvelope();
}
