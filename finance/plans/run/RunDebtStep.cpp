/*
 * Runs one event of a debt by handing DebtSimulationStep a view of it, the Step, which answers
 * from the debt's own values and passes withdrawals to the run's account. Interest and payments go
 * straight into the line items, each followed by moved(), so later questions in the same event see
 * the new balances. The Step remembers only the interest dictionary it last handed out and the
 * paying order, which let later calls turn a position back into a line item.
 */
#include "finance/plans/run/RunDebt.h"

#include "finance/plans/DebtSimulationStep.h"
#include "finance/plans/run/RunAccount.h"

#include <algorithm>

// The debt as its simulation step sees it: its line items' values and the run's copy of its
// bank account.
class RunDebt::Step : public DebtStepSubject
{
public:
    explicit Step(RunDebt &debt) : m_debt(debt) {}

    QString name() const override { return m_debt.m_debtName; }
    QString accountName() const override { return m_debt.accountName(); }
    QStringList associatedAccounts() const override { return m_debt.m_associatedAccounts; }
    int order() const override { return m_debt.m_order; }
    QColor color() const override { return m_debt.m_color; }
    Decimal balance() const override { return m_debt.m_balance; }
    Decimal accountBalance() const override
    {
        return m_debt.m_account ? m_debt.m_account->balance() : Decimal();
    }

    InterestDictionary interestAndFeeDictionaryOnDate(const QDate &date) override
    {
        InterestDictionary interest;
        for (qsizetype i : m_debt.m_byOrder) {
            const RunLineItem &item = m_debt.m_lineItems[size_t(i)];
            interest.append({item.name, m_debt.interestOf(i, date), item.key});
        }
        // The copy shares its data with the list returned, so byUnarchived() can recognise that
        // list by its data pointer. Holding it also keeps the memory in use, so no other list can
        // turn up at the same address.
        m_handedOut = interest;
        return interest;
    }
    Decimal minimumFeeOnDate(const QDate &date, const InterestDictionary &pendingInterest) override
    {
        return m_debt.measures().uncappedMinimumFeeOnDate(date, byUnarchived(pendingInterest));
    }
    void applyInterestAndFeeOnDate(const QDate &date, const InterestDictionary &interest) override
    {
        const std::vector<Decimal> amounts = byUnarchived(interest);
        for (size_t n = 0; n < m_debt.m_unarchived.size(); ++n)
            m_debt.m_lineItems[size_t(m_debt.m_unarchived[n])].state.applyInterest(amounts[n], date);
        // One call after the loop is enough, as the total is needed only once every line item has
        // its interest.
        m_debt.moved();
    }
    Decimal currentMinimumFee() override { return m_debt.measures().minimumFee(); }
    Decimal availableFundsForMinimumPayment(const Decimal &minimum) override
    {
        // Without an account nothing limits the payment: the whole minimum counts as available,
        // although accountBalance() answers zero.
        return m_debt.m_account ? m_debt.m_account->availableFundsForMinimumPayment(minimum) : minimum;
    }
    bool allowOverpaymentGivenSortOrder(int plan) override
    {
        // Until setHousehold() has supplied a rule, the debt takes no extra money.
        return m_debt.m_allowOverpayment && m_debt.m_allowOverpayment(m_debt, plan);
    }
    int outstandingDebtCount() override { return m_debt.m_outstandingCount ? m_debt.m_outstandingCount() : 0; }

    std::optional<Decimal> maximumPayment() const override { return m_debt.m_maximumPayment; }
    Decimal escrowAmount() const override { return m_debt.escrowAmount(); }
    int minimumFeeRounding() const override { return m_debt.m_rounding; }
    Decimal additionalFeesOnDate(const QDate &) override { return m_debt.additionalFees(); }
    Decimal paymentTowardsAnnualFee() const override { return m_debt.paymentTowardsAnnualFee(); }
    std::optional<Decimal> creditLimit() const override { return m_debt.m_creditLimit; }
    Decimal availableCredit() const override { return m_debt.availableCredit(); }

