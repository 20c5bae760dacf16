#pragma once

#include "platform/Decimal.h"

#include <QByteArray>
#include <QString>
#include <optional>

class ManagedDebtObject;

// A debt's share of the household's debt, credit, income and cash outflow: the tooltips and the
// small pies of the debt lists. A ratio over a total of a cent or less gives no tooltip.
class DebtShares
{
public:
    static std::optional<double> ofTotalDebt(const ManagedDebtObject &debt);
    static QString ofTotalToolTip(const ManagedDebtObject &debt);
    static QString ofAvailableCreditToolTip(const ManagedDebtObject &debt);
    static QString ofTotalCreditToolTip(const ManagedDebtObject &debt);
    static QByteArray ofTotalAsImageData(const ManagedDebtObject &debt);
    // The yearly minimums of the debts listed before this one.
    static Decimal yearlyMinimumFeesBefore(const ManagedDebtObject &debt);
    // Expenses plus every debt's minimums, a year.
    static Decimal yearlyCashOutput(const ManagedDebtObject &debt);
    static QString ofTotalIncomeToolTip(const ManagedDebtObject &debt);
    static QString ofCashOutputToolTip(const ManagedDebtObject &debt);
    static QByteArray ofTotalIncomeAsImageData(const ManagedDebtObject &debt);
    static QByteArray ofCashOutputAsImageData(const ManagedDebtObject &debt);
    static QByteArray ofAvailableCredit(const ManagedDebtObject &debt);
    static QByteArray ofTotalCredit(const ManagedDebtObject &debt);
};
