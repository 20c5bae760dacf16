#pragma once

#include "finance/ClearedState.h"
#include "finance/TransactionTypes.h"
#include "foundation/ExportableObject.h"
#include "foundation/ManagedCorvalenObject.h"
#include "platform/store/KeyTable.h"

#include <QDate>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class ActionObject;
class ManagedEnvelopeObject;
class ManagedSplitRecord;
class ManagedTransactionLineItemObject;
class UndoManager;

// A ledger entry: an unsigned amount whose direction follows from its type, recorded in an
// envelope and, for transfers and payments, received by a destination envelope. Every edit of the
// amount, type, envelopes and creator keeps both envelopes' balances current and registers its
// own inverse, so that undo restores the balances along with the values.
class ManagedTransactionObject : public ManagedCorvalenObject, public ExportableObject
{
public:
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
    // Keys that are not stored but are edited by key.
    static inline const QString OverpaymentKey = QStringLiteral("overpayment");
    static inline const QString ClearedByInterfaceKey = QStringLiteral("clearedByInterface");

    // Keys of the apply check's answer.
    static inline const QString ReturnCodeKey = QStringLiteral("returnCode");
    static inline const QString CorrectionKey = QStringLiteral("correction");
    static inline const QString CheckMemoKey = QStringLiteral("memo");

    static QString entityName();

    // ---- stored values ----
    TransactionType type() const { return TransactionTypes::fromStored(intOf(TypeKey)); }
    Decimal amount() const { return decimalOf(AmountKey); }
    QDate date() const { return dateOf(DateKey); }
    QDate eventDate() const { return dateOf(EventDateKey); }
    void setEventDate(const QDate &date) { ManagedCorvalenObject::setDate(EventDateKey, date); }
    // Text of any script, lines joined by a line feed.
    QString memo() const { return stringOf(MemoKey); }
    void setMemo(const QString &memo) { setString(MemoKey, memo); }
    std::optional<int> checkNumber() const;
    void setCheckNumber(const std::optional<int> &number);
    QString receipt() const { return stringOf(ReceiptKey); }
    void setReceipt(const QString &path) { setString(ReceiptKey, path); }
    ClearedState cleared() const { return static_cast<ClearedState>(intOf(ClearedKey)); }
    void setCleared(ClearedState cleared) { setInt(ClearedKey, static_cast<int>(cleared)); }
    bool future() const { return boolOf(FutureKey); }
    bool fromPaymentPlan() const { return boolOf(FromPaymentPlanKey); }
    void setFromPaymentPlan(bool fromPlan) { setBool(FromPaymentPlanKey, fromPlan); }
    std::optional<Decimal> originalAmount() const { return optionalDecimalOf(OriginalAmountKey); }
    void setOriginalAmount(const std::optional<Decimal> &amount)
    {
        setOptionalDecimal(OriginalAmountKey, amount);
    }
    std::optional<Decimal> minimumAmount() const { return optionalDecimalOf(MinimumAmountKey); }
    void setMinimumAmount(const std::optional<Decimal> &amount);
    std::optional<Decimal> escrowAmount() const { return optionalDecimalOf(EscrowAmountKey); }
    std::optional<Decimal> annualFeeAmount() const { return optionalDecimalOf(AnnualFeeAmountKey); }

    // Meaningful only while the document is open.
    bool newlyAdded() const { return boolOf(NewlyAddedKey); }
    void setNewlyAdded(bool added) { setBool(NewlyAddedKey, added); }
    bool newlyApplied() const { return boolOf(NewlyAppliedKey); }
    void setNewlyApplied(bool applied) { setBool(NewlyAppliedKey, applied); }
    bool loaded() const { return boolOf(LoadedKey); }
    void setLoaded(bool loaded) { setBool(LoadedKey, loaded); }
    // Written by the ledger's funds check: -1 no, 0 not yet checked, 1 yes.
    int hasFundsToApply() const { return intOf(HasFundsToApplyKey); }
    void setHasFundsToApply(int answer);
    int probableFundsToApply() const { return intOf(ProbableFundsToApplyKey); }
    void setProbableFundsToApply(int value) { setInt(ProbableFundsToApplyKey, value); }
    bool canApplyTransaction() const { return boolOf(CanApplyTransactionKey); }
    void setCanApplyTransaction(bool can) { setBool(CanApplyTransactionKey, can); }

