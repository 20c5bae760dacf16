/*
 * Fills an object context with a made-up but solvent household for the pane tests. A short-lived
 * builder inserts accounts first, then the incomes, debts, expenses and transfers that point to
 * them, and lastly has the context process its pending changes. Amounts, rates and dates come from
 * the loop index by remainder arithmetic, so the same arguments give the same household each time
 * and tests can rely on its names and figures.
 */
#pragma once

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/ManagedTransferObject.h"
#include "finance/TransactionTypes.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/RepeatRule.h"
#include "platform/store/ObjectContext.h"

// A household as people keep one: two accounts, eight debts of mixed rates (some with a cash
// line item), three incomes that cover the bills, twenty-five expenses and three transfers, all
// monthly from `today`. `debts` makes a bigger one for long runs.
class HouseholdDocument
{
public:
    // The only way in, as the constructor is private. The builder is gone on return, while the
    // inserted objects stay with the context.
    static void build(ObjectContext &context, const QDate &today, int debts = 8, int expenses = 25)
    {
        HouseholdDocument household(context, today);
        household.fill(debts, expenses);
    }

private:
    HouseholdDocument(ObjectContext &context, const QDate &today) : m_context(context), m_today(today) {}

    // T must be the class that the context creates for this entity, or the cast gives null. The
    // default name is null and skips setName(), but that branch is still compiled, so T needs a
    // setName() even where no name is passed.
    template <class T> T *insert(const QString &entity, const QString &name = {})
    {
        auto *object = dynamic_cast<T *>(m_context.insertNewObject(entity));
        if (!name.isNull())
            object->setName(name);
        return object;
    }

    static RepeatRule monthly(const QDate &next)
    {
        RepeatRule rule;
        rule.nextDate = next;
        rule.repeatMultiplier = 1;
        rule.setRepeatRule(RepeatRule::EveryMonth, true);
        return rule;
    }

    template <class T> static void schedule(T *item, const QDate &next)
    {
        item->setRepeatRuleFields(monthly(next));
        item->initializeForReportWithSortOrder(-1);
    }

    ManagedAccountObject *account(int index, const Decimal &opening)
    {
        auto *account = insert<ManagedAccountObject>(
            DataModel::Account, index == 0 ? QStringLiteral("Checking") : QStringLiteral("Savings"));
        account->setOrder(index + 1);
        account->setLiquid(true);
        auto *budget =
            insert<ManagedBudgetObject>(DataModel::Budget, ManagedAccountObject::PrimaryBudgetName);
        budget->setPrimaryEnvelope(true);
        budget->setAccount(account);
        auto *deposit = insert<ManagedTransactionObject>(DataModel::Transaction, QStringLiteral("Opening"));
        deposit->setType(TransactionType::Deposit);
        deposit->setAmount(opening);
        // The opening balance is a deposit in the primary budget, dated the day before today so
        // that the money is already there on the first day.
        deposit->setDate(m_today.addDays(-1));
        budget->addTransactionsObject(deposit);
        return account;
    }

    void lineItem(ManagedDebtObject *debt, const QString &name, const Decimal &balance, const Decimal &apr)
    {
        auto *item = insert<ManagedLineItem>(DataModel::LineItem, name);
        // The order is the number of items before this one is added, so the first gets 0 and the
        // second 1. Adding the item first would shift both.
        item->setOrder(int(debt->envelopes().size()));
        debt->addEnvelopesObject(item);
        auto *rate = insert<ManagedRateObject>(DataModel::Rate);
        item->addRatesObject(rate);
        // Both the rate and the minimum start a month back, so they are already in force today.
        rate->setStartDate(m_today.addMonths(-1));
        rate->setApr(apr);
        auto *minimum = insert<ManagedRateObject>(DataModel::MinimumPayment);
        item->addMinimumFeesObject(minimum);
        minimum->setStartDate(m_today.addMonths(-1));
        // The minimum payment is held by the same class as a rate, so its percentage of 3 goes in
        // through setApr().
        minimum->setApr(Decimal(3));
        minimum->setMonthlyFee(Decimal(15));
        item->setAdjustingBalance(balance);
    }

    void fill(int debts, int expenses)
    {
        QList<ManagedAccountObject *> accounts{account(0, Decimal(2000)), account(1, Decimal(2500))};
        // Even indexes use Checking and odd ones Savings.
        const auto accountFor = [&](int i) { return accounts.at(i % accounts.size()); };
        const int incomes = 3;
        for (int i = 0; i < incomes; ++i) {
            auto *income =
                insert<ManagedIncomeObject>(DataModel::Income, QStringLiteral("Salary %1").arg(i + 1));
            schedule(income, m_today.addDays(i % 14));
            income->moveToAccount(accountFor(i));
            // Income grows with the number of debts so that larger households stay solvent. The
            // divisor is 8 * 3 / 3 + 1 = 9; with 8 debts the first salary is 4800 * 8 / 9 =
            // 4266.67, and the three together make 13600 a month.
            income->setAmount(
                (Decimal(2 * (2400 + 150 * (i % 4))) * Decimal(debts) / Decimal(8 * incomes / 3 + 1))
                    .roundedToCents());
        }
        for (int i = 0; i < debts; ++i) {
            const QString name = QStringLiteral("Card %1").arg(i + 1, 2, 10, QLatin1Char('0'));
            auto *debt = insert<ManagedDebtObject>(DataModel::Debt, name);
            schedule(debt, m_today.addDays(3 + (i * 5) % 25));
            debt->setMinimumComposition(Composition::Sum);
            debt->setAccount(accountFor(i));
            debt->setOrder(i);
            // Balances stay within 1500 to 10499 and rates within 4 to 25. Card 02 (i = 1) owes
            // 2233 at 11 and, being odd, gets a second item of 397 at 21.
            lineItem(debt, name + QStringLiteral(" balance"), Decimal(1500 + (i * 733) % 9000),
                     Decimal(4 + (i * 7) % 22));
            if (i % 2)
                lineItem(debt, name + QStringLiteral(" cash"), Decimal(300 + (i * 97) % 900),
                         Decimal(20 + i % 5));
        }
        for (int i = 0; i < expenses; ++i) {
            auto *expense = insert<ManagedExpenseObject>(
                DataModel::Expense, QStringLiteral("Bill %1").arg(i + 1, 2, 10, QLatin1Char('0')));
            // Due days run from 1 to 27 days ahead and amounts from 20 to 79. The default 25 bills
            // add up to 1220 a month.
            schedule(expense, m_today.addDays(1 + i % 27));
            expense->setPaymentSource(accountFor(i));
            expense->setAmount(Decimal(20 + (i * 13) % 60));
        }
        for (int i = 0; i < 3; ++i) {
            auto *transfer =
                insert<ManagedTransferObject>(DataModel::Transfer, QStringLiteral("Saving %1").arg(i + 1));
            schedule(transfer, m_today.addDays(2 + i));
            transfer->setFromAccount(accounts.at(0));
            transfer->setToAccount(accounts.at(1));
            transfer->setAmount(Decimal(50));
        }
        m_context.processPendingChanges();
    }

    ObjectContext &m_context;
    QDate m_today;
};
