#pragma once

#include "finance/ManagedPaymentSourceObject.h"

#include <optional>

class ManagedAccountObject;
class ManagedLineItem;

// A card or a loan: its line items carry the balances, rates and minimum-payment rules.
class ManagedDebtObject : public ManagedPaymentSourceObject
{
public:
    static inline const PropertyKey MinimumCompositionKey{"minimumComposition"};
    static inline const PropertyKey EnforcedMinimumPaymentKey{"enforcedMinimumPayment"};
    static inline const PropertyKey AnnualFeeKey{"annualFee"};
    static inline const PropertyKey EscrowAmountKey{"escrowAmount"};
    static inline const PropertyKey IsRevolvingKey{"isRevolving"};
    static inline const PropertyKey CreditLimitKey{"creditLimit"};
    static inline const PropertyKey MaximumPaymentKey{"maximumPayment"};
    static inline const PropertyKey BillingPeriodKey{"billingPeriod"};
    static inline const PropertyKey GracePeriodsKey{"gracePeriods"};
    static inline const PropertyKey MinimumFeeRoundingKey{"minimumFeeRounding"};
    static inline const PropertyKey EnvelopeOrderKey{"envelopeOrder"};
    static inline const PropertyKey AmountToEndOfMonthKey{"amountToEndOfMonth"};
    static inline const PropertyKey AccountKey{"account"};
    static inline const PropertyKey PurchaseEnvelopeKey{"purchaseEnvelope"};

    static QString entityName();

    // 0 sum, 1 lesser, 2 greater of the line items' minimums.
    int minimumComposition() const { return intOf(MinimumCompositionKey); }
    void setMinimumComposition(int composition) { setInt(MinimumCompositionKey, composition); }
    std::optional<Decimal> enforcedMinimumPayment() const
    {
        return optionalDecimalOf(EnforcedMinimumPaymentKey);
    }
    void setEnforcedMinimumPayment(const std::optional<Decimal> &floor)
    {
        setOptionalDecimal(EnforcedMinimumPaymentKey, floor);
    }
    Decimal annualFee() const { return decimalOf(AnnualFeeKey); }
    void setAnnualFee(const Decimal &fee) { setDecimal(AnnualFeeKey, fee); }
    Decimal escrowAmount() const { return decimalOf(EscrowAmountKey); }
    void setEscrowAmount(const Decimal &escrow) { setDecimal(EscrowAmountKey, escrow); }
    bool isRevolving() const { return boolOf(IsRevolvingKey); }
    void setIsRevolving(bool revolving) { setBool(IsRevolvingKey, revolving); }
    std::optional<Decimal> creditLimit() const { return optionalDecimalOf(CreditLimitKey); }
    void setCreditLimit(const std::optional<Decimal> &limit) { setOptionalDecimal(CreditLimitKey, limit); }
    std::optional<Decimal> maximumPayment() const { return optionalDecimalOf(MaximumPaymentKey); }
    void setMaximumPayment(const std::optional<Decimal> &cap) { setOptionalDecimal(MaximumPaymentKey, cap); }
    // A whole number kept as a decimal: +1 per advance, -1 per rollback.
    Decimal billingPeriod() const { return decimalOf(BillingPeriodKey); }
    void setBillingPeriod(const Decimal &period) { setDecimal(BillingPeriodKey, period); }
    int gracePeriods() const { return intOf(GracePeriodsKey); }
    void setGracePeriods(int periods) { setInt(GracePeriodsKey, periods); }
    // 0 none, 1 ones, 2 tens, 3 hundreds, 4 thousands.
    int minimumFeeRounding() const { return intOf(MinimumFeeRoundingKey); }
    void setMinimumFeeRounding(int rounding) { setInt(MinimumFeeRoundingKey, rounding); }
    int envelopeOrder() const { return intOf(EnvelopeOrderKey); }
    void setEnvelopeOrder(int order) { setInt(EnvelopeOrderKey, order); }
    Decimal amountToEndOfMonth() const { return decimalOf(AmountToEndOfMonthKey); }
    void setAmountToEndOfMonth(const Decimal &amount) { setDecimal(AmountToEndOfMonthKey, amount); }

    ManagedAccountObject *account() const;
    void setAccount(ManagedAccountObject *account);
    QList<ManagedLineItem *> envelopes() const;
    ManagedLineItem *purchaseEnvelope() const;
    void setPurchaseEnvelope(ManagedLineItem *lineItem);

    // Order and name, one line item with its periods, and the default account.
    void setDefaultOrder() override;

protected:
    void setUpFetched() override;

public:
    // What the payment-source base needs of a debt; the rest of its money rules come with the
    // debts themselves.
    bool isBankAccount() const override { return false; }
    // Line items in line-item order, archived ones too.
    QList<ManagedLineItem *> sortedLineItems() const;
    // The first unarchived line item whose balance is not zero, else the first unarchived one.
    ManagedLineItem *firstNonZeroEnvelope() const;
    ManagedEnvelopeObject *primaryEnvelope() const override;
    ManagedEnvelopeObject *paymentEnvelope() const override;
};