    void withdraw(const Decimal &amount, const QDate &date) override
    {
        if (m_debt.m_account)
            m_debt.m_account->withdraw(amount, date);
    }
    QList<Decimal> lineItemBalances() const override
    {
        // The order is kept because payLineItem() counts in this list, and a payment can change
        // what payingOrder() would answer. If the larger balance went first, paying 100 off 500
        // next to 450 would swap the two, and index 1 would then mean the line item just paid.
        m_paying = m_debt.payingOrder();
        QList<Decimal> balances;
        balances.reserve(qsizetype(m_paying.size()));
        for (qsizetype i : m_paying)
            balances << m_debt.m_lineItems[size_t(i)].state.balance;
        return balances;
    }
    void payLineItem(qsizetype index, const Decimal &amount, const QDate &date) override
    {
        // Fills the order for a caller that pays without having asked for the balances.
        if (m_paying.empty())
            lineItemBalances();
        m_debt.m_lineItems[size_t(m_paying.at(size_t(index)))].state.pay(amount, date);
        m_debt.moved();
    }

private:
    // The dictionary's amounts by unarchived line item. The one handed out last, unchanged (it
    // still shares its data with the copy kept), lines up with the line items' own order; another
    // names its line item by key, or without a key by name.
    std::vector<Decimal> byUnarchived(const InterestDictionary &interest) const
    {
        const std::vector<qsizetype> &unarchived = m_debt.m_unarchived;
        // Finds a line item's slot by binary search: with unarchived line items 0, 2 and 5, line
        // item 5 has slot 2. It is called only with entries of m_byOrder, which holds the same
        // indices in another order, so the search cannot miss.
        const auto slotOf = [&unarchived](qsizetype item) {
            return size_t(std::lower_bound(unarchived.begin(), unarchived.end(), item) - unarchived.begin());
        };
        std::vector<Decimal> amounts(unarchived.size());
        const std::vector<qsizetype> &byOrder = m_debt.m_byOrder;
        const bool handedOut = !interest.isEmpty() && interest.constData() == m_handedOut.constData();
        const bool same = size_t(interest.size()) == byOrder.size();
        for (qsizetype e = 0; e < interest.size(); ++e) {
            const LineItemInterest &entry = interest.at(e);
            // The key is compared entry by entry, so a rebuilt dictionary of the same length still
            // takes the short way wherever its entries line up, and only the others are searched
            // for.
            if (handedOut || (same && m_debt.m_lineItems[size_t(byOrder[size_t(e)])].key == entry.lineItem)) {
                amounts[slotOf(byOrder[size_t(e)])] += entry.amount;
                continue;
            }
            for (size_t n = 0; n < unarchived.size(); ++n) {
                const RunLineItem &item = m_debt.m_lineItems[size_t(unarchived[n])];
                // The first match takes the amount, so of two line items with the same name an
                // entry without a key goes to the earlier. An entry that matches no unarchived
                // line item is left out of the result.
                if (entry.lineItem.isEmpty() ? item.name == entry.name : item.key == entry.lineItem) {
                    amounts[n] += entry.amount;
                    break;
                }
            }
        }
        return amounts;
    }

    RunDebt &m_debt;
    mutable std::vector<qsizetype> m_paying;
    InterestDictionary m_handedOut;
};

QList<ReportRow> RunDebt::performActionOnDate(const QDate &date, int plan, const EventOptions &options)
{
    // A new Step for each event means that no paying order or dictionary is carried over from an
    // earlier one, while m_sharing belongs to the debt and lasts across events.
    Step step(*this);
    QList<ReportRow> rows = DebtSimulationStep::perform(step, date, plan, options);
    for (ReportRow &row : rows)
        m_sharing.share(row);
    return rows;
}
