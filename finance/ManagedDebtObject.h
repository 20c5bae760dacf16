#pragma once

#include "finance/ManagedPaymentSourceObject.h"

#include "finance/RateComparison.h"
#include "finance/rules/Composition.h"
#include "platform/store/KeyTable.h"

#include <QByteArray>
#include <QHash>
#include <optional>

class ManagedAccountObject;
class ManagedLineItem;

// A card or a loan: its line items carry the balances, rates and minimum-payment rules. The debt
// adds them up, orders them, composes their minimums with its own fees and answers the measures
// the payment plans sort by.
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
    static inline const QString LineItemsKey = QStringLiteral("lineItems");
    static inline const QString SnapshotDurationSetting = QStringLiteral("snapshotDuration");

    // Amounts per line item. Keyed by the line item itself: two line items may share a name.
    using LineItemAmounts = QHash<ManagedLineItem *, Decimal>;

    static QString entityName();

    // 0 sum, 1 lesser, 2 greater of the line items' minimums; 3 sums as 0 does.
    Composition minimumComposition() const { return static_cast<Composition>(intOf(MinimumCompositionKey)); }
    void setMinimumComposition(Composition composition)
    {
        setInt(MinimumCompositionKey, static_cast<int>(composition));
    }
    std::optional<Decimal> enforcedMinimumPayment() const
    {
        return optionalDecimalOf(EnforcedMinimumPaymentKey);
    }
    void setEnforcedMinimumPayment(const std::optional<Decimal> &floor)
    {
        setOptionalDecimal(EnforcedMinimumPaymentKey, floor);
    }
    Decimal annualFee() const { return decimalOf(AnnualFeeKey); }
    // Changes every upcoming minimum.
    void setAnnualFee(const Decimal &fee);
    // Escrow as set; escrowAmount() reads 0 while nothing is owed.
    Decimal storedEscrowAmount() const { return decimalOf(EscrowAmountKey); }
    Decimal escrowAmount() const;
    void setEscrowAmount(const Decimal &escrow) { setDecimal(EscrowAmountKey, escrow); }
    bool isRevolving() const { return boolOf(IsRevolvingKey); }
    // Off: expenses paid with the debt lose it and no line item takes purchases. On: escrow and
    // the limit start at 0 and the first line item takes purchases.
    void setIsRevolving(bool revolving);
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
    // The order the line items are paid and sunset in (LineItemOrdering); 0 when none is set.
    int lineItemOrdering() const;
    Decimal amountToEndOfMonth() const { return decimalOf(AmountToEndOfMonthKey); }
    void setAmountToEndOfMonth(const Decimal &amount) { setDecimal(AmountToEndOfMonthKey, amount); }

    ManagedAccountObject *account() const;
    void setAccount(ManagedAccountObject *account);
    QList<ManagedLineItem *> envelopes() const;
    ManagedLineItem *purchaseEnvelope() const;
    void setPurchaseEnvelope(ManagedLineItem *lineItem);
    void addEnvelopesObject(ManagedLineItem *lineItem);
    void removeEnvelopesObject(ManagedLineItem *lineItem);

    // ---- line items in the debt's order ----
    QList<ManagedLineItem *> sortedEnvelopes() const;
    QList<ManagedLineItem *> unarchivedSortedEnvelopes() const;
    // The same line items in no particular order, for sums that need none.
    QList<ManagedLineItem *> unarchivedEnvelopes() const;
    ManagedLineItem *firstEnvelope() const;
    ManagedLineItem *firstNonZeroEnvelope() const;
    // The purchase line item when set, else the first that owes or is owed something.
    ManagedEnvelopeObject *primaryEnvelope() const override;
    ManagedEnvelopeObject *paymentEnvelope() const override;
    ManagedLineItem *primaryLineItem() const;
    ManagedLineItem *envelopeWithName(const QString &name) const;
    bool isComplex() const;

    // ---- money ----
    // Every line item's, archived ones included.
    Decimal balance() const;
    Decimal balance() override { return std::as_const(*this).balance(); }
    bool isBankAccount() const override { return false; }
    // The periodic interest on `principal` at the yearly percentage `rate` over the debt's own
    // schedule, rounded to cents; remembered per principal and rate.
    Decimal periodicInterest(const Decimal &principal, const Decimal &rate) const;
    // The payments a year that a yearly rate is spread over; taken once per run in a report
    // context, where the schedule's rule does not change.
    Decimal periodsPerYearForInterest() const;
    Decimal occurrencesPerYear() const;

    LineItemAmounts interestAndFeeDictionaryOnDate(const QDate &date) const;
    // The line items' interest and fees, summed and rounded to cents.
    Decimal interestAndFeeOnDate(const QDate &date) const;
    Decimal interestAndFee() const;
    LineItemAmounts applyInterestAndFeeOnDate(const QDate &date, const LineItemAmounts &interest);
    // Divides by the balance: only for debts that owe something.
    Decimal effectiveInterestRateOnDate(const QDate &date) const;
    Decimal effectiveInterestRate() const;

    // The line items' minimums composed with the floor and the fees, not capped by what is owed:
    // each line item's on its balance with its interest still to come.
    Decimal minimumFeeOnDate(const QDate &date, const LineItemAmounts &pendingInterest) const;
    Decimal additionalFeesOnDate(const QDate &date) const;
    Decimal paymentTowardsAnnualFee() const;
    // The minimum payment due on the day, at most what is owed with the period's interest.
    Decimal minimumFeeOnDate(const QDate &date) const;
    Decimal minimumFee() const;
    Decimal minimumFeeAsPercentageOfBalance() const;
    Decimal dolpScore() const;
    Decimal yearlyMinimumFees() const;

    // ---- what the plan orderings compare ----
    // The first period start (line item by line item) at which the measure moves up or down from
    // its value on the next due date; the distant future with today's value when none does.
    RateComparison nextEffectiveInterestRateIncreaseDate() const;
    RateComparison nextEffectiveInterestRateDecreaseDate() const;
    RateComparison nextInterestAndFeeIncreaseDate() const;
    RateComparison nextInterestAndFeeDecreaseDate() const;
    RateComparison nextMinimumFeeIncreaseDate() const;
    RateComparison nextMinimumFeeDecreaseDate() const;
    // The highest of the value on the next due date and its values at later period starts.
    Decimal highestFutureEffectiveInterestRate() const;
    Decimal highestFutureInterestAndFee() const;
    Decimal highestFutureMinimumFee() const;

    Decimal availableCredit() const;
    Decimal totalCreditLimits() const;
    Decimal totalAvailableCredit() const;

    // The minimums due from today through `limit`, on today's balances.
    Decimal amountUntil(const QDate &limit) const;
    void refreshUpcomingAmount() override;
    bool shouldRefreshUpcomingAmount() const;
    bool canRefreshUpcomingAmount() const { return m_canRefreshUpcomingAmount; }
    void setCanRefreshUpcomingAmount(bool can) { m_canRefreshUpcomingAmount = can; }

    // ---- the run ----
    // Also sent on insert and fetch, with -1 and no options.
    void initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options = {}) override;
    // A debt that owes exactly nothing takes no part.
    bool isActive() const override;
    QDate advanceToNextDateWithOptions(const QVariantMap &options) override;
    QDate rollbackToLastDate() override;
    QDate rollbackToBeforeDate(const QDate &date) override;
    // Every line item, archived ones included, takes back its balance from before the date.
    void restoreEnvelopeBalancesFromBeforeDate(const QDate &date);
    DateInfoPtr dateAfter(const QDate &date, qint32 dayIndex, quint32 repeatTimes,
                          const QVariantMap &options = {}) override;
    AdvancingRows advancingCallbackWithDateInfo(const DateInfo &dateInfo) override;
    // The account, and for a revolving debt the debt itself: its rows show on both.
    QStringList associatedAccounts() const override;
    // For a debt, paying with it is a charge.
    void processPayment(const Decimal &amount, const QDate &date) override { chargeAmount(amount, date); }
    // Raises ChargeException when the charge is refused; remembers it for the grace periods.
    void chargeAmount(const Decimal &amount, const QDate &date);
    void validateChargeOfAmount(const Decimal &amount) const;

    // ---- the debts of one context ----
    static QList<ManagedDebtObject *> allDebtsInContext(ObjectContext *context);
    static QList<ManagedDebtObject *> outstandingDebtsInContext(ObjectContext *context);
    static Decimal totalDebtInArray(const QList<ManagedDebtObject *> &debts);
    static Decimal totalDebtInContext(ObjectContext *context);
    static Decimal totalAvailableCreditInArray(const QList<ManagedDebtObject *> &debts);
    static Decimal totalAvailableCreditInContext(ObjectContext *context);
    static Decimal totalYearlyMinimumFeesInContext(ObjectContext *context);
    static QVariantList debtSnapshotInContext(ObjectContext *context);

    // ---- settings ----
    static const QStringList &importantKeys();
    void setName(const QString &name);
    // Never repeating: the first minimum asks for the whole balance, so one payment clears it.
    void setRepeatRule(int rule, bool changeDays = false);
    // A simple debt's periods follow the date; a complex debt's first periods only move earlier.
    void setNextDate(const QDate &date);
    void setArchived(bool archived) override;
    // The pies are drawn in the debt's colour.
    void setColor(const QColor &color);
    std::optional<Decimal> freeRate() const;
    void setFreeRate(const Decimal &rate);
    std::optional<Decimal> freeMonthlyFee() const;
    void setFreeMonthlyFee(const Decimal &fee);

    bool validateRepeatRule(QVariant &value, Error *error) const;
    bool validateIsRevolving(QVariant &value, Error *error);
    bool validateCreditLimit(QVariant &value, Error *error) const;
    bool validateValue(QVariant &value, const QString &key, Error *error) override;
    // The computed keys lists and observers ask for, and the stored keys whose setting by name
    // goes through the debt's setters; every other key goes to the payment source.
    static const KeyTable<ManagedDebtObject> &keyTable();
    QVariant value(const QString &key) const override;
    void setValue(const QVariant &value, const QString &key) override;

    bool canBeArchivedWithReason(QString *reason) const override;
    bool canBeUnarchivedWithReason(QString *reason) const override;
    bool shouldBeArchived() const override;

    // ---- lists ----
    QString tooltip() const override;
    std::optional<QColor> rowColorAtIndex(int row, bool inOutlineView) const override;
    QColor activeColor() const override;
    QVariantList repeatRules() const;
    std::optional<double> percentageOfTotalDebt() const;
    QString percentageOfTotalToolTip() const;
    QString percentageOfAvailableCreditToolTip() const;
    QString percentageOfTotalCreditToolTip() const;
    QString percentageOfTotalIncomeToolTip() const;
    QString percentageOfCashOutputToolTip() const;
    QByteArray percentageOfTotalAsImageData() const;
    QByteArray percentageOfTotalIncomeAsImageData() const;
    QByteArray percentageOfCashOutputAsImageData() const;
    QByteArray percentageOfAvailableCredit() const;
    QByteArray percentageOfTotalCredit() const;

    // ---- export ----
    QString exportSectionHeader() const override;
    QStringList exportHeaders() const override;
    QStringList exportColumns() const override;
    QString qifString() const override;

    // ---- observing line items ----
    void startObserving(ManagedCorvalenObject *object) override;
    void stopObserving(ManagedCorvalenObject *object) override;
    void observeValueForKeyPath(const QString &keyPath, Observable *object,
                                const ValueChange &change) override;

    // Order and name, one line item with its periods, and the default account.
    void setDefaultOrder() override;
    void awakeFromInsert() override;

protected:
    void setUpFetched() override;

private:
    ManagedDebtObject *mutableSelf() const { return const_cast<ManagedDebtObject *>(this); }
    QDate nextIncomeDateForAccount() const;
    bool dueBeforeNextIncome() const;
    QList<ManagedObject *> expensesPaid() const;
    // Tells the debt's outline row and the watchers of its balance that a line item came or went.
    void lineItemsChanged();
    // After a load has settled: the upcoming minimums, and a paid-off debt moved past today.
    static void settleAfterLoad(uint64_t contextSerial, const ObjectId &id);

    bool m_canRefreshUpcomingAmount = false;
    std::optional<Decimal> m_runPeriodsPerYear;
};
