#pragma once

#include "foundation/ActionObject.h"

class ManagedAccountObject;

// A recurring move of money from one bank account to another under one of eight rules.
class ManagedTransferObject : public ActionObject
{
public:
    static inline const PropertyKey AmountKey{"amount"};
    static inline const PropertyKey OvertransferKey{"overtransfer"};
    static inline const PropertyKey FromAccountKey{"fromAccount"};
    static inline const PropertyKey ToAccountKey{"toAccount"};

    static QString entityName();

    Decimal amount() const { return decimalOf(AmountKey); }
    void setAmount(const Decimal &amount) { setDecimal(AmountKey, amount); }
    // Which of the eight transfer rules applies, 0 to 7.
    int overtransfer() const { return intOf(OvertransferKey); }
    void setOvertransfer(int rule) { setInt(OvertransferKey, rule); }
    ManagedAccountObject *fromAccount() const;
    void setFromAccount(ManagedAccountObject *account);
    ManagedAccountObject *toAccount() const;
    void setToAccount(ManagedAccountObject *account);

    // Order and name, then the default account as the source.
    void setDefaultOrder() override;

protected:
    void setUpFetched() override;
};
