#pragma once

// A household of plain in-memory items for running the engine without the stored model: bank
// accounts, incomes, expenses (paid or charged), transfers and debts with line items at a
// yearly rate. Every change is journalled by date so rollbacks and the final reset are exact.
// Shared by the plan tests and the plan benchmark.

#include "finance/plans/DebtOrdering.h"
#include "finance/plans/DebtSimulationStep.h"
#include "finance/plans/OrderedDebt.h"
#include "finance/plans/ReportHousehold.h"
#include "finance/plans/ReportItem.h"
#include "platform/CalendarDay.h"
#include "platform/ChargeException.h"
#include "platform/CurrencyFormatter.h"
#include "platform/OutOfMoneyException.h"

#include <QHash>
#include <memory>
#include <vector>

namespace fake {

inline Decimal dec(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// A balance with its dated changes.
class Journal
{
public:
    explicit Journal(Decimal opening = {}) : m_opening(opening), m_balance(opening) {}
    const Decimal &balance() const { return m_balance; }
    void add(const QDate &date, const Decimal &delta)
    {
        m_entries.push_back({date, delta});
        m_balance += delta;
    }
    void rollbackToBeforeDate(const QDate &date)
    {
        while (!m_entries.empty() && m_entries.back().first >= date) {
            m_balance -= m_entries.back().second;
            m_entries.pop_back();
        }
    }
    void reset()
    {
        m_entries.clear();
        m_balance = m_opening;
    }

private:
    Decimal m_opening;
    Decimal m_balance;
    std::vector<std::pair<QDate, Decimal>> m_entries;
};

// Every so many months or days from a first date, until an optional last date.
class Schedule
{
public:
    Schedule(QDate first, int months, int days = 0, QDate last = {})
        : m_first(first), m_next(first), m_months(months), m_days(days), m_last(last)
    {
    }
    QDate next() const { return m_next; }
    bool ended() const { return m_next == CalendarDay::distantFuture(); }
    void advance()
    {
        m_past.push_back(m_next);
        m_next = m_months ? CalendarDay::addMonthsClamped(m_next, m_months) : m_next.addDays(m_days);
        if (m_last.isValid() && m_next > m_last)
            m_next = CalendarDay::distantFuture();
    }
    void rollbackToBeforeDate(const QDate &date)
    {
        while (!m_past.empty() && m_past.back() >= date) {
            m_next = m_past.back();
            m_past.pop_back();
        }
    }
    void reset()
    {
        m_past.clear();
        m_next = m_first;
    }

private:
    QDate m_first, m_next;
    int m_months, m_days;
    QDate m_last;
    std::vector<QDate> m_past;
};

class Household;

class Account : public ReportAccount
{
public:
    Account(QString name, Decimal opening, Decimal minimumBalance = {})
        : m_name(std::move(name)), journal(opening), minimumBalance(minimumBalance)
    {
    }
    QString name() const override { return m_name; }
    Decimal balance() const override { return journal.balance(); }
    bool isReceiving() const override { return receiving; }

    void withdraw(const Decimal &amount, const QDate &date)
    {
        const Decimal after = journal.balance() - amount;
        if (after < minimumBalance)
            throw OutOfMoneyException(QStringLiteral("%1 is short").arg(m_name),
                                      {{"accountBalance", QVariant::fromValue(journal.balance())},
                                       {"withdrawal", QVariant::fromValue(amount)},
                                       {"withdraw", QVariant::fromValue(amount)},
                                       {"amount", QVariant::fromValue(minimumBalance - after)},
                                       {"date", date}});
        journal.add(date, -amount);
    }

    QString m_name;
    Journal journal;
    Decimal minimumBalance;
    bool receiving = false;
};

// The common schedule handling of the items.
class Item : public ReportItem
{
public:
    Item(QString name, Account *account, Schedule schedule)
        : m_name(std::move(name)), m_account(account), m_schedule(std::move(schedule))
    {
    }
    QString name() const override { return m_name; }
    QString eventName() const override { return m_name; }
    QString accountName() const override { return m_account->name(); }
    QDate eventDate() const override { return m_schedule.next(); }
    QDate nextDate() const override { return m_schedule.next(); }
    bool isActive() const override { return !m_schedule.ended(); }
    void initializeForReport(int plan, const QVariantMap &) override { m_plan = plan; }
    void advanceToNextDate(const QVariantMap &) override { m_schedule.advance(); }
    // Every item takes its account back too; a second rollback to the same date changes nothing.
    void rollbackToBeforeDate(const QDate &date) override
    {
        m_schedule.rollbackToBeforeDate(date);
        m_account->journal.rollbackToBeforeDate(date);
    }
    virtual void reset() { m_schedule.reset(); }

protected:
    ReportRow baseRow(const QDate &date, ReportRow::Entity entity) const
    {
        ReportRow row;
        row.date = date;
        row.setEntity(entity);
        row.setText(ReportRow::Text::Account, accountName());
        row.setText(ReportRow::Text::Event, m_name);
        row.setText(ReportRow::Text::OriginalEvent, m_name);
        row.setFlag(ReportRow::Flag::IsDebt, false);
        row.setFlag(ReportRow::Flag::IsVisible, true);
        return row;
    }

    QString m_name;
    Account *m_account;
    Schedule m_schedule;
    int m_plan = -1;
};

class Income : public Item
{
public:
    Income(QString name, Account *account, Schedule schedule, Decimal amount)
        : Item(std::move(name), account, std::move(schedule)), m_amount(amount)
    {
        account->receiving = account->receiving || amount.isPositive();
    }
    Kind kind() const override { return Kind::Income; }
    QList<ReportRow> performActionOnDate(const QDate &date, int, const QVariantMap &) override
    {
        ReportRow row = baseRow(date, ReportRow::Entity::Income);
        const Decimal before = m_account->balance();
        m_account->journal.add(date, m_amount);
        row.setFlag(ReportRow::Flag::IsIncome, true);
        row.setMoney(ReportRow::Money::Amount, m_amount);
        row.setMoney(ReportRow::Money::StartBalance, before);
        row.setMoney(ReportRow::Money::FinalBalance, m_account->balance());
        row.setMoney(ReportRow::Money::AccountStartBalance, before);
        row.setMoney(ReportRow::Money::AccountFinalBalance, m_account->balance());
        row.setColor(ReportRow::ColorKey::Amount, ReportRow::RowColor::Green);
        return {row};
    }

    Decimal m_amount;
};

class Debt;

class Expense : public Item
{
public:
    // Paid from the account, or charged to the debt when one is given.
    Expense(QString name, Account *account, Schedule schedule, Decimal amount, Debt *chargedTo = nullptr)
        : Item(std::move(name), account, std::move(schedule)), m_amount(amount), m_debt(chargedTo)
    {
    }
    Kind kind() const override { return Kind::Expense; }
    QString accountName() const override;
    Decimal obligation() const override { return m_amount; }
    Decimal amount() const override { return m_amount; }
    Decimal paymentSourceAvailableCredit() const override;
    QList<ReportRow> performActionOnDate(const QDate &date, int, const QVariantMap &) override;
    void rollbackToBeforeDate(const QDate &date) override;

    Decimal m_amount;
    Debt *m_debt;
};

class Transfer : public Item
{
public:
    Transfer(QString name, Account *from, Account *to, Schedule schedule, Decimal amount)
        : Item(std::move(name), from, std::move(schedule)), m_to(to), m_amount(amount)
    {
        to->receiving = to->receiving || amount.isPositive();
    }
    Kind kind() const override { return Kind::Transfer; }
    Decimal obligation() const override { return m_amount; }
    void rollbackToBeforeDate(const QDate &date) override
    {
        Item::rollbackToBeforeDate(date);
        m_to->journal.rollbackToBeforeDate(date);
    }
    QList<ReportRow> performActionOnDate(const QDate &date, int, const QVariantMap &options) override
    {
        Decimal amount = m_amount;
        const QVariant asked = options.value(QStringLiteral("amount"));
        if (asked.typeId() == qMetaTypeId<Decimal>())
            amount = asked.value<Decimal>();
        const Decimal fromBefore = m_account->balance();
        m_account->withdraw(amount, date);
        const Decimal fromAfter = m_account->balance();
        const Decimal toBefore = m_to->balance();
        m_to->journal.add(date, amount);
        ReportRow out = baseRow(date, ReportRow::Entity::Transfer);
        out.setText(ReportRow::Text::Event, m_name + "/withdrawal");
        out.setFlag(ReportRow::Flag::IsTransfer, true);
        out.setFlag(ReportRow::Flag::IsTransferWithdrawal, true);
        out.setMoney(ReportRow::Money::Amount, amount);
        out.setMoney(ReportRow::Money::DebtPayment, amount);
        out.setMoney(ReportRow::Money::AccountStartBalance, fromBefore);
        out.setMoney(ReportRow::Money::AccountFinalBalance, fromAfter);
        ReportRow in = baseRow(date, ReportRow::Entity::Transfer);
        in.setText(ReportRow::Text::Account, m_to->name());
        in.setText(ReportRow::Text::Event, m_name + "/deposit");
        in.setFlag(ReportRow::Flag::IsTransfer, true);
        in.setFlag(ReportRow::Flag::IsTransferDeposit, true);
        in.setMoney(ReportRow::Money::Amount, amount);
        in.setMoney(ReportRow::Money::AccountStartBalance, toBefore);
        in.setMoney(ReportRow::Money::AccountFinalBalance, m_to->balance());
        return {out, in};
    }

    Account *m_to;
    Decimal m_amount;
};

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
        m_items.push_back({name, Journal(balance), yearlyRate});
    }

