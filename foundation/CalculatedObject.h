#pragma once

#include "foundation/ManagedCorvalenObject.h"

#include <QDate>

// The base of dated rate periods: from `startDate` on, a yearly rate and a monthly fee combined
// by `composition`. Interest rates and minimum-payment rules share it.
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
};
