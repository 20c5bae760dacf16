#pragma once

#include "finance/plans/OrderedDebt.h"
#include "finance/plans/RowTextSharing.h"
#include "finance/plans/run/RunIncomeDates.h"
#include "finance/plans/run/RunLineItem.h"
#include "finance/plans/run/RunPaymentSource.h"
#include "finance/plans/run/ValueItem.h"
#include "finance/rules/DebtMeasures.h"

#include <QColor>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class ManagedDebtObject;
class RunAccount;
class RunDebtOrder;

// A debt of a value run: its terms and its line items read once from the stored debt, and every
// move of the run (interest, minimums, payments from the run's account, charges, sunsets, the way
// back before a date) made on these values alone; nothing is written to the store. It answers the
// plan orderings by the same measures the stored debt answers them by.
class RunDebt : public ValueItem, public RunPaymentSource, public OrderedDebt, private DebtMeasures::Debt
{
public:
    // Whether the plan lets this debt take extra money depends on the whole household.
    using OverpaymentRule = std::function<bool(const RunDebt &debt, int plan)>;
    using OutstandingCount = std::function<int()>;

    // `account` is the run's copy of the paying account (none: the debt pays from nothing);
    // `incomeDates` moves its due dates to pay days when it or the run asks for that.
    RunDebt(ManagedDebtObject &stored, RunAccount *account, const RunIncomeDates *incomeDates);
    ~RunDebt() override;

    void setHousehold(OverpaymentRule allowOverpayment, OutstandingCount outstanding)
    {
        m_allowOverpayment = std::move(allowOverpayment);
        m_outstandingCount = std::move(outstanding);
    }

    // The order that keeps this debt's place hears of every move it makes, as slot `slot`.
    void watchedBy(RunDebtOrder *order, size_t slot)
    {
        m_watcher = order;
        m_watcherSlot = slot;
    }

    bool isArchived() const { return m_archived; }
    QColor color() const { return m_color; }
    int order() const { return m_order; }
    bool isRevolving() const { return m_revolving; }
    std::optional<Decimal> creditLimit() const { return m_creditLimit; }

    // ---- the run ----
    bool isActive() const override;
    void initializeForReport(int plan, const QVariantMap &options) override;
    QList<ReportRow> performActionOnDate(const QDate &date, int plan, const EventOptions &options) override;
    // One billing period on; a line item whose sunset date the new due date has reached moves its
    // balance, recorded under the day of the event that just ran.
    void advanceToNextDate() override;
    // Every line item, archived ones included, back to its balance before the day; each billing
    // period stepped back over is undone with it.
    void rollbackToBeforeDate(const QDate &date) override;
    // Back to the values read from the store, as before any run.
    void restart();

    Decimal obligation() const override { return minimumFee(); }
    Decimal minimumFee() const override { return measures().minimumFee(); }
    Decimal escrowAmount() const override;

    // ---- money ----
    // Every line item's, archived ones included.
    Decimal balance() const override { return m_balance; }
    // A charge to the purchase line item; raises ChargeException, changing nothing, when the debt
    // cannot take it.
    void processPayment(const Decimal &amount, const QDate &date) override;
    Decimal availableCredit() const;
    Decimal paymentTowardsAnnualFee() const;
    // The escrow due and the share of the annual fee that join every minimum.
    Decimal additionalFees() const override;

    // ---- the plan orderings ----
    // Kept until the debt next moves.
    Decimal decimalMeasure(DebtMeasure measure) const override;
    RateComparison dateMeasure(DebtMeasure measure) const override;
    const void *payingAccount() const override { return m_account; }
    std::optional<Decimal> maximumPayment() const override { return m_maximumPayment; }

    const std::vector<RunLineItem> &lineItems() const { return m_lineItems; }
    int billingPeriod() const { return m_billingPeriod; }

private:
    class Step;

    // Reading a measure lets a line item forget the charges whose grace period is over, which
    // changes no amount.
    DebtMeasures measures() const { return DebtMeasures(const_cast<RunDebt &>(*this)); }
    // What the measures read, by index among the unarchived line items.
    Decimal owed() const override { return m_balance; }
    QDate dueDate() const override { return nextDate(); }
    qsizetype lineItemCount() const override { return qsizetype(m_unarchived.size()); }
    Decimal lineItemInterest(qsizetype index, const QDate &date) override;
    Decimal lineItemMinimum(qsizetype index, const QDate &date, const Decimal &pendingInterest) override;
    Composition minimumComposition() const override { return m_composition; }
    std::optional<Decimal> enforcedMinimum() const override { return m_enforcedMinimum; }
    DebtMeasures::PeriodStarts rateStarts() const override { return m_rateStarts; }
    DebtMeasures::PeriodStarts minimumStarts() const override { return m_minimumStarts; }

    // The interest of the period due on the day on the line item's balance, by index among all.
    Decimal interestOf(qsizetype item, const QDate &date) const;
    // The unarchived line items (indices among all) in the order payments go to them and sunsets
    // run in.
    std::vector<qsizetype> payingOrder() const;
    // After every move: the balance summed again and the kept measures forgotten.
    void moved();
    void startLineItems();

    // ---- read once ----
    QString m_debtName;
    QStringList m_associatedAccounts;
    QColor m_color;
    int m_order = 0;
    bool m_archived = false;
    bool m_revolving = false;
    std::optional<Decimal> m_creditLimit;
    std::optional<Decimal> m_maximumPayment;
    std::optional<Decimal> m_enforcedMinimum;
    Decimal m_escrow;
    Decimal m_annualFee;
    Composition m_composition = Composition::Sum;
    int m_lineItemOrdering = 0;
    int m_rounding = 0;
    int m_gracePeriods = 0;
    int m_startingBillingPeriod = 0;
    Decimal m_periodsPerYear;     // for interest
    Decimal m_occurrencesPerYear; // for the annual fee
    qsizetype m_purchaseLineItem = -1;
    // Every line item but deleted ones, in the stored order; and the unarchived ones among them,
    // as stored and by their own order (the order of a row's interest entries).
    mutable std::vector<RunLineItem> m_lineItems;
    std::vector<qsizetype> m_unarchived;
    std::vector<qsizetype> m_byOrder;
    DebtMeasures::PeriodStarts m_rateStarts;
    DebtMeasures::PeriodStarts m_minimumStarts;

    RunAccount *m_account;
    const RunIncomeDates *m_incomeDates;
    RunIncomeDates::Memo m_memo;
    OverpaymentRule m_allowOverpayment;
    OutstandingCount m_outstandingCount;
    RowTextSharing m_sharing;
    RunDebtOrder *m_watcher = nullptr;
    size_t m_watcherSlot = 0;

    // ---- moved by the run ----
    int m_billingPeriod = 0;
    Decimal m_balance;

    static constexpr size_t MeasureCount = size_t(DebtMeasure::DolpScore) + 1;
    mutable std::array<std::optional<Decimal>, MeasureCount> m_decimals;
    // The interest worked out since the debt last moved, by line item and day: an event and the
    // measures of the plan ask for the same periods several times over.
    struct KeptInterest
    {
        qsizetype item;
        QDate date;
        Decimal amount;
    };
    mutable std::vector<KeptInterest> m_interest;
    mutable std::array<std::optional<RateComparison>, MeasureCount> m_dates;
};
