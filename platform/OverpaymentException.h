#pragma once

#include "platform/CorvalenException.h"

// A payment larger than the debt can absorb.
class OverpaymentException : public CorvalenException
{
public:
    static inline const QString Name = QStringLiteral("OverpaymentException");

    explicit OverpaymentException(QString reason, QVariantMap userInfo = {})
        : CorvalenException(Name, std::move(reason), std::move(userInfo))
    {
    }
};
