#pragma once

#include "platform/CorvalenException.h"

// A debt cannot take a charge: not enough credit, not revolving, or no line item to charge.
class ChargeException : public CorvalenException
{
public:
    static inline const QString Name = QStringLiteral("ChargeException");

    explicit ChargeException(QString reason, QVariantMap userInfo = {})
        : CorvalenException(Name, std::move(reason), std::move(userInfo))
    {
    }
};
