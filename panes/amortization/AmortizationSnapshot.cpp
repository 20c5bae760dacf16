/*
 * Copies a live debt into plain values in one of two shapes, told apart by `selection`. The
 * projection shape fills the attribute maps and line items and leaves `days` empty, because the
 * job's run works them out later; the saved-plan shape fills `days` at once and leaves the maps
 * empty. Both carry the debt's balance, from which the table's running balance starts.
 */
#include "panes/amortization/AmortizationSnapshot.h"

#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/TransactionTypes.h"
#include "platform/store/AttributeDescription.h"
#include "platform/store/EntityDescription.h"

namespace {
QList<QVariantMap> attributeList(const QList<ManagedRateObject *> &periods)
{
    QList<QVariantMap> list;
    list.reserve(periods.size());
    for (const ManagedRateObject *period : periods)
        list.append(AmortizationSnapshot::attributesOf(*period));
    return list;
}
} // namespace

QVariantMap AmortizationSnapshot::attributesOf(const ManagedObject &object)
{
    QVariantMap values;
    const std::vector<const AttributeDescription *> &attributes = object.entity()->attributes();
    for (size_t i = 0; i < attributes.size(); ++i) {
        const QVariant &value = object.attributeValue(int(i));
        if (value.isValid())
            values.insert(attributes[i]->name, value);
    }
    return values;
}

AmortizationSnapshot AmortizationSnapshot::projection(ManagedDebtObject &debt)
{
    AmortizationSnapshot snapshot;
    snapshot.selection = Projection;
    snapshot.balance = debt.balance();
    snapshot.debt = attributesOf(debt);
    const QList<ManagedLineItem *> items = debt.sortedEnvelopes();
    for (ManagedLineItem *item : items) {
        LineItem copy;
        copy.attributes = attributesOf(*item);
        copy.balance = item->auditedBalance().value_or(Decimal());
        copy.rates = attributeList(item->unarchivedSortedRates());
        copy.minimumFees = attributeList(item->unarchivedSortedMinimumFees());
        // The link is kept as an index into `items`; copies are appended in that same order, so it
        // also holds for `lineItems`. A destination outside the list leaves the field unset.
        if (ManagedLineItem *destination = item->sunsetDestination())
            if (const qsizetype at = items.indexOf(destination); at >= 0)
                copy.sunsetDestination = int(at);
        snapshot.lineItems.append(std::move(copy));
    }
    return snapshot;
}

AmortizationSnapshot AmortizationSnapshot::savedPlan(ManagedDebtObject &debt)
{
    AmortizationSnapshot snapshot;
    snapshot.selection = SavedPlan;
    snapshot.balance = debt.balance();
    for (ManagedObject *object : debt.createdTransactions()) {
        auto *transaction = dynamic_cast<ManagedTransactionObject *>(object);
        if (!transaction || transaction->isDeleted() || !transaction->future())
            continue;
        // A date seen for the first time starts at zero and later transactions add to it: a
        // payment of 50 and a charge of 10 on one date give payment 50, interest 10. Types other
        // than Payment count as interest.
        Day &day = snapshot.days[transaction->date()];
        if (transaction->type() == TransactionType::Payment)
            day.payment += transaction->amount();
        else
            day.interest += transaction->amount();
    }
    return snapshot;
}
