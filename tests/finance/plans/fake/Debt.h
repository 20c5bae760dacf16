/*
 * Simulates a debt as a list of line items, each with its own journal and rate; the debt's balance
 * is always their sum. On an event day DebtSimulationStep::perform() gets the debt itself as its
 * subject and works through the DebtStepSubject methods, which take money from the account and
 * post interest and payments to the line items. The OrderedDebt methods give the figures by which
 * debts can be compared. Interest, balances and payments refer to line items by position, so the
 * order of m_items must not change during a run.
 */
#pragma once

// The in-memory household of the plan tests (FakeHousehold.h): a debt and its line items.

#include "Item.h"
#include "finance/plans/DebtSimulationStep.h"
#include "finance/plans/OrderedDebt.h"
#include "platform/ChargeException.h"
#include "platform/CurrencyFormatter.h"
#include "platform/OutOfMoneyException.h"

#include <QHash>
#include <memory>
#include <vector>

namespace fake {

class Household;

// A debt paid monthly: each line item accrues its yearly rate / 12 on its balance, rounded to
// cents; the minimum is the greater of a floor and a share of the balance, or a fixed payment.
class Debt : public Item, public DebtStepSubject, public OrderedDebt
{
public:
    struct LineItem
    {
        QString name;
        Journal journal;
        Decimal yearlyRate; // percent
    };

    Debt(Household *household, QString name, Account *account, Schedule schedule, int order)
        : Item(std::move(name), account, std::move(schedule)), m_household(household), m_order(order)
    {
    }
    void addLineItem(const QString &name, const Decimal &balance, const Decimal &yearlyRate)
    {
        // The balance becomes the journal's opening balance, so a rollback cannot remove it and
        // reset() returns to it.
        m_items.push_back({name, Journal(balance), yearlyRate});
    }

    // ReportItem
    Kind kind() const override { return Kind::Debt; }
    QString name() const override { return m_name; }
    QString accountName() const override { return m_account->name(); }
    // A debt paid down to zero is inactive even while its schedule goes on; a rollback that
    // restores its balance makes it active again.
    bool isActive() const override { return !balance().isZero() && Item::isActive(); }
    Decimal obligation() const override { return minimumOnBalance(balance()); }
    Decimal minimumFee() const override { return minimumOnBalance(balance()); }
    Decimal escrowAmount() const override { return escrow; }
    QList<ReportRow> performActionOnDate(const QDate &date, int plan, const EventOptions &options) override
    {
        return DebtSimulationStep::perform(*this, date, plan, options);
    }
    void rollbackToBeforeDate(const QDate &date) override
    {
        // The base class takes back the schedule and the account, the loop the line items. Both
        // are needed: a payment changes both sides, and undoing one alone would create or lose
        // money.
        Item::rollbackToBeforeDate(date);
        for (LineItem &item : m_items)
            item.journal.rollbackToBeforeDate(date);
    }
    void reset() override
    {
        // This restores the schedule and the line items only; the account's journal keeps its
        // entries.
        Item::reset();
        for (LineItem &item : m_items)
            item.journal.reset();
    }

