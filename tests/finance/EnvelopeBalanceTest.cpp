/*
 * Records transactions in the budgets of an account and checks the balances that follow, from a
 * single budget's summary up to the account's total. Recording or applying a transaction has to
 * refresh both levels, so many tests read the balance straight afterwards. Where a test archives,
 * unfreezes or deletes a budget, it asks for the recalculation itself. Other tests cover ledger
 * order, the document's filter, report copies, manual adjustment, undo and the clean-up before a
 * deletion.
 */
#include "LedgerHousehold.h"

#include "platform/CorvalenException.h"
#include "platform/store/Predicate.h"

#include <functional>

namespace {

using T = TransactionType;

const QDate May1{2026, 5, 1};
const QDate May2{2026, 5, 2};
const QDate May3{2026, 5, 3};

// Members are initialised in the order they are declared, so home has to come first, then the
// account, then its budgets. The primary budget, bills, comes with the account, while food is
// added as a second one.
class EnvelopeBalance : public ::testing::Test
{
protected:
    LedgerHousehold home;
    ManagedAccountObject *checking = home.account(QStringLiteral("Checking"), 0);
    ManagedBudgetObject *bills = home.primary(checking);
    ManagedBudgetObject *food = home.budget(checking, QStringLiteral("Food"), 1);

