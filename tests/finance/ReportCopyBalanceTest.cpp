/*
 * Checks when a report copy may reuse the document's balance summaries and when it has to count
 * for itself. The fixture records three transactions across two budgets of one account, and each
 * test clones the context, finds the counterparts of the originals by object id and compares
 * cached summaries with fresh counts. Changes made before cloning test whether a stale summary is
 * passed over; changes made after it test that the two contexts stay apart.
 */
#include "LedgerHousehold.h"

// A report copy of the document starts with the balance summaries the document already holds,
// instead of counting every ledger again, and counts for itself once something changes there.
namespace {

using T = TransactionType;

const QDate Jan5{2026, 1, 5};
const QDate Jan9{2026, 1, 9};

// An object and its copy share one object id, which is how a test gets from the document to the
// clone. The result is null when the copy has no such object or it is of another class.
template <class Object> Object *copyOf(ObjectContext &copy, Object *original)
{
    return dynamic_cast<Object *>(copy.objectWithId(original->objectId()));
}

// Counts from the envelope's present transactions, which gives the tests a figure to hold against
// the cached summary.
SharedBalanceSummary countedNow(ManagedEnvelopeObject *envelope)
{
    return envelope->auditedBalanceForTransactions(envelope->associatedTransactions());
}

class ReportCopyBalance : public ::testing::Test
{
protected:
    // Leaves bills at 900 - 120.40 = 779.60 and food at 120.40 - 33.33 = 87.07, so the account
    // holds 866.67. The changes are processed at the end so that each test starts from settled
    // summaries.
    ReportCopyBalance()
    {
        home.record(bills, T::Deposit, "900", Jan5, nullptr, ClearedState::Cleared);
        moved = home.record(bills, T::Transfer, "120.40", Jan9, food);
        home.record(food, T::Withdrawal, "33.33", Jan9);
        home.context->processPendingChanges();
    }

    std::unique_ptr<ObjectContext> reportCopy()
    {
        auto copy = home.context->cloneForReport();
        home.scope.registry.registerReportObjectContext(*copy);
        return copy;
    }

    // Has to stay the first member: the accounts and budgets below are created from it, and
    // members are initialized in the order they are declared.
    LedgerHousehold home;
    ManagedAccountObject *checking = home.account(QStringLiteral("Checking"), 0);
    ManagedBudgetObject *bills = home.primary(checking);
    ManagedBudgetObject *food = home.budget(checking, QStringLiteral("Food"), 1);
    ManagedTransactionObject *moved = nullptr;
};

TEST_F(ReportCopyBalance, CopyTakesTheSummariesTheDocumentHolds)
{
    auto copy = reportCopy();
    for (ManagedEnvelopeObject *envelope :
         {static_cast<ManagedEnvelopeObject *>(bills), static_cast<ManagedEnvelopeObject *>(food)}) {
        ManagedEnvelopeObject *copied = copyOf(*copy, envelope);
        ASSERT_NE(copied, nullptr);
        // The very summary, not a recount of it.
        EXPECT_EQ(copied->unfilteredCachedBalanceInfo(), envelope->unfilteredCachedBalanceInfo());
        EXPECT_EQ(copied->auditedBalance(), envelope->auditedBalance());
    }
    ManagedAccountObject *account = copyOf(*copy, checking);
    EXPECT_EQ(account->unfilteredCachedBalanceInfo(), checking->unfilteredCachedBalanceInfo());
    EXPECT_EQ(account->auditedBalance()->toString(), QStringLiteral("866.67"));
}

TEST_F(ReportCopyBalance, EditsInTheCopyAreCountedThereAndNowhereElse)
{
    auto copy = reportCopy();
    ManagedBudgetObject *copiedFood = copyOf(*copy, food);
    ManagedTransactionObject *copiedMove = copyOf(*copy, moved);
    // Lowering the transfer from 120.40 to 20 touches both budgets: bills becomes 900 - 20 = 880,
    // and food becomes 20 - 33.33 + 5 = -8.33 with the extra deposit.
    copiedMove->setAmount(Decimal(20));
    auto *extra = dynamic_cast<ManagedTransactionObject *>(copy->insertNewObject(DataModel::Transaction));
    extra->setType(T::Deposit);
    extra->setAmount(Decimal(5));
    extra->setDate(Jan9.addDays(1));
    copiedFood->addTransactionsObject(extra);
    copiedFood->recalculateAuditedBalance();

    const SharedBalanceSummary counted = countedNow(copiedFood);
    EXPECT_EQ(copiedFood->auditedBalance()->toString(), QStringLiteral("-8.33"));
    EXPECT_EQ(copiedFood->unfilteredCachedBalanceInfo()->dateDetails, counted->dateDetails);
    EXPECT_EQ(copyOf(*copy, bills)->auditedBalance()->toString(), QStringLiteral("880"));
    // The document's figures stay as they were.
    EXPECT_EQ(food->auditedBalance()->toString(), QStringLiteral("87.07"));
    EXPECT_EQ(bills->auditedBalance()->toString(), QStringLiteral("779.6"));
}

TEST_F(ReportCopyBalance, SummaryBehindAChangeIsCountedAgain)
{
    // A new date is not counted by the document until its next refresh; the copy counts it.
    moved->setDate(Jan5);
    auto copy = reportCopy();
    ManagedBudgetObject *copiedFood = copyOf(*copy, food);
    EXPECT_NE(copiedFood->unfilteredCachedBalanceInfo(), food->unfilteredCachedBalanceInfo());
    EXPECT_EQ(copiedFood->unfilteredCachedBalanceInfo()->dateDetails, countedNow(copiedFood)->dateDetails);
    EXPECT_TRUE(copiedFood->unfilteredCachedBalanceInfo()->dateDetails.contains(Jan5));
}

TEST_F(ReportCopyBalance, FrozenEnvelopeIsCountedAgain)
{
    // While recalculation is off, the deposit of 1 is recorded but food's own summary is held
    // back. The copy is made in that state and must still arrive at 87.07 + 1 = 88.07, and at
    // 867.67 for the account.
    food->setCanRecalculateBalance(false);
    home.record(food, T::Deposit, "1", Jan9);
    auto copy = reportCopy();
    food->setCanRecalculateBalance(true);
    EXPECT_EQ(copyOf(*copy, food)->auditedBalance()->toString(), QStringLiteral("88.07"));
    EXPECT_EQ(copyOf(*copy, checking)->auditedBalance()->toString(), QStringLiteral("867.67"));
}

} // namespace
