#pragma once

#include "foundation/AdvancingProxyDictionary.h"
#include "foundation/repeat/DateInfo.h"
#include "platform/Decimal.h"

#include <QDate>

class ManagedDebtObject;

// The parts of a debt's run contract with enough detail to stand apart from the debt itself:
// charges to a revolving debt and the entries the open-time advance offers for one due date.
class DebtRunSteps
{
public:
    // Raises ChargeException when the debt cannot take the charge.
    static void validateCharge(const ManagedDebtObject &debt, const Decimal &amount);
    static void charge(ManagedDebtObject &debt, const Decimal &amount, const QDate &date);
    // One interest entry per unarchived line item, then the payment of the minimum.
    static AdvancingRows advancingEntries(ManagedDebtObject &debt, const DateInfo &dateInfo);
};