    Decimal d(const char *text) { return LedgerHousehold::d(text); }
};

// One transfer is a single record seen from two sides: a debit of 50 in bills and a credit of 50
// in food. That gives 500 - 50 = 450 for bills and 50 - 20 = 30 for food.
TEST_F(EnvelopeBalance, BudgetSummaryCountsEachTypeByItsSide)
{
    home.record(bills, T::Deposit, "500", May1, nullptr, ClearedState::Cleared);
    home.record(bills, T::Transfer, "50", May1, food, ClearedState::Mixed); // mixed counts as cleared
    home.record(food, T::Withdrawal, "20", May2);
    home.record(bills, T::Charge, "99", May3); // marks the day, moves nothing
    home.record(bills, T::Invalid, "7", May2); // leaves no trace at all
    home.record(food, T::Deposit, "0", May3);  // nor does a zero amount

    const SharedBalanceSummary main = bills->unfilteredCachedBalanceInfo();
    EXPECT_EQ(main->balance, d("450"));
    EXPECT_EQ(main->clearedBalance, d("450"));
    EXPECT_EQ(main->debits, d("-50"));
    // dateDetails holds the balance at the end of a day and dateDeltaDetails the day's net change.
    // May 3 therefore shows 450 with a change of 0 because of the charge, while May 2 has no row,
    // as only the invalid record falls on it.
    EXPECT_EQ(main->dateDetails, (BalanceSummary::DayTable{{May1, d("450")}, {May3, d("450")}}));
    EXPECT_EQ(main->dateDeltaDetails, (BalanceSummary::DayTable{{May1, d("450")}, {May3, d("0")}}));

    const SharedBalanceSummary groceries = food->unfilteredCachedBalanceInfo();
    EXPECT_EQ(groceries->balance, d("30"));
    EXPECT_EQ(groceries->clearedCredits, d("50"));
    EXPECT_EQ(groceries->unclearedDebits, d("-20"));
    EXPECT_EQ(groceries->dateDetails, (BalanceSummary::DayTable{{May1, d("50")}, {May2, d("30")}}));
    EXPECT_EQ(food->balance(), d("30"));
}

// The four records are made in exactly the reverse of the expected order, so a sort that merely
// kept the order of entry would fail. The amounts serve as labels for comparing the result.
TEST_F(EnvelopeBalance, LedgerOrderRunsByDateRankCreatorOrderAndName)
{
    auto *salary = home.insert<ManagedIncomeObject>(DataModel::Income, QStringLiteral("Salary"));
    auto *rent = home.insert<ManagedExpenseObject>(DataModel::Expense, QStringLiteral("Rent"));
    auto *gym = home.insert<ManagedExpenseObject>(DataModel::Expense, QStringLiteral("Gym"));
    // The day-end balance is the running balance after the day's last transaction in ledger
    // order, so each ordering mistake shows as a wrong day-end value.
    home.record(bills, T::Withdrawal, "1", May1, nullptr, ClearedState::NotCleared, rent,
                QStringLiteral("b"));
    home.record(bills, T::Withdrawal, "2", May1, nullptr, ClearedState::NotCleared, gym, QStringLiteral("a"));
    home.record(bills, T::Deposit, "100", May1, nullptr, ClearedState::NotCleared, salary);
    home.record(bills, T::Deposit, "5", May1);

    const QList<ManagedTransactionObject *> sorted = [&] {
        QList<ManagedTransactionObject *> all;
        // The list holds plain ManagedObject pointers, and the cast is unchecked, so it relies on
        // a budget's transactions being nothing else.
        for (ManagedObject *o : bills->transactions())
            all.append(static_cast<ManagedTransactionObject *>(o));
        // Deriving a local type and naming the function in a using declaration makes it callable
        // from here. It is called on the class itself, so no Peek object is ever created.
        struct Peek : ManagedBudgetObject
        {
            using ManagedBudgetObject::inLedgerOrder;
        };
        return Peek::inLedgerOrder(all);
    }();
    QStringList amounts;
    for (ManagedTransactionObject *t : sorted)
        amounts.append(t->amount().toString());
    // No creator first, then the income, then the expenses by creator name.
    EXPECT_EQ(amounts, (QStringList{"5", "100", "2", "1"}));
}

// Date, type and creator are equal here, which leaves order and then name to decide. Early and tie
// share order 1, so "a" puts tie before early's "b"; late also has the name "a" but its order 9
// sends it to the end.
TEST_F(EnvelopeBalance, SameCreatorSortsByOrderThenName)
{
    auto *rent = home.insert<ManagedExpenseObject>(DataModel::Expense, QStringLiteral("Rent"));
    ManagedTransactionObject *late = home.record(bills, T::Deposit, "1", May1, nullptr,
                                                 ClearedState::NotCleared, rent, QStringLiteral("a"));
    ManagedTransactionObject *early = home.record(bills, T::Deposit, "2", May1, nullptr,
                                                  ClearedState::NotCleared, rent, QStringLiteral("b"));
    ManagedTransactionObject *tie = home.record(bills, T::Deposit, "3", May1, nullptr,
                                                ClearedState::NotCleared, rent, QStringLiteral("a"));
    late->setOrder(9);
    early->setOrder(1);
    tie->setOrder(1);
    struct Peek : ManagedBudgetObject
    {
        using ManagedBudgetObject::inLedgerOrder;
    };
    EXPECT_EQ(Peek::inLedgerOrder({late, early, tie}), (QList<ManagedTransactionObject *>{tie, early, late}));
}

// The last argument of record marks the withdrawal as planned. Until it is applied the balance
// stays at 100 and the budget's associated transactions leave it out; only the summary that
// includes the payment plan shows 100 - 30 = 70.
TEST_F(EnvelopeBalance, PlannedTransactionsCountOnlyOnceApplied)
{
    home.record(bills, T::Deposit, "100", May1);
    ManagedTransactionObject *planned =
        home.record(bills, T::Withdrawal, "30", May2, nullptr, ClearedState::NotCleared, nullptr,
                    QStringLiteral("plan"), true);
    EXPECT_EQ(bills->balance(), d("100"));
    EXPECT_EQ(bills->associatedTransactions().size(), 1);
    EXPECT_EQ(bills->auditedBalanceForTransactionsWithPaymentPlan(true)->balance, d("70"));

    // Applying has to reach the account's total as well as the budget's, without a recalculation
    // by the test.
    LedgerHousehold::apply(planned, true);
    EXPECT_EQ(bills->balance(), d("70"));
    EXPECT_EQ(checking->balance(), d("70"));

    // Un-applying marks it planned before the envelopes hear of it; its amount must still go.
    LedgerHousehold::apply(planned, false);
    EXPECT_EQ(bills->balance(), d("100"));
    EXPECT_EQ(checking->balance(), d("100"));
}

TEST_F(EnvelopeBalance, PaymentSourceSumsUnarchivedEnvelopesWithARunningDayBalance)
{
    home.record(bills, T::Deposit, "100", May1);
    home.record(food, T::Deposit, "40", May2);
    home.record(bills, T::Withdrawal, "10", May3);
    ManagedBudgetObject *attic = home.budget(checking, QStringLiteral("Attic"), 2);
    home.record(attic, T::Deposit, "1000", May1);
    // The flag is set directly and the account then recalculated, so the total below has to leave
    // out the attic's 1000. If it were counted, it would raise all three day balances, since it
    // dates from the first day.
    attic->setPrimitiveValue(true, QStringLiteral("archived"));
    checking->recalculateAuditedBalance();

    const SharedBalanceSummary total = checking->unfilteredCachedBalanceInfo();
    EXPECT_EQ(total->balance, d("130"));
    // The day balances run across budgets: 100 from bills, 140 after food's 40, then 130 after the
    // withdrawal of 10. The second table holds the same three days as separate changes.
    EXPECT_EQ(total->dateDetails,
              (BalanceSummary::DayTable{{May1, d("100")}, {May2, d("140")}, {May3, d("130")}}));
    EXPECT_EQ(total->dateDeltaDetails,
              (BalanceSummary::DayTable{{May1, d("100")}, {May2, d("40")}, {May3, d("-10")}}));
}

TEST_F(EnvelopeBalance, AnEmptyPaymentSourceHasAZeroSummary)
{
    // Inserted directly instead of through home.account, which would also provide a primary
    // budget. The summary still has to be a real object with an empty day table, not null.
    auto *bare = home.insert<ManagedAccountObject>(DataModel::Account, QStringLiteral("Bare"));
    EXPECT_EQ(bare->balance(), Decimal());
    EXPECT_TRUE(bare->unfilteredCachedBalanceInfo()->dateDetails.isEmpty());
}

// One frozen envelope is enough to hold back the whole account. The deposit of 50 goes into bills,
// which is not frozen, yet the account has no new sum to offer and keeps showing 100.
// Recalculating food once it is released brings the account up to 150, including the deposit made
// in between.
TEST_F(EnvelopeBalance, AFrozenEnvelopeKeepsThePreviousBalanceShown)
{
    home.record(bills, T::Deposit, "100", May1);
    food->setCanRecalculateBalance(false);
    home.record(bills, T::Deposit, "50", May2);
    EXPECT_EQ(checking->auditedBalanceForTransactions(), nullptr);
    EXPECT_EQ(checking->balance(), d("100"));
    food->setCanRecalculateBalance(true);
    food->recalculateAuditedBalance();
    EXPECT_EQ(checking->balance(), d("150"));
}

TEST_F(EnvelopeBalance, EveryUnfilteredRefreshMarksThePlanDirty)
{
    home.record(bills, T::Deposit, "100", May1);
    // Cleared after the deposit, so that only the refresh below can set it again.
    home.document.paymentPlanMayBeDirty = false;
    bills->updateUnfilteredReconciliationCache(); // the balance did not change
    EXPECT_TRUE(home.document.paymentPlanMayBeDirty);
}

// Both balance keys are watched on the budget and on its account. A deposit has to announce each
// key exactly once on each object, although the account is refreshed as a result of the budget's
// change; a refresh that finds the same figure has to stay silent.
TEST_F(EnvelopeBalance, BalanceKeysAreAnnouncedOnlyWhenTheBalanceMoves)
{
    home.record(bills, T::Deposit, "100", May1);
    const QStringList balanceKeys{QStringLiteral("auditedBalance"), QStringLiteral("adjustingBalance")};
    KeyCounter onBills;
    KeyCounter onChecking;
    onBills.observeObject(bills, balanceKeys);
    onChecking.observeObject(checking, balanceKeys);
    const struct
    {
        const char *what;
        std::function<void()> change;
        int balanceNotices; // of each balance key, on the budget and on its account alike
    } cases[] = {
        {"a refresh that finds the same balance", [&] { bills->updateUnfilteredReconciliationCache(); }, 0},
        {"a deposit", [&] { home.record(bills, T::Deposit, "5", May2); }, 1},
        {"a refresh of the account alone", [&] { checking->updateUnfilteredReconciliationCache(); }, 0},
    };
    // The cases run in order on one ledger, so the counters are emptied before each change to keep
    // its notices apart. Only the second case alters the ledger, which is why the final balance is
    // 100 + 5 = 105.
    for (const auto &c : cases) {
        onBills.seen.clear();
        onChecking.seen.clear();
        c.change();
        for (const KeyCounter *counter : {&onBills, &onChecking})
            for (const QString &key : balanceKeys)
                EXPECT_EQ(counter->seen.count(key), c.balanceNotices) << c.what << ": " << key.toStdString();
    }
    EXPECT_EQ(checking->balance(), d("105"));
}

// The filter belongs to the document, not to the budget, and a summary is cached per filter.
// Refreshing the budget's filtered entry also has to bring the account's up to date, while the
// unfiltered total stays at 100 - 30 = 70.
TEST_F(EnvelopeBalance, FilteredEntriesFollowTheDocumentsLedgerFilter)
{
    home.record(bills, T::Deposit, "100", May1, nullptr, ClearedState::Cleared);
    home.record(bills, T::Withdrawal, "30", May2);
    home.document.transactionsPredicate = ManagedPaymentSourceObject::clearedTransactionsPredicate();
    bills->updateFilteredReconciliationCache();
    EXPECT_EQ(bills->filteredCachedBalanceInfo()->balance, d("100"));
    EXPECT_EQ(checking->filteredCachedBalanceInfo()->balance, d("100"));
    EXPECT_EQ(checking->unfilteredCachedBalanceInfo()->balance, d("70"));

    // No refresh follows this change of filter. The new predicate has no entry in the cache yet,
    // so asking for the filtered summary has to build it: only the uncleared withdrawal counts,
    // which gives -30.
    home.document.transactionsPredicate = ManagedPaymentSourceObject::unclearedTransactionsPredicate();
    EXPECT_EQ(bills->filteredCachedBalanceInfo()->balance, d("-30")); // made on first request
    // The key is derived from the predicate, and a null predicate maps to the fixed key of the
    // unfiltered entry.
    const QString key = BalanceCache::hashKeyForPredicate(&home.document.transactionsPredicate);
    EXPECT_TRUE(bills->cachedBalanceInfo().asVariantMap().contains(key));
    EXPECT_EQ(BalanceCache::hashKeyForPredicate(nullptr), BalanceCache::NoFilterKey);
}

TEST_F(EnvelopeBalance, LedgerModeRefusesAPlainBalance)
{
    // Caught by hand because the name and the reason are compared too, which EXPECT_THROW cannot
    // do. FAIL is reached only if setBalance returns normally, and it ends the test there.
    try {
        bills->setBalance(d("5"));
        FAIL() << "setBalance outside a report context";
    } catch (const CorvalenException &e) {
        EXPECT_EQ(e.name(), CorvalenException::Name);
        EXPECT_EQ(e.reason(), "Cannot setBalance outside of a ReportObjectContext.");
    }
    EXPECT_THROW(checking->setBalance(d("5")), CorvalenException);
}

TEST_F(EnvelopeBalance, ReportContextsMoveAPlainValueAndMakeNoProxies)
{
    home.record(bills, T::Deposit, "100", May1);
    std::unique_ptr<ObjectContext> scratch = home.context->cloneForReport();
    // The clone is registered before any balance is set in it, as setBalance throws outside a
    // report context.
    home.scope.registry.registerReportObjectContext(*scratch);
    // The copy carries the same object id as the original, so the id finds it in the clone.
    auto *copy = dynamic_cast<ManagedAccountObject *>(scratch->objectWithId(checking->objectId()));
    ASSERT_NE(copy, nullptr);
    auto *copyBudget = copy->primaryBudget();
    EXPECT_EQ(copy->auditedBalance(), d("100")); // caches are filled from the copy's own ledger
    copy->setBalance(d("12.5"));
    copyBudget->setBalance(d("3"));
    EXPECT_EQ(copy->balance(), d("12.5"));
    EXPECT_EQ(copyBudget->balance(), d("3"));
    EXPECT_EQ(copy->moneyProxy(), nullptr);
    EXPECT_EQ(copyBudget->moneyProxy(), nullptr);
    EXPECT_EQ(checking->balance(), d("100"));
}

// The transfer touches two budgets of the account but is counted once, so the three records give
// 3. Leaving out the planned one gives 2, and allAssociatedTransactions includes it again.
TEST_F(EnvelopeBalance, PaymentSourceTransactionSetsAndPlanRefresh)
{
    home.record(bills, T::Transfer, "10", May1, food);
    home.record(food, T::Deposit, "5", May1);
    home.record(bills, T::Deposit, "1", May2, nullptr, ClearedState::NotCleared, nullptr,
                QStringLiteral("plan"), true);
    EXPECT_EQ(checking->transactions().size(), 3);
    EXPECT_EQ(checking->associatedTransactions()->size(), 2);
    EXPECT_EQ(checking->allAssociatedTransactions()->size(), 3);
    // While the document refreshes, both calls return no value at all, which callers must tell
    // apart from an empty set.
    home.document.refreshing = true;
    EXPECT_EQ(checking->associatedTransactions(), std::nullopt);
    EXPECT_EQ(checking->allAssociatedTransactions(), std::nullopt);
}

// Setting the balance to 80 does not overwrite the 100: the difference of 20 is recorded as a
// withdrawal in the primary budget. The amount stays positive and the type carries the direction.
TEST_F(EnvelopeBalance, EditableBalanceAdjustsThePrimaryBudgetToday)
{
    home.record(bills, T::Deposit, "100", May1);
    checking->setAdjustingBalance(d("80"));
    ASSERT_EQ(bills->transactions().size(), 2);
    auto *adjustment = static_cast<ManagedTransactionObject *>(bills->transactions().last());
    EXPECT_EQ(adjustment->type(), T::Withdrawal);
    EXPECT_EQ(adjustment->amount(), d("20"));
    EXPECT_EQ(adjustment->name(), "Manual Adjustment");
    EXPECT_EQ(adjustment->date(), Household::Today);
    EXPECT_EQ(adjustment->cleared(), ClearedState::NotCleared);
    EXPECT_EQ(checking->balance(), d("80"));

    // The balance is 80 already, so the difference is zero and no further record may appear.
    checking->setAdjustingBalance(d("80"));
    EXPECT_EQ(bills->transactions().size(), 2);
}

// Before the deletion food holds 100 - 30 - 20 - 5 = 45 and bills 300 - 100 + 30 = 230. Afterwards
// the two transfers between them are gone and bills is left with 300 - 20 - 5 = 275. Fun keeps its
// 20, so the account's total is 295 before and after.
TEST_F(EnvelopeBalance, DeletingABudgetMovesItsLedgerToThePrimaryBudget)
{
    ManagedBudgetObject *fun = home.budget(checking, QStringLiteral("Fun"), 2);
    home.record(bills, T::Deposit, "300", May1);
    home.record(bills, T::Transfer, "100", May1, food);
    home.record(food, T::Transfer, "30", May2, bills); // into the primary: goes away
    home.record(food, T::Transfer, "20", May2, fun);   // carried over with its counterpart
    home.record(food, T::Withdrawal, "5", May3);
    EXPECT_EQ(food->balance(), d("45"));
    EXPECT_EQ(bills->balance(), d("230"));

    // Has to run while food still has its ledger, because deleting a budget takes the transactions
    // recorded in it along. If the clean-up refuses, the test stops before anything is deleted.
    ASSERT_TRUE(food->cleanupBeforeDelete());
    home.context->deleteObject(food);
    home.context->processPendingChanges();
    checking->recalculateAuditedBalance();

    EXPECT_EQ(bills->balance(), d("275")); // 230 plus the deleted budget's 45
    EXPECT_EQ(fun->balance(), d("20"));
    EXPECT_EQ(checking->balance(), d("295"));
}

// Recording can involve several changes, so they are put into one group that a single undo takes
// back. Balances have to follow both undo and redo without the test asking for a recalculation.
TEST_F(EnvelopeBalance, UndoingARecordedTransactionRestoresTheBalance)
{
    UndoManager *undo = home.context->undoManager();
    ASSERT_NE(undo, nullptr);
    undo->beginUndoGrouping();
    home.record(bills, T::Deposit, "100", May1);
    undo->endUndoGrouping();
    EXPECT_EQ(bills->balance(), d("100"));
    undo->undo();
    EXPECT_EQ(bills->balance(), d("0"));
    EXPECT_EQ(checking->balance(), d("0"));
    undo->redo();
    EXPECT_EQ(bills->balance(), d("100"));
}

TEST_F(EnvelopeBalance, CategoryRecordAndNames)
{
    // In the QIF category record the account and budget names are joined by a bare slash, in
    // fullName by a slash with spaces around it.
    EXPECT_EQ(food->qifString(), "!Type:Cat\nNChecking/Food\n^\n");
    EXPECT_EQ(food->fullName(), "Checking / Food");
    EXPECT_FALSE(food->isPrimary());
    EXPECT_TRUE(bills->isPrimary());
}

} // namespace

