/*
 * Checks the verdicts and running balances that the funds check leaves on planned transactions.
 * Each case adds planned rows to an account that holds 100, runs the check over the document's
 * future transactions, and then reads the results back from the rows themselves. The rows are
 * dated by days from today, since their order in time decides which money is there for which row.
 */
#include "LedgerExportFixture.h"

#include "finance/EnvelopeProxy.h"
#include "finance/PaymentSourceProxy.h"
#include "platform/UndoManager.h"

#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedIncomeObject.h"
#include "panes/ledger/LedgerFundsCheck.h"

#include <gtest/gtest.h>

namespace {
using T = ManagedTransactionObject;
using Type = TransactionType;

// The plan of one small household: Checking holds 100 today; each case adds its planned rows.
struct FundsCheck : LedgerBook
{
    FundsCheck()
    {
        primary = checking->primaryEnvelope();
        record(QStringLiteral("Opening"), primary, Type::Deposit, "100", today.addDays(-5));
    }
    // The closing true sets these rows apart from the opening deposit, which is recorded without
    // it. The envelope in to is needed only when money goes from one envelope to another, as in a
    // card payment.
    T *planned(const QString &name, ManagedEnvelopeObject *from, TransactionType type, const char *amount,
               int inDays, ManagedEnvelopeObject *to = nullptr)
    {
        return record(name, from, type, amount, today.addDays(inDays), to, true);
    }
    LedgerFundsCheck::Result run() { return LedgerFundsCheck::run(*context, document->futureTransactions()); }
    // The cases below show three values: 1 when the row can be paid now, 0 when it can be paid
    // only later, and -1 when the money runs short.
    static int verdict(const T *t) { return t->hasFundsToApply(); }

    QDate today = Clock::today();
    ManagedEnvelopeObject *primary = nullptr;
};
} // namespace

TEST_F(FundsCheck, AWithdrawalPastTheBalanceIsShortAndWarns)
{
    T *first = planned("Rent", primary, Type::Withdrawal, "60", 1);
    T *second = planned("Phone", primary, Type::Withdrawal, "50", 2);
    const LedgerFundsCheck::Result result = run();
    EXPECT_EQ(verdict(first), 1);
    // 100 - 60 leaves 40, and 40 - 50 gives the -10 expected of the second row.
    EXPECT_EQ(first->balance(), d("40"));
    EXPECT_EQ(verdict(second), -1);
    EXPECT_EQ(second->balance(), d("-10"));
    EXPECT_TRUE(result.someShort);
}

TEST_F(FundsCheck, APlannedIncomeBetweenMakesTheLaterOnePayableOnlyLater)
{
    T *first = planned("Rent", primary, Type::Withdrawal, "60", 1);
    planned("Pay", primary, Type::Deposit, "100", 2);
    T *second = planned("Phone", primary, Type::Withdrawal, "50", 3);
    EXPECT_FALSE(run().someShort);
    EXPECT_EQ(verdict(first), 1);
    // Today's 100 less the rent leaves 40, too little for 50. The income on day 2 lifts it to 140,
    // so the phone ends at 90 but has to wait: 0, not -1.
    EXPECT_EQ(verdict(second), 0);
    EXPECT_EQ(second->balance(), d("90"));
}

TEST_F(FundsCheck, AWithdrawalDownToTheMinimumBalanceIsPayable)
{
    checking->setMinimumBalance(d("20"));
    // 100 - 80 is exactly the minimum of 20, so the limit itself still counts as payable.
    T *exact = planned("Rent", primary, Type::Withdrawal, "80", 1);
    run();
    EXPECT_EQ(verdict(exact), 1);
}

