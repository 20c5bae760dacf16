#pragma once

#include "foundation/CalculatedObject.h"

class ManagedLineItem;

// A dated period of a line item: an interest rate (entity Rate) or a minimum-payment rule
// (entity MinimumPayment). Both share the keys; the entity tells them apart.
class ManagedRateObject : public CalculatedObject
{
public:
    bool isInterestRate() const;
    bool isMinimumPayment() const;

    ManagedLineItem *envelope() const;
    void setEnvelope(ManagedLineItem *lineItem);
};