    ManagedEnvelopeObject *envelope() const;
    ManagedEnvelopeObject *destinationEnvelope() const;
    ActionObject *creator() const;
    QList<ManagedTransactionLineItemObject *> transactionLineItems() const;
    QList<ManagedSplitRecord *> splits() const;

    // Moves money between two envelopes of one payment source.
    bool isInternalTransfer() const;

    // ---- types and directions ----
    // The amount signed for the source and for the destination envelope.
    Decimal sourceDirectedAmount() const;
    Decimal destinationDirectedAmount() const;
    bool depositEvent() const { return type() == TransactionType::Deposit; }
    bool withdrawalEvent() const { return type() == TransactionType::Withdrawal; }
    bool transferEvent() const { return type() == TransactionType::Transfer; }
    bool paymentEvent() const { return type() == TransactionType::Payment; }
    bool chargeEvent() const { return type() == TransactionType::Charge; }
    bool interestEvent() const { return type() == TransactionType::Interest; }
    bool bonusEvent() const { return type() == TransactionType::CashbackBonus; }
    bool targettedEvent() const { return TransactionTypes::isTargetted(type()); }
    bool incomingEvent() const { return TransactionTypes::isIncoming(type()); }
    bool outgoingEvent() const { return TransactionTypes::isOutgoing(type()); }
    // Empty for codes without a name.
    QString typeName() const;
    TransactionType defaultTransactionType() const;

    // ---- choice lists of the ledger's editing controls, recomputed on every request ----
    QList<TransactionType> transactionTypes() const;
    QList<ManagedEnvelopeObject *> possibleEnvelopes() const;
    // None for types without a destination.
    std::optional<QList<ManagedEnvelopeObject *>> possibleDestinationEnvelopes() const;
    QList<ActionObject *> creators() const;

    // ---- creation and the apply check ----
    // The dictionary keys creation copies, in the order it sets them.
    static const QStringList &creationKeys();
    // The new transaction, or null when the apply check refused it (its messages in *error); a
    // warning of the check is also left in *error when the transaction was made.
    static ManagedTransactionObject *createTransactionWithDictionary(const QVariantMap &values, Error *error,
                                                                     ObjectContext *context);
    // Whether the transaction can enter the ledger now. Changes nothing and shows nothing.
    QVariantMap canApplyTransactionWithError(Error *error) const;
    QVariantMap canApplyTransactionWithError(Error *error, ManagedEnvelopeObject *source,
                                             ManagedEnvelopeObject *destination) const;

    // ---- validation (the value may be replaced) ----
    bool validateAmount(QVariant &value, Error *error);
    bool validateType(QVariant &value, Error *error);
    bool validateEnvelope(QVariant &value, Error *error);
    bool validateDestinationEnvelope(QVariant &value, Error *error);
    bool validateCreator(QVariant &value, Error *error);
    bool validateCleared(QVariant &value, Error *error);
    bool validateClearedByInterface(QVariant &value, Error *error);
    bool validateOverpayment(QVariant &value, Error *error);
    bool validateEscrowAmount(QVariant &value, Error *error);
    bool validateAnnualFeeAmount(QVariant &value, Error *error);
    bool validateValue(QVariant &value, const QString &key, Error *error) override;

    // ---- setters that keep balances current ----
    void setAmount(const Decimal &amount);
    void setType(TransactionType type);
    void setEnvelope(ManagedEnvelopeObject *envelope);
    void setDestinationEnvelope(ManagedEnvelopeObject *envelope);
    void setCreator(ActionObject *creator);
    void setName(const QString &name);
    // Inverses: (old type, old destination if any) and (old envelope, old type).
    void undoSetType(const QVariantList &previous);
    void undoSetEnvelope(const QVariantList &previous);
    ClearedState clearedByInterface() const { return cleared(); }
    void setClearedByInterface(ClearedState cleared);

