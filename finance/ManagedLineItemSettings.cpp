/*
 * Holds the rules for changing a line item: where it sunsets to, when it may be archived, which
 * balance may be entered and how its values are reached by key. Refusals come back as false, with
 * the message appended to an Error if the caller passed one. A write by key has no such argument,
 * so a refused sunset destination is thrown instead. Keys are tried in the line item's own table
 * first and then in the base class.
 */
#include "finance/ManagedLineItem.h"

#include "finance/ManagedDebtObject.h"
#include "foundation/DocumentServices.h"
#include "foundation/ImageWindow.h"
#include "platform/Clock.h"
#include "platform/CorvalenException.h"
#include "platform/ShortDateFormatter.h"

#include <QSet>

namespace {

QVariant objectVariant(const ManagedObject *object)
{
    // The variant holds a plain ManagedObject pointer, so it must be read back as exactly that
    // type.
    return QVariant::fromValue(const_cast<ManagedObject *>(object));
}

Error validationError(const QString &message, const ManagedObject *object)
{
    return Error(
        Error::CocoaDomain, Error::ValidationCode,
        {{Error::LocalizedDescriptionKey, message}, {Error::ValidationObjectKey, objectVariant(object)}});
}

void appendValidationError(const QString &message, const ManagedObject *object, Error *error)
{
    // The error is optional; a caller that passes null learns of the refusal from the return value
    // alone.
    if (error)
        Error::errorByAppendingDictionary(validationError(message, object).userInfo(), error);
}

QVariant optionalAmount(const std::optional<Decimal> &amount)
{
    // A missing amount becomes an invalid variant, which keeps it apart from an amount of 0.
    return amount ? QVariant::fromValue(*amount) : QVariant();
}

} // namespace

// ---- sunset ----

bool ManagedLineItem::setSunsetDestination(ManagedLineItem *lineItem, Error *error)
{
    // Tested before anything is written, so a refusal leaves both the destination and the date as
    // they were.
    if (lineItem == this) {
        appendValidationError(SunsetIntoItselfReason, this, error);
        return false;
    }
    setToOneOf(SunsetDestinationKey, lineItem);
    // Destination and date change together, which keeps the pairing that validateSunsetDate
    // demands: both set or both empty. Passing null clears the two of them.
    setSunsetDate(lineItem ? Clock::today() : QDate());
    return true;
}

bool ManagedLineItem::isSunsetDestinationFor(const ManagedLineItem *other) const
{
    // The visited set ends the walk if the chain runs in a loop that does not pass through this
    // line item.
    QSet<const ManagedLineItem *> visited;
    for (const ManagedLineItem *link = other; link && !visited.contains(link);
         link = link->sunsetDestination()) {
        visited.insert(link);
        // If A sunsets into B and B into C, asking C about A first looks at A, whose destination
        // is B, then at B, whose destination is C, and answers true. Indirect destinations
        // therefore count as well.
        if (link->sunsetDestination() == this)
            return true;
    }
    return false;
}

QList<ManagedLineItem *> ManagedLineItem::possibleSunsetDestinations() const
{
    QList<ManagedLineItem *> result;
    // A candidate whose own chain already leads here is left out, since choosing it would close a
    // loop.
    for (ManagedLineItem *candidate : othersLikeMeExceptMe())
        if (!isSunsetDestinationFor(candidate))
            result.append(candidate);
    return result;
}

bool ManagedLineItem::validateSunsetDate(QVariant &value, Error *error) const
{
    const QDate date = value.toDate();
    // A valid variant can still carry a null date, and both forms count as no date.
    const bool hasDate = value.isValid() && date.isValid();
    if (!hasDate && sunsetDestination()) {
        appendValidationError(QStringLiteral("Sunset dates are required with Line Items which sunset"), this,
                              error);
        return false;
    }
    if (hasDate && !sunsetDestination()) {
        appendValidationError(
            QStringLiteral("Cannot set start date to %1. Please set a sunset destination first.")
                .arg(ShortDateFormatter::shared().format(date)),
            this, error);
        return false;
    }
    return true;
}

// ---- settings ----

bool ManagedLineItem::canBeArchivedWithReason(QString *reason) const
{
    ManagedDebtObject *owner = debt();
    // The tests run in order and the first match supplies the reason, so a sole purchases line
    // item with a balance is refused for being the last one. Without a debt only the balance
    // matters.
    QString refusal;
    if (owner && owner->unarchivedSortedEnvelopes().size() == 1)
        refusal = QStringLiteral("Cannot archive - debts must have at least 1 line item");
    else if (owner && owner->purchaseEnvelope() == this)
        refusal = QStringLiteral("Cannot archive - Purchases line items must remain active");
    else if (!const_cast<ManagedLineItem *>(this)->balance().isZero())
        refusal = QStringLiteral("Cannot archive line items with balances");
    if (refusal.isEmpty())
        return true;
    if (reason)
        *reason = refusal;
    return false;
}

