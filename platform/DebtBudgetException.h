#pragma once

#include "platform/CorvalenException.h"

// An account that has budgets but no primary one.
class DebtBudgetException : public CorvalenException
{
public:
    static inline const QString Name = QStringLiteral("DebtBudgetException");

    explicit DebtBudgetException(QString reason, QVariantMap userInfo = {})
        : CorvalenException(Name, std::move(reason), std::move(userInfo))
    {
    }
};
