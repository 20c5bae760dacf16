#pragma once

#include "platform/CorvalenException.h"

// A bank account would fall below its minimum balance; the user info says by how much and when.
class OutOfMoneyException : public CorvalenException
{
public:
    static inline const QString Name = QStringLiteral("OutOfMoneyException");

    explicit OutOfMoneyException(QString reason, QVariantMap userInfo = {})
        : CorvalenException(Name, std::move(reason), std::move(userInfo))
    {
    }
};