    // DebtStepSubject
    // Kept, so that the rows share one list.
    QStringList associatedAccounts() const override
    {
        // Built on the first call, so a limit set after that does not bring the debt's own name
        // into the list.
        if (m_associated.isEmpty())
            m_associated = limit ? QStringList{m_account->name(), m_name} : QStringList{m_account->name()};
        return m_associated;
    }
    mutable QStringList m_associated;
    int order() const override { return m_order; }
    // 37 has no common factor with 360, so orders 0 to 359 each get a different hue: order 1 gives
    // 37, order 10 gives 10.
    QColor color() const override { return QColor::fromHsv((m_order * 37) % 360, 200, 200); }
    Decimal balance() const override
    {
        Decimal sum;
        for (const LineItem &item : m_items)
            sum += item.journal.balance();
        return sum;
    }
    Decimal accountBalance() const override { return m_account->balance(); }
    InterestDictionary interestAndFeeDictionaryOnDate(const QDate &) override
    {
        InterestDictionary interest;
        // Line items without interest get a zero entry too, which keeps positions in step with
        // m_items for applyInterestAndFeeOnDate().
        for (const LineItem &item : m_items)
            interest.append({item.name, interestOn(item)});
        return interest;
    }
    Decimal minimumFeeOnDate(const QDate &, const InterestDictionary &) override
    {
        return minimumOnBalance(balance());
    }
    void applyInterestAndFeeOnDate(const QDate &date, const InterestDictionary &interest) override
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (!interest.at(qsizetype(i)).amount.isZero())
                m_items[i].journal.add(date, interest.at(qsizetype(i)).amount);
    }
    Decimal currentMinimumFee() override
    {
        // Capped at what is owed: with a balance of 10, a floor of 25 and no escrow, the result is
        // 10.
        const Decimal m = minimumOnBalance(balance());
        return m < balance() ? m : balance();
    }
    Decimal availableFundsForMinimumPayment(const Decimal &minimum) override
    {
        // At least the minimum is reported even when the account holds less, so a shortfall shows
        // only when withdraw() throws. With a minimum balance of 100 and a payment of 25, an
        // account at 500 gives 400 and one at 110 gives 25.
        const Decimal available = m_account->balance() - m_account->minimumBalance;
        return available > minimum ? available : minimum;
    }
    bool allowOverpaymentGivenSortOrder(int plan) override;
    int outstandingDebtCount() override;
    std::optional<Decimal> maximumPayment() const override { return maximum; }
    int minimumFeeRounding() const override { return rounding; }
    Decimal additionalFeesOnDate(const QDate &) override { return fees; }
    Decimal paymentTowardsAnnualFee() const override { return fees; }
    std::optional<Decimal> creditLimit() const override { return limit; }
    // Zero also stands for a debt without a limit, so callers have to look at the limit first.
    Decimal availableCredit() const override { return limit ? *limit - balance() : Decimal(); }
    void withdraw(const Decimal &amount, const QDate &date) override { m_account->withdraw(amount, date); }
    QList<Decimal> lineItemBalances() const override
    {
        QList<Decimal> balances;
        for (const LineItem &item : m_items)
            balances << item.journal.balance();
        return balances;
    }
    void payLineItem(qsizetype index, const Decimal &amount, const QDate &date) override
    {
        // Lowers the debt only; the money leaves the account through a separate withdraw().
        if (!amount.isZero())
            m_items[size_t(index)].journal.add(date, -amount);
    }

    // OrderedDebt
    Decimal decimalMeasure(DebtMeasure measure) const override
    {
        // Rates here do not change over time, so a "highest future" measure equals the current
        // one.
        switch (measure) {
        case DebtMeasure::Balance:
            return balance();
        case DebtMeasure::EffectiveInterestRate:
        case DebtMeasure::HighestFutureEffectiveInterestRate:
            // The first line item's rate stands for the whole debt.
            return m_items.empty() ? Decimal() : m_items.front().yearlyRate;
        case DebtMeasure::InterestAndFee:
        case DebtMeasure::HighestFutureInterestAndFee: {
            Decimal sum;
            for (const LineItem &item : m_items)
                sum += interestOn(item);
            return sum;
        }
        case DebtMeasure::MinimumFee:
        case DebtMeasure::HighestFutureMinimumFee:
            return minimumOnBalance(balance());
        case DebtMeasure::Order:
            return Decimal(m_order);
        case DebtMeasure::MinimumFeeAsPercentageOfBalance:
            return balance().isZero() ? Decimal() : minimumOnBalance(balance()) / balance();
        case DebtMeasure::DolpScore:
            // The test avoids a division by zero. A balance of 1000 with a minimum of 25 scores
            // 40.
            return minimumOnBalance(balance()).isZero() ? Decimal() : balance() / minimumOnBalance(balance());
        default:
            return Decimal();
        }
    }
    RateComparison dateMeasure(DebtMeasure) const override
    {
        return {CalendarDay::distantFuture(), Decimal()};
    }
    const void *payingAccount() const override { return m_account; }

    Decimal interestOn(const LineItem &item) const
    {
        // A line item that is paid off or overpaid accrues nothing.
        if (!item.journal.balance().isPositive())
            return Decimal();
        // 1200 is 12 months times 100 percent: 1000 at 18 gives 15.00 a month.
        return (item.journal.balance() * item.yearlyRate / Decimal(1200)).roundedToCents();
    }
    Decimal minimumOnBalance(const Decimal &owed) const
    {
        if (fixedPayment)
            return *fixedPayment + escrow;
        // By default, 2000 owed gives a share of 40, which beats the floor; 1000 gives 20, so the
        // floor of 25 applies. Even a zero balance yields the floor, hence the cap in
        // currentMinimumFee().
        const Decimal share = (owed * minimumShare).roundedToCents();
        return (share > minimumFloor ? share : minimumFloor) + escrow;
    }

    Household *m_household;
    int m_order;
    std::vector<LineItem> m_items;
    std::optional<Decimal> fixedPayment;
    Decimal minimumFloor = dec("25");
    Decimal minimumShare = dec("0.02");
    std::optional<Decimal> maximum;
    std::optional<Decimal> limit;
    Decimal escrow;
    Decimal fees;
    int rounding = 0;
};

} // namespace fake
