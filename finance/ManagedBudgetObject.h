#pragma once

#include "finance/ManagedEnvelopeObject.h"

#include <optional>

class ManagedAccountObject;
class ManagedFundingSourceObject;

// A named share of a bank account's money, funded from incomes.
class ManagedBudgetObject : public ManagedEnvelopeObject
{
public:
    static inline const PropertyKey BalanceKey{"balance"};
    static inline const PropertyKey MaximumKey{"maximum"};
    static inline const PropertyKey CapTypeKey{"capType"};
    static inline const PropertyKey PrimaryEnvelopeKey{"primaryEnvelope"};
    static inline const PropertyKey AccountKey{"account"};
    static inline const PropertyKey FundingSourcesKey{"fundingSources"};

    static QString entityName();

    // The balance earlier versions stored; only the open-time audit reads it.
    std::optional<Decimal> storedBalance() const { return optionalDecimalOf(BalanceKey); }
    std::optional<Decimal> maximum() const { return optionalDecimalOf(MaximumKey); }
    void setMaximum(const std::optional<Decimal> &maximum) { setOptionalDecimal(MaximumKey, maximum); }
    // 1: simulated funding stops at the maximum.
    int capType() const { return intOf(CapTypeKey); }
    void setCapType(int capType) { setInt(CapTypeKey, capType); }
    bool primaryEnvelope() const { return boolOf(PrimaryEnvelopeKey); }
    void setPrimaryEnvelope(bool primary) { setBool(PrimaryEnvelopeKey, primary); }

    ManagedAccountObject *account() const;
    void setAccount(ManagedAccountObject *account);
    QList<ManagedFundingSourceObject *> fundingSources() const;

    ManagedPaymentSourceObject *paymentSource() const override;
};