    // ReportItem
    Kind kind() const override { return Kind::Debt; }
    QString name() const override { return m_name; }
    QString accountName() const override { return m_account->name(); }
    bool isActive() const override { return !balance().isZero() && Item::isActive(); }
    Decimal obligation() const override { return minimumOnBalance(balance()); }
    Decimal minimumFee() const override { return minimumOnBalance(balance()); }
    Decimal escrowAmount() const override { return escrow; }
    QList<ReportRow> performActionOnDate(const QDate &date, int plan, const QVariantMap &options) override
    {
        return DebtSimulationStep::perform(*this, date, plan, options);
    }
    void rollbackToBeforeDate(const QDate &date) override
    {
        Item::rollbackToBeforeDate(date);
        for (LineItem &item : m_items)
            item.journal.rollbackToBeforeDate(date);
    }
    void reset() override
    {
        Item::reset();
        for (LineItem &item : m_items)
            item.journal.reset();
    }

    // DebtStepSubject
    // Kept, so that the rows share one list.
    QStringList associatedAccounts() const override
    {
        if (m_associated.isEmpty())
            m_associated = limit ? QStringList{m_account->name(), m_name} : QStringList{m_account->name()};
        return m_associated;
    }
    mutable QStringList m_associated;
    int order() const override { return m_order; }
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
        const Decimal m = minimumOnBalance(balance());
        return m < balance() ? m : balance();
    }
    Decimal availableFundsForMinimumPayment(const Decimal &minimum) override
    {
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
        if (!amount.isZero())
            m_items[size_t(index)].journal.add(date, -amount);
    }

    // OrderedDebt
    Decimal decimalMeasure(DebtMeasure measure) const override
    {
        switch (measure) {
        case DebtMeasure::Balance:
            return balance();
        case DebtMeasure::EffectiveInterestRate:
        case DebtMeasure::HighestFutureEffectiveInterestRate:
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
        if (!item.journal.balance().isPositive())
            return Decimal();
        return (item.journal.balance() * item.yearlyRate / Decimal(1200)).roundedToCents();
    }
    Decimal minimumOnBalance(const Decimal &owed) const
    {
        if (fixedPayment)
            return *fixedPayment + escrow;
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

class Household : public ReportHousehold
{
public:
    Account *addAccount(const QString &name, const Decimal &opening, const Decimal &minimum = {})
    {
        m_accounts.push_back(std::make_unique<Account>(name, opening, minimum));
        return m_accounts.back().get();
    }
    template <class T, class... Args> T *add(Args &&...args)
    {
        auto item = std::make_unique<T>(std::forward<Args>(args)...);
        T *raw = item.get();
        m_items.push_back(std::move(item));
        if constexpr (std::is_same_v<T, Debt>)
            m_debts.push_back(raw);
        return raw;
    }
    Debt *addDebt(const QString &name, Account *account, const QDate &first, const Decimal &balance,
                  const Decimal &rate)
    {
        Debt *debt = add<Debt>(this, name, account, Schedule(first, 1), int(m_debts.size()));
        debt->addLineItem(name + " balance", balance, rate);
        return debt;
    }

    QList<ReportItem *> unarchivedActionItems() override
    {
        QList<ReportItem *> items;
        for (const auto &item : m_items)
            items << item.get();
        return items;
    }
    QList<ReportAccount *> accounts() override
    {
        QList<ReportAccount *> list;
        for (const auto &account : m_accounts)
            list << account.get();
        return list;
    }
    Decimal totalDebt() override
    {
        Decimal sum;
        for (const Debt *debt : m_debts)
            if (debt->balance().isPositive())
                sum += debt->balance();
        return sum;
    }
    Decimal totalAvailableCredit() override
    {
        Decimal sum;
        for (const Debt *debt : m_debts)
            sum += debt->availableCredit();
        return sum;
    }
    Decimal totalFunds() override
    {
        Decimal sum;
        for (const auto &account : m_accounts)
            sum += account->balance();
        return sum;
    }
    QList<QPair<QString, Decimal>> outstandingDebtBalances() override
    {
        QList<QPair<QString, Decimal>> list;
        for (const Debt *debt : m_debts)
            if (debt->balance().isPositive())
                list.append({debt->name(), debt->balance()});
        return list;
    }
    QList<OrderedDebt *> sortedOutstanding(int plan)
    {
        QList<OrderedDebt *> outstanding;
        for (Debt *debt : m_debts)
            if (debt->balance().isPositive())
                outstanding << debt;
        return DebtOrdering::sorted(outstanding, plan);
    }
    QList<ReportItem *> outstandingDebtsSortedBy(int plan) override
    {
        QList<ReportItem *> items;
        for (OrderedDebt *debt : sortedOutstanding(plan))
            items << static_cast<Debt *>(debt);
        return items;
    }
    QList<DebtSnapshot::Debt> snapshotDebts() override
    {
        QList<DebtSnapshot::Debt> list;
        for (const Debt *debt : m_debts)
            list.append({debt->name(), debt->color()});
        return list;
    }
    QList<Decimal> snapshotBalances() override
    {
        QList<Decimal> list;
        for (const Debt *debt : m_debts)
            list << debt->balance();
        return list;
    }
    void rollback() override
    {
        ++rollbacks;
        for (const auto &account : m_accounts)
            account->journal.reset();
        for (const auto &item : m_items)
            item->reset();
    }

    int rollbacks = 0;
    std::vector<std::unique_ptr<Account>> m_accounts;
    std::vector<std::unique_ptr<Item>> m_items;
    std::vector<Debt *> m_debts;
};

inline bool Debt::allowOverpaymentGivenSortOrder(int plan)
{
    return DebtOrdering::allowOverpayment(*this, m_household->sortedOutstanding(plan), plan);
}

inline int Debt::outstandingDebtCount()
{
    int count = 0;
    for (const Debt *debt : m_household->m_debts)
        if (debt->balance().isPositive())
            ++count;
    return count;
}

inline QString Expense::accountName() const
{
    return m_debt ? m_debt->name() : m_account->name();
}

inline void Expense::rollbackToBeforeDate(const QDate &date)
{
    Item::rollbackToBeforeDate(date);
    if (m_debt)
        m_debt->rollbackToBeforeDate(date);
}

inline Decimal Expense::paymentSourceAvailableCredit() const
{
    return m_debt ? m_debt->availableCredit() : Decimal();
}

inline QList<ReportRow> Expense::performActionOnDate(const QDate &date, int, const QVariantMap &)
{
    ReportRow row = baseRow(date, ReportRow::Entity::Expense);
    row.setFlag(ReportRow::Flag::IsExpense, true);
    row.setMoney(ReportRow::Money::Amount, m_amount);
    row.setColor(ReportRow::ColorKey::Amount, ReportRow::RowColor::Red);
    if (!m_debt) {
        const Decimal before = m_account->balance();
        m_account->withdraw(m_amount, date);
        row.setMoney(ReportRow::Money::StartBalance, before);
        row.setMoney(ReportRow::Money::FinalBalance, m_account->balance());
        row.setMoney(ReportRow::Money::AccountStartBalance, before);
        row.setMoney(ReportRow::Money::AccountFinalBalance, m_account->balance());
        return {row};
    }
    Debt &debt = *m_debt;
    if (debt.limit && m_amount > debt.availableCredit())
        throw ChargeException(
            QStringLiteral(
                "Cannot charge %1 to %2 - not enough available credit. Currently has %3 available.")
                .arg(CurrencyFormatter::shared().format(m_amount), debt.name(),
                     CurrencyFormatter::shared().format(debt.availableCredit())),
            {{"availableCredit", QVariant::fromValue(debt.availableCredit())},
             {"amount", QVariant::fromValue(m_amount)},
             {"overcharge", QVariant::fromValue(m_amount - debt.availableCredit())},
             {"account", debt.name()}});
    const Decimal before = debt.balance();
    debt.m_items.front().journal.add(date, m_amount);
    row.setFlag(ReportRow::Flag::PaidFromDebt, true);
    row.setMoney(ReportRow::Money::StartBalance, before);
    row.setMoney(ReportRow::Money::FinalBalance, debt.balance());
    row.setMoney(ReportRow::Money::AccountStartBalance, before);
    row.setMoney(ReportRow::Money::AccountFinalBalance, debt.balance());
    row.setMoney(ReportRow::Money::TotalDebtsDelta, m_amount);
    row.setMoney(ReportRow::Money::TotalAvailableCreditDelta, -m_amount);
    if (debt.limit)
        row.setMoney(ReportRow::Money::AvailableCredit, debt.availableCredit());
    return {row};
}

} // namespace fake
