/*
 * Works out what one rate or minimum payment period charges and keeps the periods of a line item
 * covering the debt's next date. The entity's name decides which of the two kinds an object is,
 * and with it the list it belongs to and the meaning of its fields. Charges are computed by a
 * RatePeriod filled from the stored values, and the validators run the same computation with a
 * proposed value before it is stored. The debt is reached through the line item, so either may be
 * missing.
 */
#include "finance/ManagedRateObject.h"
#include "finance/rules/RatePeriod.h"

#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/RepeatRule.h"
#include <algorithm>

namespace {

Decimal decimalFrom(const QVariant &value)
{
    return value.isValid() ? value.value<Decimal>() : Decimal();
}

// A missing proposed amount is stored as 0.
void zeroWhenMissing(QVariant &value)
{
    if (!value.isValid())
        value = QVariant::fromValue(Decimal());
}
} // namespace

bool ManagedRateObject::isInterestRate() const
{
    return entity()->name() == DataModel::Rate;
}

bool ManagedRateObject::isMinimumPayment() const
{
    return entity()->name() == DataModel::MinimumPayment;
}

ManagedLineItem *ManagedRateObject::envelope() const
{
    return toOneOf<ManagedLineItem>(EnvelopeKey);
}

void ManagedRateObject::setEnvelope(ManagedLineItem *lineItem)
{
    setToOneOf(EnvelopeKey, lineItem);
}

ManagedDebtObject *ManagedRateObject::debt() const
{
    ManagedLineItem *lineItem = envelope();
    return lineItem ? lineItem->debt() : nullptr;
}

Decimal ManagedRateObject::interestAndFeeForAmount(const Decimal &amount, const QDate &,
                                                   const Decimal &pendingInterest) const
{
    // The date plays no part; the charge follows from the amount, the pending interest and the
    // stored apr and fee.
    return chargeFor(amount, pendingInterest, decimalOf(AprKey), decimalOf(MonthlyFeeKey));
}

Decimal ManagedRateObject::chargeFor(const Decimal &amount, const Decimal &pendingInterest,
                                     const Decimal &apr, const Decimal &fixed) const
{
    ManagedDebtObject *owner = debt();
    // The periods per year come from the debt, so without one the charge is 0.
    if (!owner)
        return Decimal();
    // Kind, composition and accrual come from the stored period, while apr and fixed are replaced
    // by the arguments. This lets the validators try values that are not stored yet.
    RatePeriod period = ratePeriod();
    period.apr = apr;
    period.fixed = fixed;
    return period.charge(amount, pendingInterest, owner->periodsPerYearForInterest());
}

RatePeriod ManagedRateObject::ratePeriod() const
{
    RatePeriod period;
    period.kind = isMinimumPayment() ? RatePeriod::Kind::MinimumPayment : RatePeriod::Kind::Rate;
    period.startDate = startDate();
    period.apr = decimalOf(AprKey);
    period.fixed = decimalOf(MonthlyFeeKey);
    period.composition = static_cast<Composition>(composition());
    period.interestAccrued = interestAccrued();
    return period;
}

QDate ManagedRateObject::ownerStartDate() const
{
    ManagedDebtObject *owner = debt();
    return owner ? owner->nextDate() : QDate();
}

QList<ManagedRateObject *> ManagedRateObject::periodsOfMyKind() const
{
    ManagedLineItem *lineItem = envelope();
    if (!lineItem)
        return {};
    return isMinimumPayment() ? lineItem->unarchivedSortedMinimumFees() : lineItem->unarchivedSortedRates();
}

QList<CalculatedObject *> ManagedRateObject::othersLikeMe() const
{
    QList<CalculatedObject *> result;
    for (ManagedRateObject *period : periodsOfMyKind())
        result.append(period);
    return result;
}

void ManagedRateObject::setStartDateToNextAvailable()
{
    QDate latest;
    // This period is left out of the search, so calling the method again does not push its own
    // date forward. If the others start on 1 March and 1 June, the result is 2 June; with no
    // others it is the debt's next date.
    for (ManagedRateObject *period : periodsOfMyKind())
        if (period != this && (!latest.isValid() || period->startDate() > latest))
            latest = period->startDate();
    setStartDate(latest.isValid() ? latest.addDays(1) : ownerStartDate());
}

void ManagedRateObject::setDefaultOrder()
{
    setStartDateToNextAvailable();
}

bool ManagedRateObject::isComplex() const
{
    if (interestAccrued())
        return true;
    // Each kind has one plain field, the fee for a minimum payment and the apr for a rate. A value
    // in the other field makes the period complex.
    return isMinimumPayment() ? !decimalOf(AprKey).isZero() : !decimalOf(MonthlyFeeKey).isZero();
}

QString ManagedRateObject::name() const
{
    return isMinimumPayment() ? QStringLiteral("this minimum payment") : QStringLiteral("this rate");
}

