#pragma once

#include "platform/Decimal.h"

#include <QList>
#include <QString>

// One line item's interest and fees in a debt's event. Two line items of a debt may share a
// name, so the entry names the line item itself by `lineItem` (the stored object's id); the
// name is what is shown, and what rows of earlier versions, which carry no id, are matched by.
struct LineItemInterest
{
    QString name;
    Decimal amount;
    QString lineItem = {};
    friend bool operator==(const LineItemInterest &, const LineItemInterest &) = default;
};

using LineItemInterests = QList<LineItemInterest>;
