#pragma once

#include "finance/plans/ReportHousehold.h"
#include "finance/plans/run/RunPaymentSource.h"

#include <utility>
#include <vector>

class ManagedAccountObject;

// A bank account's money during a run, as plain values: its balance, the terms that decide what
// it earns and pays, and the journal of its balance by day that a rollback returns to. Read from
// the stored account once; nothing is written back.
class RunAccount : public RunPaymentSource, public ReportAccount
{
public:
    struct Terms
    {
        Decimal minimumBalance;
        Decimal apr;          // yearly percentage on a positive balance
        Decimal overdraftApr; // on a negative one
        Decimal annualFee;
        // The account's occurrences a year, as its schedule gives them; zero earns nothing.
        Decimal periodsPerYear;
    };

    // The interest and fee of one occurrence, as they moved the balance.
    struct Accrual
    {
        Decimal startBalance;
        Decimal interest;
        Decimal interimBalance;
        Decimal fee;
        Decimal finalBalance;
    };

    RunAccount(QString name, const Decimal &balance, const Terms &terms, bool receiving = false);
    // The stored account's name, terms and present (report) balance.
    static RunAccount fromStored(ManagedAccountObject &account, bool receiving = false);

    QString name() const override { return m_name; }
    Decimal balance() const override { return m_balance; }
    bool isReceiving() const override { return m_receiving; }
    void setReceiving(bool receiving) { m_receiving = receiving; }
    const Terms &terms() const { return m_terms; }
    Decimal minimumBalance() const { return m_terms.minimumBalance; }

    // A run starts from this balance with an empty journal.
    void startRun(const Decimal &balance);
    // Only for set-up: moves the balance without a journal entry.
    void setBalance(const Decimal &balance) { m_balance = balance; }

    void deposit(const Decimal &amount, const QDate &date);
    // Raises OutOfMoneyException, changing nothing, when the balance would fall below the minimum.
    void withdraw(const Decimal &amount, const QDate &date);
    void processPayment(const Decimal &amount, const QDate &date) override { withdraw(amount, date); }
    // To another account; nothing to itself or to none.
    void transfer(const Decimal &amount, RunAccount *to, const QDate &date);
    // The balance above the minimum, never below 0.
    Decimal availableFunds() const;
    // What a debt's minimum may draw: at least the minimum itself.
    Decimal availableFundsForMinimumPayment(const Decimal &minimum) const;

    // One period's interest at the present balance, by the rate for its sign.
    Decimal interest() const;
    Decimal monthlyFee() const;
    // Adds the interest and takes the fee. An account already below its minimum keeps paying;
    // only the occurrence that crosses it raises OutOfMoneyException, and then nothing moves.
    Accrual accrueInterestAndFee(const QDate &date);

    // Records the balance as it stands on the day (the account's own occurrence moving on).
    void recordBalance(const QDate &date) { record(m_balance, date); }
    // Back to the balance recorded last before the date; the days from there on are forgotten
    // at the next entry.
    void rollbackToBeforeDate(const QDate &date);
    // The balance by day (Julian day numbers), oldest first.
    const std::vector<std::pair<qint64, Decimal>> &journal() const { return m_journal; }

private:
    void record(const Decimal &balance, const QDate &date);

    QString m_name;
    Decimal m_balance;
    Terms m_terms;
    bool m_receiving = false;
    bool m_futureUndone = false;
    std::vector<std::pair<qint64, Decimal>> m_journal;
};
