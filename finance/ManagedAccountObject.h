#pragma once

#include "finance/ManagedPaymentSourceObject.h"

class ManagedBudgetObject;
class ManagedDebtObject;
class ManagedIncomeObject;
class ManagedTransferObject;

// A bank account: its budgets hold its money, it receives incomes and pays debts and expenses.
class ManagedAccountObject : public ManagedPaymentSourceObject
{
public:
    static inline const PropertyKey LiquidKey{"liquid"};
    static inline const PropertyKey AprKey{"apr"};
    static inline const PropertyKey OverdraftAprKey{"overdraftAPR"};
    static inline const PropertyKey AprCompoundingKey{"aprCompounding"};
    static inline const PropertyKey AnnualFeeKey{"annualFee"};
    static inline const PropertyKey MinimumBalanceKey{"minimumBalance"};
    static inline const PropertyKey IncomesKey{"incomes"};
    static inline const PropertyKey DebtsKey{"debts"};
    static inline const PropertyKey TransfersFromKey{"transfersFrom"};
    static inline const PropertyKey TransfersToKey{"transfersTo"};
    static inline const PropertyKey SecondaryFundingKey{"secondaryFunding"};
    static inline const QString PrimaryBudgetName = QStringLiteral("Debts and Expenses");

    static QString entityName();
    // The first account in order that is liquid and not archived; null when none.
    static ManagedAccountObject *defaultAccountInContext(ObjectContext *context);

    bool liquid() const { return boolOf(LiquidKey); }
    void setLiquid(bool liquid) { setBool(LiquidKey, liquid); }
    Decimal apr() const { return decimalOf(AprKey); }
    void setApr(const Decimal &apr) { setDecimal(AprKey, apr); }
    Decimal overdraftApr() const { return decimalOf(OverdraftAprKey); }
    void setOverdraftApr(const Decimal &apr) { setDecimal(OverdraftAprKey, apr); }
    // 0 monthly, 1 annually, 2 daily, 3 continuously.
    int aprCompounding() const { return intOf(AprCompoundingKey); }
    void setAprCompounding(int choice) { setInt(AprCompoundingKey, choice); }
    Decimal annualFee() const { return decimalOf(AnnualFeeKey); }
    void setAnnualFee(const Decimal &fee) { setDecimal(AnnualFeeKey, fee); }
    Decimal minimumBalance() const { return decimalOf(MinimumBalanceKey); }
    void setMinimumBalance(const Decimal &balance) { setDecimal(MinimumBalanceKey, balance); }

    QList<ManagedBudgetObject *> envelopes() const;
    ManagedBudgetObject *primaryBudget() const;
    QList<ManagedIncomeObject *> incomes() const;
    QList<ManagedDebtObject *> debts() const;
    QList<ManagedTransferObject *> transfersFrom() const;
    QList<ManagedTransferObject *> transfersTo() const;
    ManagedAccountObject *secondaryFunding() const;
    void setSecondaryFunding(ManagedAccountObject *account);

    // Order, name, the first day of next month as next date, and the primary budget.
    void setDefaultOrder() override;
    // Adds the primary budget "Debts and Expenses" when the account has none; true when added.
    bool addDefaultEnvelope();
    bool ensurePrimaryBudget();

protected:
    void setUpFetched() override;
};
