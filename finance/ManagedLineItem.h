#pragma once

#include "finance/BalanceSummary.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/rules/LineItemState.h"
#include "finance/rules/RatePeriod.h"
#include "platform/store/KeyTable.h"

#include <QDate>
#include <QMap>
#include <QVariantMap>
#include <optional>

class ManagedBudgetObject;
class ManagedDebtObject;
class ManagedRateObject;
class ManagedTransactionObject;
class ObjectContext;

// One part of a debt with its own balance, interest periods and minimum-payment periods. A
// positive balance is money owed. In a simulation it also keeps the dated history of its balance
// (for rollbacks) and the charges that may still be inside their grace period.
class ManagedLineItem : public ManagedEnvelopeObject
{
public:
    static inline const PropertyKey AmountKey{"amount"};
    static inline const PropertyKey SunsetDateKey{"sunsetDate"};
    static inline const PropertyKey SunsetDestinationKey{"sunsetDestination"};
    static inline const PropertyKey DebtKey{"debt"};
    static inline const PropertyKey RatesKey{"rates"};
    static inline const PropertyKey MinimumFeesKey{"minimumFees"};
    static inline const QString ManualAdjustmentName = QStringLiteral("Manual Adjustment");

    // A charge of the current simulation: it bears no interest while its billing period plus the
    // debt's grace periods is still ahead of the debt's billing period.
    using Charge = LineItemHistory::Charge;

    static QString entityName();

    // The balance earlier versions stored; only the open-time audit reads it.
    std::optional<Decimal> storedAmount() const { return optionalDecimalOf(AmountKey); }
    QDate sunsetDate() const { return dateOf(SunsetDateKey); }
    void setSunsetDate(const QDate &date) { setDate(SunsetDateKey, date); }
    ManagedLineItem *sunsetDestination() const;
    // Setting a destination starts the sunset today; clearing it clears the date. The line item
    // itself is refused (its balance would move into itself and be lost): nothing changes and
    // the error says why.
    bool setSunsetDestination(ManagedLineItem *lineItem, Error *error = nullptr);
    static inline const QString SunsetIntoItselfReason =
        QStringLiteral("A line item cannot sunset into itself. Please choose another line item of the debt.");

    ManagedDebtObject *debt() const;
    void setDebt(ManagedDebtObject *debt);
    QList<ManagedRateObject *> rates() const;
    QList<ManagedRateObject *> minimumFees() const;

    ManagedPaymentSourceObject *paymentSource() const override;
    QString paymentSourceKey() const override { return DebtKey.name(); }
    QString defaultName() const override;
    // Order and name, then one interest period and one minimum-payment period, both starting on
    // the debt's next date.
    void setDefaultOrder() override;
    void awakeFromFetch() override;

    // In a report context the simulation starts from the ledger balance.
    void prepForROC() override;

    // ---- periods ----
    QList<ManagedRateObject *> sortedRates() const;
    QList<ManagedRateObject *> sortedMinimumFees() const;
    // Cached for the length of a simulation run.
    QList<ManagedRateObject *> unarchivedSortedRates() const;
    QList<ManagedRateObject *> unarchivedSortedMinimumFees() const;
    ManagedRateObject *firstRate() const;
    ManagedRateObject *firstMinimumFee() const;
    void addRatesObject(ManagedRateObject *period);
    void removeRatesObject(ManagedRateObject *period);
    void addMinimumFeesObject(ManagedRateObject *period);
    void removeMinimumFeesObject(ManagedRateObject *period);
    void startObserving(ManagedCorvalenObject *object) override;
    void stopObserving(ManagedCorvalenObject *object) override;
    void observeValueForKeyPath(const QString &keyPath, Observable *object,
                                const ValueChange &change) override;

    ManagedRateObject *activeRateOnDate(const QDate &date) const;
    ManagedRateObject *activeMinimumFeeOnDate(const QDate &date) const;
    // The newest period starting on or before the day, else the earliest; null for none.
    static ManagedRateObject *activeObjectInArray(const QList<ManagedRateObject *> &periods,
                                                  const QDate &date);
    bool isComplex() const;

    // ---- interest and minimum ----
    // Interest of one payment period on `amount`; charges inside their grace period are left out
    // and those past it are forgotten.
    Decimal interestOnDate(const QDate &date, const Decimal &amount);
    Decimal interestOnDate(const QDate &date);
    std::optional<Decimal> interestOnNextDate();
    Decimal minimumFeeOnDate(const QDate &date, const Decimal &amount, const Decimal &pendingInterest);
    Decimal minimumFeeOnDate(const QDate &date, const Decimal &amount);
    Decimal minimumFeeOnDate(const QDate &date);
    std::optional<Decimal> minimumFee();

