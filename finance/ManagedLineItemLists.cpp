/*
 * Answers what a line item may do and how it is named and coloured, mostly by asking the debt that
 * holds it. Its role is not stored here: it is found by comparing its address with the debt's
 * primary and purchase envelopes. Where the debt is missing, these questions fall back to false,
 * an empty result or the base class.
 */
#include "finance/ManagedLineItem.h"

#include "finance/ManagedDebtObject.h"
#include "foundation/colors/ColorPalette.h"

// ---- rules, names and lists ----

bool ManagedLineItem::validTransactionType(TransactionType type) const
{
    switch (type) {
    case TransactionType::Transfer:
    case TransactionType::Payment:
    case TransactionType::Charge:
    case TransactionType::Invalid:
    case TransactionType::Interest:
    case TransactionType::CashbackBonus:
        return true;
    default:
        return false;
    }
}

bool ManagedLineItem::isPrimaryOfDebt() const
{
    ManagedDebtObject *owner = debt();
    return owner && owner->primaryEnvelope() == this;
}

TransactionType ManagedLineItem::defaultTransactionType() const
{
    ManagedDebtObject *owner = debt();
    // The conditional operator binds more loosely than &&, so all three tests together decide for
    // Charge.
    return owner && owner->isRevolving() && isPrimaryOfDebt() ? TransactionType::Charge
                                                              : TransactionType::Interest;
}

bool ManagedLineItem::canHaveTransactions() const
{
    ManagedDebtObject *owner = debt();
    return owner && owner->purchaseEnvelope() == this;
}

std::optional<Decimal> ManagedLineItem::maximum() const
{
    ManagedDebtObject *owner = debt();
    if (!owner || !owner->creditLimit())
        return std::nullopt;
    // The room left on the whole debt is added to this line item's own balance. With a limit of
    // 1000, a debt balance of 700 and 200 here, the result is 200 + 300 = 500.
    return const_cast<ManagedLineItem *>(this)->balance() + (*owner->creditLimit() - owner->balance());
}

bool ManagedLineItem::canRemove() const
{
    // A zero balance is not enough: past these tests, a single associated transaction still keeps
    // the line item.
    if (inReportMode() || isPrimaryOfDebt() || !const_cast<ManagedLineItem *>(this)->balance().isZero())
        return false;
    return associatedTransactions().isEmpty();
}

std::optional<QColor> ManagedLineItem::rowColorAtIndex(int row, bool inOutlineView) const
{
    ManagedDebtObject *owner = debt();
    // This line item's own balance is measured against the limit of the whole debt, and a balance
    // exactly at the limit keeps its normal colour.
    if (owner && owner->creditLimit() &&
        const_cast<ManagedLineItem *>(this)->balance() > *owner->creditLimit())
        return ColorPalette::invalidColorAtIndex(row);
    return ManagedEnvelopeObject::rowColorAtIndex(row, inOutlineView);
}

QList<ManagedLineItem *> ManagedLineItem::othersLikeMe() const
{
    ManagedDebtObject *owner = debt();
    return owner ? owner->unarchivedSortedEnvelopes() : QList<ManagedLineItem *>();
}

QList<ManagedLineItem *> ManagedLineItem::othersLikeMeExceptMe() const
{
    QList<ManagedLineItem *> others = othersLikeMe();
    others.removeAll(const_cast<ManagedLineItem *>(this));
    return others;
}

QString ManagedLineItem::targetName() const
{
    ManagedDebtObject *owner = debt();
    return owner ? owner->name() : QString();
}

QString ManagedLineItem::extendedName() const
{
    ManagedDebtObject *owner = debt();
    // A sole line item goes by its debt's name alone; with more of them the "debt/line item" form
    // tells them apart.
    if (owner && owner->envelopes().size() == 1)
        return owner->name();
    return longName();
}

QString ManagedLineItem::longName() const
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside a debt's name is left
    // as it is.
    return QStringLiteral("%1/%2").arg(targetName(), name());
}
