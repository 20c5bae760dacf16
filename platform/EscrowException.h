#pragma once

#include "platform/CorvalenException.h"

// A debt's payment would not cover its escrow amount.
class EscrowException : public CorvalenException
{
public:
    static inline const QString Name = QStringLiteral("EscrowException");

    explicit EscrowException(QString reason, QVariantMap userInfo = {})
        : CorvalenException(Name, std::move(reason), std::move(userInfo))
    {
    }
};