namespace {

// The card starts at 80 charged less 50 paid, so 30 is owed. The payment crosses from the account
// to the debt, while the transfer stays between two budgets of the account, and the clean-up has
// to treat the two differently.
TEST(PaymentSourceCleanUp, SharedTransactionsBecomeOneSidedBeforeTheAccountGoes)
{
    LedgerHousehold home;
    ManagedAccountObject *checking = home.account(QStringLiteral("Checking"), 0);
    ManagedBudgetObject *bills = home.primary(checking);
    ManagedBudgetObject *food = home.budget(checking, QStringLiteral("Food"), 1);
    ManagedDebtObject *card = home.debt(QStringLiteral("Card"), true);
    auto *owed = static_cast<ManagedEnvelopeObject *>(card->envelopeObjects().first());
    home.record(owed, TransactionType::Charge, "80", May1);
    home.record(bills, TransactionType::Deposit, "500", May1);
    ManagedTransactionObject *payment = home.record(bills, TransactionType::Payment, "50", May2, owed);
    ManagedTransactionObject *internal = home.record(bills, TransactionType::Transfer, "20", May2, food);
    ASSERT_EQ(card->balance(), LedgerHousehold::d("30"));

    ASSERT_TRUE(checking->moneyProxy() != nullptr);
    // Deletes through the proxy, which converts shared transactions first. Deleting the account
    // directly in the context would take the payment along, as DeleteRulesTest checks.
    checking->moneyProxy()->deleteProxiedObject();

    // The payment stays with the debt as a one-sided credit; the debt's balance is unchanged.
    EXPECT_FALSE(payment->isDeleted());
    // The line item moves from the destination to the payment's own envelope. The type has to
    // change with it, so that the record still lowers the debt by 50 now that no paying side is
    // left.
    EXPECT_EQ(payment->envelope(), owed);
    EXPECT_EQ(payment->destinationEnvelope(), nullptr);
    EXPECT_EQ(payment->type(), TransactionType::CashbackBonus);
    EXPECT_TRUE(payment->memo().startsWith("Originally a Payment from"));
    EXPECT_EQ(card->balance(), LedgerHousehold::d("30"));
    // A transfer inside the account goes with it.
    EXPECT_TRUE(internal->isDeleted());
}

} // namespace
