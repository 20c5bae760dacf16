/*
 * Runs a stored debt as an item of a value run, changing the debt itself while the bank account it
 * pays from is the run's copy. Each step that can change the debt opens a Moving guard and then
 * goes to ActionObjectItem, DebtSimulationStep or the debt. balance() relies on that guard to know
 * when its kept sum may be used, so a new method that changes the debt needs one too.
 */
#include "finance/plans/run/StoredDebtRunItem.h"

#include "finance/ManagedDebtObject.h"
#include "finance/plans/DebtSimulationStep.h"
#include "finance/plans/StoredDebtSubject.h"
#include "finance/plans/run/RunAccount.h"

namespace {

// The stored debt's step, its bank account's side answered by the run's account.
class RunAccountSubject : public StoredDebtSubject
{
public:
    RunAccountSubject(ManagedDebtObject &debt, RunAccount *account, OverpaymentRule allowOverpayment,
                      LineItemKeys *keys)
        : StoredDebtSubject(debt, std::move(allowOverpayment), keys), m_account(account)
    {
    }
    // Without an account the balance reads as zero, yet the minimum payment below counts as fully
    // funded and a withdrawal does nothing.
    Decimal accountBalance() const override { return m_account ? m_account->balance() : Decimal(); }
    Decimal availableFundsForMinimumPayment(const Decimal &minimum) override
    {
        return m_account ? m_account->availableFundsForMinimumPayment(minimum) : minimum;
    }
    void withdraw(const Decimal &amount, const QDate &date) override
    {
        if (m_account)
            m_account->withdraw(amount, date);
    }

private:
    RunAccount *m_account;
};

} // namespace

class StoredDebtRunItem::Moving
{
public:
    explicit Moving(const StoredDebtRunItem &item) : m_item(item)
    {
        // A count rather than a flag lets steps nest: a payment made within an action takes it
        // from 1 to 2 and back to 1, and the balance stays unkept until the outer step ends.
        ++m_item.m_moving;
        m_item.m_balance.reset();
    }
    ~Moving()
    {
        --m_item.m_moving;
        m_item.m_balance.reset();
    }
    Moving(const Moving &) = delete;
    Moving &operator=(const Moving &) = delete;

private:
    const StoredDebtRunItem &m_item;
};

StoredDebtRunItem::StoredDebtRunItem(ManagedDebtObject *debt, RunAccount *account,
                                     OverpaymentRule allowOverpayment)
    : ActionObjectItem(debt), m_debt(debt), m_account(account),
      m_allowOverpayment(std::move(allowOverpayment))
{
}

void StoredDebtRunItem::initializeForReport(int plan, const QVariantMap &options)
{
    const Moving moving(*this);
    ActionObjectItem::initializeForReport(plan, options);
}

void StoredDebtRunItem::advanceToNextDate(const QVariantMap &options)
{
    const Moving moving(*this);
    ActionObjectItem::advanceToNextDate(options);
}

void StoredDebtRunItem::rollbackToBeforeDate(const QDate &date)
{
    const Moving moving(*this);
    ActionObjectItem::rollbackToBeforeDate(date);
}

QList<ReportRow> StoredDebtRunItem::performActionOnDate(const QDate &date, int plan,
                                                        const QVariantMap &options)
{
    const Moving moving(*this);
    // The subject asks by plan number alone; the lambda adds this item, and answers false when no
    // rule was given.
    RunAccountSubject subject(
        *m_debt, m_account,
        [this](int asked) { return m_allowOverpayment && m_allowOverpayment(*this, asked); },
        &m_lineItemKeys);
    QList<ReportRow> rows = DebtSimulationStep::perform(subject, date, plan, options);
    shareTexts(rows);
    return rows;
}

Decimal StoredDebtRunItem::minimumFee() const
{
    return m_debt->minimumFee();
}

Decimal StoredDebtRunItem::escrowAmount() const
{
    return m_debt->escrowAmount();
}

Decimal StoredDebtRunItem::balance() const
{
    // The debt may be half changed during a step, so no sum is kept until the count is back at 0.
    if (m_moving > 0)
        return std::as_const(*m_debt).balance();
    if (!m_balance)
        m_balance = std::as_const(*m_debt).balance();
    return *m_balance;
}

void StoredDebtRunItem::processPayment(const Decimal &amount, const QDate &date)
{
    const Moving moving(*this);
    m_debt->processPayment(amount, date);
}

Decimal StoredDebtRunItem::availableCredit() const
{
    // Read from the debt on each call, unlike the balance.
    return m_debt->availableCredit();
}