    // ---- simulation ----
    // A plan number of -1 (outside any run) only resets the history.
    void initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options = {});
    Decimal applyInterest(const Decimal &interest, const QDate &date);
    void chargeAmount(const Decimal &amount, const QDate &date);
    // Raises OverpaymentException for more than the balance.
    void makePayment(const Decimal &amount, const QDate &date);
    void saveAmount(const Decimal &amount, const QDate &date);
    void restoreAmountFromBeforeDate(const QDate &date);
    // Moves the balance when `date` (the debt's new next date) has reached the sunset date; the
    // move is recorded under `recordedOn`, the date of the event that led to it.
    void sunsetOnDate(const QDate &date, const QDate &recordedOn);
    void sunsetOnDate(const QDate &date) { sunsetOnDate(date, date); }
    // Forgets the balances recorded and the charges made on the date and later.
    void discardHistoryFromDate(const QDate &date);
    const QMap<QDate, Decimal> &balanceOnDate() const { return m_state.history.balances(); }
    const QList<Charge> &myCharges() const { return m_state.history.charges(); }
    void addCharge(const Charge &charge) { m_state.history.addCharge(charge); }
    bool futureImperfect() const { return m_state.history.isStale(); }
    void setFutureImperfect(bool imperfect) { m_state.history.setStale(imperfect); }

    // ---- sunset ----
    bool isSunsetDestinationFor(const ManagedLineItem *other) const;
    // The debt's other line items that would not close a cycle of sunsets.
    QList<ManagedLineItem *> possibleSunsetDestinations() const;
    // The sunset editor's check of a proposed date. Not run at save: a document whose sunset
    // settings are half made still saves, so nothing typed so far is lost.
    bool validateSunsetDate(QVariant &value, Error *error) const;

    // ---- ledger ----
    // The envelope's own and received transactions, and the payments split onto it.
    QList<ManagedTransactionObject *> associatedTransactions() const override;
    SharedBalanceSummary
    auditedBalanceForTransactions(const QList<ManagedTransactionObject *> &transactions) override;
    // Splits a payment that pays this line item past zero over the debt's line items.
    bool applyTransaction(ManagedTransactionObject *transaction) override;
    // Always yes; over-limit and credit balances only add a warning to the chain.
    bool canDeltaFunds(const Decimal &change, Error *error, std::optional<Decimal> *correction) override;
    using ManagedEnvelopeObject::canDeltaFunds;

    void transfer(const Decimal &amount, ManagedBudgetObject *budget, const QDate &date);
    void pay(const Decimal &amount, ManagedDebtObject *debt, const QDate &date);
    void setAdjustingBalance(const std::optional<Decimal> &balance);
    void setBalanceFromProxy(const std::optional<Decimal> &balance, const QDate &date, const QString &name,
                             ClearedState cleared) override;
    using ManagedEnvelopeObject::setBalanceFromProxy;

    // ---- rules, names and lists ----
    bool validTransactionType(TransactionType type) const override;
    TransactionType defaultTransactionType() const override;
    bool canHaveTransactions() const override;
    bool canSetMaximum() const override { return false; }
    bool canAdd() const override { return false; }
    void setMaximum(const std::optional<Decimal> &) override {}
    std::optional<Decimal> maximum() const override;
    bool canRemove() const override;
    std::optional<QColor> rowColorAtIndex(int row, bool inOutlineView) const override;
    bool canBeArchivedWithReason(QString *reason) const override;
    void setArchived(bool archived) override;
    bool validateAdjustingBalance(QVariant &value, Error *error) const;
    // A balance typed into a list is checked as one set through the debt pane is.
    bool validateValue(QVariant &value, const QString &key, Error *error) override;
    QList<ManagedLineItem *> othersLikeMe() const;
    QList<ManagedLineItem *> othersLikeMeExceptMe() const;
    QString targetName() const override;
    QString extendedName() const;
    QString combinedName() const override { return extendedName(); }
    QString longName() const override;
    void setName(const QString &name);

    // The computed keys lists and observers ask for, and the stored keys whose setting by name
    // goes through the line item's setters; every other key goes to the envelope.
    static const KeyTable<ManagedLineItem> &keyTable();
    QVariant value(const QString &key) const override;
    void setValue(const QVariant &value, const QString &key) override;

    // The open-time fix-up: an archived line item that holds money (or whose balance cannot be
    // told yet) comes back, found in the document's context by id.
    static void unarchiveIfHoldingMoney(uint64_t contextSerial, const ObjectId &id);

private:
    friend class LineItemLedger;
    bool isPrimaryOfDebt() const;
    void addPeriod(ManagedRateObject *period, const PropertyKey &key);
    void removePeriod(ManagedRateObject *period, const PropertyKey &key);
    QList<ManagedRateObject *> unarchivedSorted(const PropertyKey &key) const;
    static std::vector<RatePeriod> periodValues(const QList<ManagedRateObject *> &periods);
    // The money rules work on the state; its balance is the stored one, taken before each rule
    // and put back after it.
    LineItemState &stateWithBalance();
    void keepStateBalance() { setBalance(m_state.balance); }

    LineItemState m_state;
    std::optional<QList<ManagedRateObject *>> m_cachedRates;
    std::optional<QList<ManagedRateObject *>> m_cachedMinimumFees;
    // Their values, in a report context for the length of a run.
    std::optional<std::vector<RatePeriod>> m_ratePeriods;
    std::optional<std::vector<RatePeriod>> m_minimumPeriods;
};
