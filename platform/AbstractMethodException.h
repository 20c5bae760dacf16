#pragma once

#include "platform/CorvalenException.h"

// Raised by a base-class operation that every concrete subclass must provide.
class AbstractMethodException : public CorvalenException
{
public:
    static inline const QString Name = QStringLiteral("AbstractMethodException");

    explicit AbstractMethodException(QString reason, QVariantMap userInfo = {})
        : CorvalenException(Name, std::move(reason), std::move(userInfo))
    {
    }

    // The reason names the missing operation so that the report points at the gap.
    static AbstractMethodException forOperation(const QString &operation, const QString &className = {});
};
