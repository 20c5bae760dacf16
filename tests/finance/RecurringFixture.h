/*
 * Builds recurring incomes, expenses and transfers for tests on top of a Household. A test makes a
 * RepeatRule from a standard rule number and a next date, then hands it to one of the builders.
 * The builder inserts the object, gives it the rule through setRule, attaches its accounts or
 * payment source and sets the amount last.
 */
#pragma once

#include "Household.h"

#include "foundation/repeat/RepeatRule.h"

// Incomes, expenses and transfers on simple rules, in one account-holding household.
struct RecurringFixture : Household
{
    // Amounts are written as text so that a figure such as 120.40 is parsed as a decimal and never
    // passes through a binary floating-point number.
    static Decimal money(const char *text) { return Decimal::parse(QString::fromLatin1(text)); }

    // The next date is filled in before the standard rule is chosen, so setRepeatRule already
    // finds it in place.
    static RepeatRule rule(int standard, const QDate &next)
    {
        RepeatRule rule;
        rule.nextDate = next;
        rule.setRepeatRule(standard, true);
        return rule;
    }

    // As a load does: the stored rule, then a fresh chain of occurrences from its next date.
    static void setRule(RepeatDateObject *item, const RepeatRule &repeat)
    {
        item->setRepeatRuleFields(repeat);
        item->initializeForReportWithSortOrder(-1);
    }

    ManagedIncomeObject *income(const QString &name, ManagedAccountObject *account, const char *amount,
                                const RepeatRule &repeat)
    {
        auto *item = insert<ManagedIncomeObject>(DataModel::Income, name);
        setRule(item, repeat);
        item->moveToAccount(account);
        item->setAmount(money(amount));
        return item;
    }

    ManagedExpenseObject *expense(const QString &name, ManagedPaymentSourceObject *source, const char *amount,
                                  const RepeatRule &repeat)
    {
        auto *item = insert<ManagedExpenseObject>(DataModel::Expense, name);
        setRule(item, repeat);
        item->setPaymentSource(source);
        item->setAmount(money(amount));
        return item;
    }

    // transferRule goes to setOvertransfer and has nothing to do with repeat, which says when the
    // transfer recurs.
    ManagedTransferObject *transfer(const QString &name, ManagedAccountObject *from, ManagedAccountObject *to,
                                    const char *amount, int transferRule, const RepeatRule &repeat)
    {
        auto *item = insert<ManagedTransferObject>(DataModel::Transfer, name);
        setRule(item, repeat);
        item->setFromAccount(from);
        item->setToAccount(to);
        item->setAmount(money(amount));
        item->setOvertransfer(transferRule);
        return item;
    }
};
