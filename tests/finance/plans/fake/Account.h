/*
 * Keeps an account's balance as a journal of dated changes, so that rolling the journal back
 * undoes payments. Payments go through withdraw(), which guards the minimum balance; an income
 * writes to the journal directly. Changes must be added in date order, because a rollback stops at
 * the first older entry.
 */
#pragma once

// The in-memory household of the plan tests (FakeHousehold.h): a bank account.

#include "Journal.h"
#include "finance/plans/ReportHousehold.h"
#include "platform/OutOfMoneyException.h"

namespace fake {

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
        // Checked before the journal changes, so a refused withdrawal leaves the balance alone.
        // With 100 held, a minimum of 20 and a withdrawal of 90, "amount" is the missing 10.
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

} // namespace fake
