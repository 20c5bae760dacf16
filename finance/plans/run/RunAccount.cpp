/*
 * Keeps an account's balance during a run together with a journal that lets the run go back in
 * time. startRun seeds the journal; deposits and withdrawals then change the balance and record it
 * under their day. Entries stay sorted by day with one per day, which the binary searches rely on.
 * accrueInterestAndFee moves the balance without recording it, so recordBalance or a later deposit
 * or withdrawal has to put the result in the journal. A rollback restores the balance at once but
 * leaves the outdated entries for the next record call to drop.
 */
#include "finance/plans/run/RunAccount.h"

#include "finance/ManagedAccountObject.h"
#include "foundation/ActionObject.h"
#include "platform/CalendarDay.h"
#include "platform/OutOfMoneyException.h"

#include <algorithm>

namespace {

// The exception's "amount" is how far the balance would fall below the minimum, not the sum asked
// for; that one goes under both "withdrawal" and "withdraw".
[[noreturn]] void overdrawn(const Decimal &before, const Decimal &asked, const Decimal &short_,
                            const QDate &date)
{
    const QVariant amount = QVariant::fromValue(asked);
    throw OutOfMoneyException(QStringLiteral("Your account is overdrawn"),
                              {{QStringLiteral("accountBalance"), QVariant::fromValue(before)},
                               {QStringLiteral("withdrawal"), amount},
                               {QStringLiteral("withdraw"), amount},
                               {QStringLiteral("amount"), QVariant::fromValue(short_)},
                               {QStringLiteral("date"), date}});
}

} // namespace

RunAccount::RunAccount(QString name, const Decimal &balance, const Terms &terms, bool receiving)
    : m_name(std::move(name)), m_balance(balance), m_terms(terms), m_receiving(receiving)
{
}

RunAccount RunAccount::fromStored(ManagedAccountObject &account, bool receiving)
{
    // Filled by position, so the values must follow the order of the fields in Terms.
    const Terms terms{account.minimumBalance(), account.apr(), account.overdraftApr(), account.annualFee(),
                      account.multiplierForCompounding()};
    return RunAccount(account.name(), account.balance(), terms, receiving);
}

void RunAccount::startRun(const Decimal &balance)
{
    m_balance = balance;
    m_futureUndone = false;
    m_journal.clear();
    // An entry in the distant past gives a rollback to any ordinary date an earlier balance to
    // return to.
    m_journal.emplace_back(CalendarDay::distantPast().toJulianDay(), balance);
}

void RunAccount::record(const Decimal &balance, const QDate &date)
{
    const qint64 day = date.toJulianDay();
    if (m_futureUndone) {
        m_futureUndone = false;
        // After a rollback the recorded days at or past this one describe a future that was undone.
        while (!m_journal.empty() && !(m_journal.back().first < day))
            m_journal.pop_back();
    }
    if (m_journal.empty() || m_journal.back().first < day) {
        m_journal.emplace_back(day, balance);
        return;
    }
    // A day that is not the newest: with days 1, 5 and 9 recorded, day 5 has its balance replaced
    // and day 7 is inserted before 9.
    const auto place = std::lower_bound(m_journal.begin(), m_journal.end(), day,
                                        [](const auto &entry, qint64 d) { return entry.first < d; });
    if (place != m_journal.end() && place->first == day)
        place->second = balance;
    else
        m_journal.insert(place, {day, balance});
}

void RunAccount::deposit(const Decimal &amount, const QDate &date)
{
    m_balance += amount;
    record(m_balance, date);
}

void RunAccount::withdraw(const Decimal &amount, const QDate &date)
{
    const Decimal updated = m_balance - amount;
    // Landing exactly on the minimum is allowed. With a minimum of 100, taking 200 from 250 would
    // leave 50 and is reported as 50 short.
    if (updated < m_terms.minimumBalance)
        overdrawn(m_balance, amount, m_terms.minimumBalance - updated, date);
    m_balance = updated;
    record(m_balance, date);
}

void RunAccount::transfer(const Decimal &amount, RunAccount *to, const QDate &date)
{
    if (!to || to == this)
        return;
    // Withdrawing first means that a refused withdrawal leaves the receiving account untouched.
    withdraw(amount, date);
    to->deposit(amount, date);
}

Decimal RunAccount::availableFunds() const
{
    return m_balance > m_terms.minimumBalance ? m_balance - m_terms.minimumBalance : Decimal();
}

Decimal RunAccount::availableFundsForMinimumPayment(const Decimal &minimum) const
{
    if (m_balance < m_terms.minimumBalance)
        return minimum;
    // May answer more than the account can spare: with 20 available and a minimum of 50 it gives
    // 50, and withdrawing that raises the exception.
    return std::max(availableFunds(), minimum);
}

Decimal RunAccount::interest() const
{
    const Decimal rate = m_balance.isNegative() ? m_terms.overdraftApr : m_terms.apr;
    if (rate.isZero() || m_balance.isZero() || m_terms.periodsPerYear.isZero())
        return {};
    return ActionObject::periodicInterest(m_balance, rate, m_terms.periodsPerYear);
}

Decimal RunAccount::monthlyFee() const
{
    // A twelfth of the yearly fee whatever periodsPerYear says: 100 a year gives 8.33.
    return (m_terms.annualFee / Decimal(12)).roundedToCents();
}

RunAccount::Accrual RunAccount::accrueInterestAndFee(const QDate &date)
{
    Accrual accrual;
    accrual.startBalance = m_balance;
    accrual.interest = interest();
    accrual.interimBalance = m_balance + accrual.interest;
    accrual.fee = monthlyFee();
    accrual.finalBalance = accrual.interimBalance - accrual.fee;
    // With a minimum of 0, a balance of 5, no interest and a fee of 8 would end at -3 and raises;
    // a balance already at -10 goes on to -18.
    if (m_balance >= m_terms.minimumBalance && accrual.finalBalance < m_terms.minimumBalance)
        overdrawn(m_balance, accrual.fee, m_terms.minimumBalance - accrual.finalBalance, date);
    m_balance = accrual.finalBalance;
    return accrual;
}

void RunAccount::rollbackToBeforeDate(const QDate &date)
{
    const qint64 day = date.toJulianDay();
    // Finds the first entry on or after the date, so the one before it holds the balance wanted.
    // With days 1, 5 and 9, going back to before 9 restores day 5's balance. If nothing earlier is
    // recorded, the balance stays as it is.
    const auto after = std::lower_bound(m_journal.begin(), m_journal.end(), day,
                                        [](const auto &entry, qint64 d) { return entry.first < d; });
    if (after != m_journal.begin())
        m_balance = std::prev(after)->second;
    m_futureUndone = true;
}