void ManagedLineItem::setArchived(bool archived)
{
    ManagedEnvelopeObject::setArchived(archived);
    // The debt is notified after the base class has taken the new flag, not before.
    if (ManagedDebtObject *owner = debt())
        owner->updateValueForKey(ManagedDebtObject::LineItemsKey);
}

bool ManagedLineItem::validateAdjustingBalance(QVariant &value, Error *error) const
{
    // The caller's variant itself is changed, so a missing balance goes on as 0 and passes the
    // next test.
    if (!value.isValid())
        value = QVariant::fromValue(Decimal());
    // Zero is accepted before the archived checks, so an archived line item or debt can still be
    // set to 0.
    if (value.value<Decimal>().isZero())
        return true;
    ManagedDebtObject *owner = debt();
    if (owner && owner->archived()) {
        appendValidationError(
            QStringLiteral("Archived debts cannot have balances. Please unarchive this debt first"), this,
            error);
        return false;
    }
    if (archived()) {
        appendValidationError(
            QStringLiteral("Archived line items cannot have balances. Please unarchive this line item first"),
            this, error);
        return false;
    }
    return true;
}

void ManagedLineItem::setName(const QString &newName)
{
    ManagedEnvelopeObject::setName(newName);
    // A line item may have no document; the new name stands either way.
    if (DocumentServices *services = document())
        services->setChartsMayNeedRefresh(true);
    ImageWindow::revealForName(newName, ImageWindow::ItemPicture);
}

bool ManagedLineItem::validateValue(QVariant &value, const QString &key, Error *error)
{
    // The line item's own check runs first and may turn a missing value into 0, which is then what
    // the base class validates.
    if (key == AdjustingBalanceKey && !validateAdjustingBalance(value, error))
        return false;
    return ManagedEnvelopeObject::validateValue(value, key, error);
}

const KeyTable<ManagedLineItem> &ManagedLineItem::keyTable()
{
    using I = ManagedLineItem;
    // The balance and the minimum are worked out on demand, hence the casts.
    static const KeyTable<I> table{
        // Stored values whose setting by name must go through the line item's own setters.
        {NameKey.name(), nullptr, [](I &i, const QVariant &v) { i.setName(v.toString()); }, false},
        {SunsetDestinationKey.name(), nullptr,
         [](I &i, const QVariant &v) {
             // This setter cannot return an Error, so a refusal travels as an exception carrying
             // its message. The dynamic_cast turns an empty value, or an object that is not a line
             // item, into null, and null clears the destination.
             Error error;
             auto *destination = dynamic_cast<ManagedLineItem *>(v.value<ManagedObject *>());
             if (!i.setSunsetDestination(destination, &error))
                 throw CorvalenException(error.localizedDescription());
         },
         false},
        {QStringLiteral("balance"),
         [](const I &i) { return QVariant::fromValue(const_cast<I &>(i).balance()); }},
        {QStringLiteral("minimumFee"),
         [](const I &i) { return optionalAmount(const_cast<I &>(i).minimumFee()); }},
        {QStringLiteral("interestOnNextDate"),
         [](const I &i) { return optionalAmount(const_cast<I &>(i).interestOnNextDate()); }},
        {QStringLiteral("maximum"), [](const I &i) { return optionalAmount(i.maximum()); }},
        {QStringLiteral("isComplex"), [](const I &i) { return QVariant(i.isComplex()); }},
        {QStringLiteral("canSetBalance"), [](const I &i) { return QVariant(i.canSetBalance()); }},
        {QStringLiteral("extendedName"), [](const I &i) { return QVariant(i.extendedName()); }},
        {QStringLiteral("longName"), [](const I &i) { return QVariant(i.longName()); }},
    };
    return table;
}

QVariant ManagedLineItem::value(const QString &key) const
{
    QVariant result;
    if (keyTable().read(*this, key, result))
        return result;
    return ManagedEnvelopeObject::value(key);
}

void ManagedLineItem::setValue(const QVariant &value, const QString &key)
{
    if (!keyTable().write(*this, value, key))
        ManagedEnvelopeObject::setValue(value, key);
}
