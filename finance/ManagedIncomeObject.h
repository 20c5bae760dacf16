#pragma once

#include "finance/MonthlyObject.h"

class ManagedAccountObject;
class ManagedFundingSourceObject;

// A recurring amount paid into one bank account and shared among its budgets.
class ManagedIncomeObject : public MonthlyObject
{
public:
    static inline const PropertyKey AccountKey{"account"};
    static inline const PropertyKey FundingSourcesKey{"fundingSources"};

    static QString entityName();

    ManagedAccountObject *account() const;
    void setAccount(ManagedAccountObject *account);
    QList<ManagedFundingSourceObject *> fundingSources() const;

    // Order and name, then the default account.
    void setDefaultOrder() override;
};
