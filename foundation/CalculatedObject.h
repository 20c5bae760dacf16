#pragma once

#include "foundation/ManagedCorvalenObject.h"

#include <QDate>
#include <QList>

// The base of dated rate periods: from `startDate` on, a yearly rate and a monthly fee combined
// by `composition`, in force until the next period of the same kind and owner starts. Interest
// rates and minimum-payment rules share it; the subclass says who the owner is and which periods
// count as the same kind.
class CalculatedObject : public ManagedCorvalenObject
{
public:
    static inline const PropertyKey StartDateKey{"startDate"};
    static inline const PropertyKey AprKey{"apr"};
    static inline const PropertyKey MonthlyFeeKey{"monthlyFee"};
    static inline const PropertyKey CompositionKey{"composition"};
    static inline const PropertyKey InterestAccruedKey{"interestAccrued"};
    static inline const PropertyKey EnvelopeKey{"envelope"};

    QDate startDate() const { return dateOf(StartDateKey); }
    void setStartDate(const QDate &date) { setDate(StartDateKey, date); }
    // A percentage: 19.99 means 19.99 % a year.
    Decimal apr() const { return decimalOf(AprKey); }
    void setApr(const Decimal &apr) { setDecimal(AprKey, apr); }
    Decimal monthlyFee() const { return decimalOf(MonthlyFeeKey); }
    void setMonthlyFee(const Decimal &fee) { setDecimal(MonthlyFeeKey, fee); }
    // 0 fee plus percentage, 1 the lesser, 2 the greater.
    int composition() const { return intOf(CompositionKey); }
    void setComposition(int composition) { setInt(CompositionKey, composition); }
    bool interestAccrued() const { return boolOf(InterestAccruedKey); }
    void setInterestAccrued(bool accrued) { setBool(InterestAccruedKey, accrued); }

    void awakeFromInsert() override;
    void awakeFromFetch() override;

    // The day from which the owner needs a period of this kind in force.
    virtual QDate ownerStartDate() const;
    // The periods of the same kind and owner in use (unarchived), by start date; this one among
    // them when it is in use.
    virtual QList<CalculatedObject *> othersLikeMe() const;
    QList<CalculatedObject *> othersLikeMeExceptMe() const;
    // The neighbours in othersLikeMe; null at either end and for a period not in use.
    CalculatedObject *previousRate() const;
    CalculatedObject *nextRate() const;

    // No two periods of one kind and owner start on the same day, and one of them must be in force
    // on the owner's start day. Never changes the proposed day.
    bool validateStartDate(QVariant &value, Error *error) const;
    bool validateValue(QVariant &value, const QString &key, Error *error) override;

    // By start date, ascending; built once per thread.
    static const QList<SortDescriptor> &descriptorToSortByStartDate();

    static QString overlapMessage(const QString &dateText);
    static QString tooLateMessage();
};