TEST_F(FundsCheck, OnlyTheEarliestOfACreatorsTransactionsMayBeAppliedNow)
{
    auto *bill = static_cast<ManagedExpenseObject *>(context->insertNewObject(DataModel::Expense));
    bill->setName(QStringLiteral("Gym"));
    T *march = planned("Gym", primary, Type::Withdrawal, "10", 1);
    // Both rows are covered, as 100 - 10 - 10 leaves 80. April's 0 therefore comes from its place
    // behind March under the same creator, not from a lack of money.
    T *april = planned("Gym", primary, Type::Withdrawal, "10", 31);
    for (T *t : {march, april})
        t->setCreator(bill);
    context->processPendingChanges();
    run();
    EXPECT_TRUE(march->canApplyTransaction());
    EXPECT_FALSE(april->canApplyTransaction());
    EXPECT_EQ(verdict(march), 1);
    EXPECT_EQ(verdict(april), 0);
}

TEST_F(FundsCheck, ARevolvingDebtRunsOutOfCreditAndAPaymentBetweenOnlyHelpsLater)
{
    // For a card the balance is the credit left: 500 - 300 - 300 gives -100 for the second charge.
    card->setCreditLimit(d("500"));
    T *first = planned("TV", cardBalance, Type::Charge, "300", 1);
    T *second = planned("Sofa", cardBalance, Type::Charge, "300", 3);
    run();
    EXPECT_EQ(verdict(first), 1);
    EXPECT_EQ(verdict(second), -1);
    EXPECT_EQ(second->balance(), d("-100"));

    // Dated between the two charges, the payment turns the second from short into payable later.
    // The same rows are checked again, so a new run has to replace the old verdicts.
    planned("Card payment", primary, Type::Payment, "200", 2, cardBalance);
    run();
    EXPECT_EQ(verdict(second), 0);
    EXPECT_EQ(second->balance(), d("100")); // 500 - 300 + 200 - 300
}

TEST_F(FundsCheck, InterestIsNeverShort)
{
    // With no credit at all a charge would have no room, yet interest still gets 1.
    card->setCreditLimit(d("0"));
    T *interest = planned("Interest", cardBalance, Type::Interest, "12.34", 1);
    run();
    EXPECT_EQ(verdict(interest), 1);
}

TEST_F(FundsCheck, OneShortMemberMakesItsWholeGroupShort)
{
    auto *bill = static_cast<ManagedExpenseObject *>(context->insertNewObject(DataModel::Expense));
    bill->setName(QStringLiteral("Insurance"));
    // The 30 alone is covered by the 100 in Checking. It becomes short only because it shares its
    // creator and date with the 500 from Groceries.
    T *small = planned("Insurance", primary, Type::Withdrawal, "30", 1);
    T *large = planned("Insurance", groceries, Type::Withdrawal, "500", 1);
    for (T *t : {small, large})
        t->setCreator(bill);
    context->processPendingChanges();
    run();
    EXPECT_EQ(verdict(large), -1);
    EXPECT_EQ(verdict(small), -1);
}

TEST_F(FundsCheck, TwoAccountsOfOneNameKeepTheirOwnMoney)
{
    // Both accounts now have the same name, so money kept by name would be mixed: the two deposits
    // less both withdrawals would leave 110. Kept apart, Checking ends at 100 - 90 = 10.
    savings->setName(QStringLiteral("Checking"));
    record(QStringLiteral("Opening"), savings->primaryEnvelope(), Type::Deposit, "1000", today.addDays(-5));
    T *fromSavings = planned("Car", savings->primaryEnvelope(), Type::Withdrawal, "900", 1);
    T *fromChecking = planned("Rent", primary, Type::Withdrawal, "90", 2);
    // Transactions without a creator count as one creator's: give each its own.
    for (T *t : {fromSavings, fromChecking}) {
        auto *bill = static_cast<ManagedExpenseObject *>(context->insertNewObject(DataModel::Expense));
        bill->setName(t->name());
        t->setCreator(bill);
    }
    context->processPendingChanges();
    run();
    EXPECT_EQ(verdict(fromSavings), 1);
    EXPECT_EQ(verdict(fromChecking), 1);
    EXPECT_EQ(fromChecking->balance(), d("10"));
}
