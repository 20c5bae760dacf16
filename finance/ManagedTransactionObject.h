#pragma once

#include "foundation/ManagedCorvalenObject.h"

#include <QDate>
#include <optional>

class ActionObject;
class ManagedEnvelopeObject;
class ManagedSplitRecord;
class ManagedTransactionLineItemObject;

// A ledger entry: an unsigned amount whose direction follows from its type, recorded in an
// envelope and, for transfers and payments, received by a destination envelope.
class ManagedTransactionObject : public ManagedCorvalenObject
{
public:
    enum Type {
        Deposit = 0,
        Withdrawal = 1,
        TransferType = 2,
        Payment = 3,
        Charge = 4,
        TransferSource = 5,
        TransferDestination = 6,
        PaymentSource = 7,
        PaymentDestination = 8,
        Invalid = 9,
        Interest = 10,
        CashbackBonus = 11,
    };
    static inline const QString AutoClearChargesSetting = QStringLiteral("autoClearCharges");

    static inline const PropertyKey TypeKey{"type"};
    static inline const PropertyKey AmountKey{"amount"};
    static inline const PropertyKey DateKey{"date"};
    static inline const PropertyKey EventDateKey{"eventDate"};
    static inline const PropertyKey MemoKey{"memo"};
    static inline const PropertyKey CheckNumberKey{"checkNumber"};
    static inline const PropertyKey ReceiptKey{"receipt"};
    static inline const PropertyKey ClearedKey{"cleared"};
    static inline const PropertyKey FutureKey{"future"};
    static inline const PropertyKey FromPaymentPlanKey{"fromPaymentPlan"};
    static inline const PropertyKey OriginalAmountKey{"originalAmount"};
    static inline const PropertyKey MinimumAmountKey{"minimumAmount"};
    static inline const PropertyKey EscrowAmountKey{"escrowAmount"};
    static inline const PropertyKey AnnualFeeAmountKey{"annualFeeAmount"};
    static inline const PropertyKey NewlyAddedKey{"newlyAdded"};
    static inline const PropertyKey NewlyAppliedKey{"newlyApplied"};
    static inline const PropertyKey LoadedKey{"loaded"};
    static inline const PropertyKey HasFundsToApplyKey{"hasFundsToApply"};
    static inline const PropertyKey ProbableFundsToApplyKey{"probableFundsToApply"};
    static inline const PropertyKey CanApplyTransactionKey{"canApplyTransaction"};
    static inline const PropertyKey EnvelopeKey{"envelope"};
    static inline const PropertyKey DestinationEnvelopeKey{"destinationEnvelope"};
    static inline const PropertyKey CreatorKey{"creator"};
    static inline const PropertyKey TransactionLineItemsKey{"transactionLineItems"};
    static inline const PropertyKey SplitsKey{"splits"};

    static QString entityName();

    int type() const { return intOf(TypeKey); }
    void setType(int type) { setInt(TypeKey, type); }
    Decimal amount() const { return decimalOf(AmountKey); }
    void setAmount(const Decimal &amount) { setDecimal(AmountKey, amount); }
    QDate date() const { return dateOf(DateKey); }
    void setDate(const QDate &date) { ManagedCorvalenObject::setDate(DateKey, date); }
    QDate eventDate() const { return dateOf(EventDateKey); }
    void setEventDate(const QDate &date) { ManagedCorvalenObject::setDate(EventDateKey, date); }
    // Text of any script, lines joined by a line feed.
    QString memo() const { return stringOf(MemoKey); }
    void setMemo(const QString &memo) { setString(MemoKey, memo); }
    std::optional<int> checkNumber() const;
    void setCheckNumber(const std::optional<int> &number);
    QString receipt() const { return stringOf(ReceiptKey); }
    void setReceipt(const QString &path) { setString(ReceiptKey, path); }
    // -1 mixed, 0 not cleared, 1 cleared.
    int cleared() const { return intOf(ClearedKey); }
    void setCleared(int cleared) { setInt(ClearedKey, cleared); }
    bool future() const { return boolOf(FutureKey); }
    void setFuture(bool future) { setBool(FutureKey, future); }
    bool fromPaymentPlan() const { return boolOf(FromPaymentPlanKey); }
    void setFromPaymentPlan(bool fromPlan) { setBool(FromPaymentPlanKey, fromPlan); }
    std::optional<Decimal> originalAmount() const { return optionalDecimalOf(OriginalAmountKey); }
    void setOriginalAmount(const std::optional<Decimal> &amount)
    {
        setOptionalDecimal(OriginalAmountKey, amount);
    }
    std::optional<Decimal> minimumAmount() const { return optionalDecimalOf(MinimumAmountKey); }
    void setMinimumAmount(const std::optional<Decimal> &amount)
    {
        setOptionalDecimal(MinimumAmountKey, amount);
    }
    std::optional<Decimal> escrowAmount() const { return optionalDecimalOf(EscrowAmountKey); }
    void setEscrowAmount(const std::optional<Decimal> &amount)
    {
        setOptionalDecimal(EscrowAmountKey, amount);
    }
    std::optional<Decimal> annualFeeAmount() const { return optionalDecimalOf(AnnualFeeAmountKey); }
    void setAnnualFeeAmount(const std::optional<Decimal> &amount)
    {
        setOptionalDecimal(AnnualFeeAmountKey, amount);
    }

    // Meaningful only while the document is open.
    bool newlyAdded() const { return boolOf(NewlyAddedKey); }
    void setNewlyAdded(bool added) { setBool(NewlyAddedKey, added); }
    bool newlyApplied() const { return boolOf(NewlyAppliedKey); }
    void setNewlyApplied(bool applied) { setBool(NewlyAppliedKey, applied); }
    bool loaded() const { return boolOf(LoadedKey); }
    void setLoaded(bool loaded) { setBool(LoadedKey, loaded); }
    // -1 no, 0 not yet checked, 1 yes.
    int hasFundsToApply() const { return intOf(HasFundsToApplyKey); }
    void setHasFundsToApply(int answer) { setInt(HasFundsToApplyKey, answer); }
    int probableFundsToApply() const { return intOf(ProbableFundsToApplyKey); }
    void setProbableFundsToApply(int value) { setInt(ProbableFundsToApplyKey, value); }
    bool canApplyTransaction() const { return boolOf(CanApplyTransactionKey); }
    void setCanApplyTransaction(bool can) { setBool(CanApplyTransactionKey, can); }

    ManagedEnvelopeObject *envelope() const;
    void setEnvelope(ManagedEnvelopeObject *envelope);
    ManagedEnvelopeObject *destinationEnvelope() const;
    void setDestinationEnvelope(ManagedEnvelopeObject *envelope);
    ActionObject *creator() const;
    void setCreator(ActionObject *creator);
    QList<ManagedTransactionLineItemObject *> transactionLineItems() const;
    QList<ManagedSplitRecord *> splits() const;

    // Moves money between two envelopes of one payment source.
    bool isInternalTransfer() const;

    // Counted among the transactions of its envelope.
    int suggestOrder() const override;

    void awakeFromInsert() override;
    void awakeFromFetch() override;
};