bool ManagedRateObject::canBeArchivedWithReason(QString *reason) const
{
    // Only a count of exactly one refuses; a period without a line item has an empty list and may
    // be archived.
    if (periodsOfMyKind().size() != 1)
        return true;
    if (reason)
        *reason =
            QStringLiteral("Cannot archive - line items must have at least one %1").arg(entity()->name());
    return false;
}

void ManagedRateObject::setArchived(bool archived)
{
    // The flag is set first, so that the list read on the next line already reflects it. Archiving
    // the earliest period can leave the next date uncovered, and coverFromDay then moves the new
    // first period back.
    CalculatedObject::setArchived(archived);
    coverFromDay(periodsOfMyKind(), ownerStartDate());
    if (ManagedLineItem *lineItem = envelope())
        lineItem->updateValueForKeys({ManagedLineItem::MinimumFeesKey, ManagedLineItem::RatesKey});
}

void ManagedRateObject::coverFromDay(const QList<ManagedRateObject *> &periods, const QDate &day)
{
    if (periods.isEmpty() || !day.isValid())
        return;
    // Relies on the list being sorted by start date. With the day at 10 May, a first period
    // starting on 1 June is moved to 10 May, while one starting on 1 May already covers it and
    // stays.
    ManagedRateObject *first = periods.first();
    if (first->startDate() > day)
        first->setStartDate(day);
}

bool ManagedRateObject::coversNeverRepeatingDebt(const Decimal &apr, const Decimal &fixed, Error *error) const
{
    // The rule concerns only minimum payments of a debt that never repeats; rates, repeating debts
    // and periods without a debt pass.
    ManagedDebtObject *owner = debt();
    if (!isMinimumPayment() || !owner || owner->repeatRule() != RepeatRule::Never)
        return true;
    const Decimal balance = owner->balance();
    // The payment has to clear the whole balance. For a balance of 500, a charge of 480 is refused
    // and one of 500 is accepted.
    if (chargeFor(balance, Decimal(), apr, fixed) >= balance)
        return true;
    if (error)
        Error::errorByAppendingDictionary(
            {{Error::LocalizedDescriptionKey, NeverRepeatingMessage},
             {Error::ValidationObjectKey,
              QVariant::fromValue(static_cast<ManagedObject *>(const_cast<ManagedRateObject *>(this)))}},
            error);
    return false;
}

bool ManagedRateObject::validateMonthlyFee(QVariant &value, Error *error) const
{
    zeroWhenMissing(value);
    // The proposed fee is tried with the stored apr, and validateApr does the reverse, so each
    // check sees one new value beside the current other one.
    return coversNeverRepeatingDebt(decimalOf(AprKey), decimalFrom(value), error);
}

bool ManagedRateObject::validateApr(QVariant &value, Error *error) const
{
    zeroWhenMissing(value);
    return coversNeverRepeatingDebt(decimalFrom(value), decimalOf(MonthlyFeeKey), error);
}

bool ManagedRateObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    using R = ManagedRateObject;
    using Validator = bool (*)(const R &, QVariant &, Error *);
    static const QHash<QString, Validator> validators{
        {MonthlyFeeKey.name(), [](const R &r, QVariant &v, Error *e) { return r.validateMonthlyFee(v, e); }},
        {AprKey.name(), [](const R &r, QVariant &v, Error *e) { return r.validateApr(v, e); }},
    };
    // QHash gives a null function pointer for a key it does not hold, so other keys go straight to
    // the base class checks.
    const Validator validator = validators.value(key);
    // The validator may have replaced a missing amount with 0, and the base class then validates
    // that value.
    if (validator && !validator(*this, value, error))
        return false;
    // A period whose line item has no debt yet has no due date to cover.
    if (key == StartDateKey.name() && !ownerStartDate().isValid())
        return ManagedCorvalenObject::validateValue(value, key, error);
    return CalculatedObject::validateValue(value, key, error);
}

const KeyTable<ManagedRateObject> &ManagedRateObject::keyTable()
{
    using R = ManagedRateObject;
    // The name is worked out from the kind, so a lookup by key has to find it here before the base
    // class is asked.
    static const KeyTable<R> table{
        {NameKey.name(), [](const R &r) { return QVariant(r.name()); }},
    };
    return table;
}

QVariant ManagedRateObject::value(const QString &key) const
{
    QVariant result;
    if (keyTable().read(*this, key, result))
        return result;
    return CalculatedObject::value(key);
}

void ManagedRateObject::awakeFromFetch()
{
    CalculatedObject::awakeFromFetch();
    // Whichever of the period and its line item wakes last links the two, so no deferred call has
    // to outlive the load.
    if (ManagedLineItem *lineItem = envelope())
        lineItem->startObserving(this);
}