    // ---- parts of a planned payment ----
    std::optional<Decimal> overpayment() const;
    void setOverpayment(const std::optional<Decimal> &overpayment);
    bool canSetOverpayment() const;
    QColor overpaymentColor() const;
    bool canSetEscrowAmount() const;
    void setEscrowAmount(const std::optional<Decimal> &amount);
    bool canSetAnnualFeeAmount() const;
    void setAnnualFeeAmount(const std::optional<Decimal> &amount);

    // ---- applying ----
    // NO applies (the transaction enters both balances and its creator moves past it), YES takes
    // it back into the plan.
    void setFuture(bool future);
    // Takes the apply check's correction and applies; refuses (NO, the check's messages in
    // *error) when the check refuses, so a planned transaction never overdraws silently.
    bool applyToLedger(Error *error = nullptr);
    // A planned transaction moves with its related ones, an applied one alone.
    void setDate(const QDate &date);
    void setDate(const QDate &date, bool changeRelatedTransactions);
    QList<ManagedTransactionObject *> relatedTransactions() const;
    QList<ManagedTransactionObject *> relatedTransactionsOnDate(const QDate &date) const;
    // The same found among the neighbours in a list in ledger order that holds this transaction.
    QList<ManagedTransactionObject *>
    relatedTransactionsInArray(const QList<ManagedTransactionObject *> &list) const;
    // Makes a transfer or payment one-sided, keeping the side of the envelope given.
    void simplifyTransactionFor(ManagedEnvelopeObject *envelope);
    void addMemo(const QString &line);
    // Counted among the transactions of its envelope.
    int suggestOrder() const override;

    // ---- in memory only ----
    bool isApplied() const { return m_isApplied; }
    void setIsApplied(bool applied) { m_isApplied = applied; }
    std::optional<Decimal> balance() const { return m_balance; }
    void setBalance(const Decimal &balance);

    // ---- ledger display ----
    Decimal directedAmount() const;
    std::optional<QColor> eventColor() const;
    std::optional<QColor> rowColorAtIndex(int row, bool inOutlineView) const override;
    QString tooltip() const override;
    QString paymentPlanApplyButtonToolTip() const;
    bool canRemoveTransaction() const { return true; }
    bool selectedObjectsContains(const ManagedCorvalenObject *object, bool onlyThis) const;

    // ---- splits and line-item records ----
    bool isComplex() const { return !splits().isEmpty(); }
    void learnFromChildren();
    void addSplitsObject(ManagedSplitRecord *split);
    void removeSplitsObject(ManagedSplitRecord *split);
    void addTransactionLineItemsObject(ManagedTransactionLineItemObject *record);
    void removeTransactionLineItemsObject(ManagedTransactionLineItemObject *record);
    void dropAllTransactionLineItems();
    bool shouldDisplayLineItemInfo() const;
    Decimal transactionLineItemAmount() const;

    // ---- records ----
    QString qifString() const override;
    // No cells (an empty list) when archived items are hidden and the transaction's envelope or
    // its payment source is archived; otherwise one cell per header.
    QStringList exportColumns() const override;
    // The one row, or none when it has no cells.
    QList<QStringList> exportRows() const override;
    QStringList exportHeaders() const override;
    QString exportSectionHeader() const override;
    QList<SortDescriptor> exportSortDescriptors() const override;

    // ---- keyed access ----
    static const KeyTable<ManagedTransactionObject> &keyTable();
    QVariant value(const QString &key) const override;
    void setValue(const QVariant &value, const QString &key) override;

    void awakeFromInsert() override;
    void awakeFromFetch() override;

private:
    UndoManager *undoManager() const;
    bool undoingOrRedoing() const;
    void registerInverse(std::function<void()> inverse);
    void reapply();
    void recalculate(ManagedEnvelopeObject *alsoThis = nullptr);
    // Observers of derived keys (typeName, eventColor, the choice lists...) re-read them.
    void storeAnnouncingDependents(const QString &key, const std::function<void()> &store);
    void storeType(TransactionType type);
    void storeEnvelope(ManagedEnvelopeObject *envelope);
    void storeDestination(ManagedEnvelopeObject *envelope);
    QList<ManagedEnvelopeObject *> selectedEnvelopes() const;
    QList<ManagedCorvalenObject *> selectionSet() const;

    bool m_isApplied = true;
    std::optional<Decimal> m_balance;
};
