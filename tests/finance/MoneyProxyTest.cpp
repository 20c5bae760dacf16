/*
 * Exercises the proxies that stand for budgets, accounts and debts as rows: their balances by key,
 * their change announcements, their children and the edits they pass on. The fixture makes one
 * account with its primary budget, and the tests record transactions there and read the result
 * through the row or the object behind it. KeyCounter collects the keys a proxy announces, so a
 * test can tell an announcement from silence. The document's refreshing flag and metadata are
 * shared state that changes how the proxies answer.
 */
#include "LedgerHousehold.h"

#include "platform/AbstractMethodException.h"

namespace {

using T = TransactionType;

const QDate May1{2026, 5, 1};

// The members depend on each other in order: the household first, then the account made in it,
// then that account's primary budget. Reordering them would use a household that is not yet built.
class MoneyProxyTest : public ::testing::Test
{
protected:
    LedgerHousehold home;
    ManagedAccountObject *checking = home.account(QStringLiteral("Checking"), 0);
    ManagedBudgetObject *bills = home.primary(checking);

    static Decimal d(const char *text) { return LedgerHousehold::d(text); }

    // The name is added by hand because it belongs to neither list of balance keys, yet a rename
    // has to be announced as well.
    static QStringList watched()
    {
        QStringList keys{QStringLiteral("name")};
        keys += MoneyProxy::filteredBalanceKeys();
        keys += MoneyProxy::unfilteredBalanceKeys();
        return keys;
    }
};

TEST_F(MoneyProxyTest, ProxiesAreMadeOnceAndAnswerTheSummaryKeys)
{
    home.record(bills, T::Deposit, "100", May1, nullptr, ClearedState::Cleared);
    // Recorded without a cleared state, this counts as uncleared. That gives 100 - 30 = 70 in
    // total, 100 cleared and -30 uncleared; debits keep their minus sign in the sums.
    home.record(bills, T::Withdrawal, "30", May1);
    EnvelopeProxy *proxy = bills->moneyProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(bills->moneyProxy(), proxy);
    EXPECT_EQ(proxy->proxiedObject(), bills);
    const struct
    {
        const char *key;
        const char *value;
    } cases[] = {
        {"unfilteredBalance", "70"},           {"clearedUnfilteredBalance", "100"},
        {"unclearedUnfilteredBalance", "-30"}, {"unfilteredCredits", "100"},
        {"unclearedUnfilteredDebits", "-30"},  {"filteredBalance", "70"}, // the fake's filter takes all
        {"clearedFilteredCredits", "100"}};
    for (const auto &c : cases)
        EXPECT_EQ(proxy->value(QString::fromLatin1(c.key)).value<Decimal>(), d(c.value)) << c.key;
    EXPECT_EQ(checking->moneyProxy()->value("unfilteredBalance").value<Decimal>(), d("70"));
    // An unknown key gives an invalid QVariant, which a caller can tell from a balance of 0.
    EXPECT_FALSE(proxy->value("nonsense").isValid());
}

TEST_F(MoneyProxyTest, AChangeOfTheObjectReannouncesEveryBalanceKey)
{
    EnvelopeProxy *proxy = bills->moneyProxy();
    KeyCounter counter;
    counter.observeObject(proxy, watched());
    // Only the name changes here, yet the balance keys must be announced too. The name is expected
    // exactly once, while a balance key may be repeated.
    bills->setValue(QStringLiteral("Everyday"), QStringLiteral("name"));
    EXPECT_EQ(counter.seen.count("name"), 1);
    for (const QString &key : MoneyProxy::filteredBalanceKeys() + MoneyProxy::unfilteredBalanceKeys())
        EXPECT_GE(counter.seen.count(key), 1) << key.toStdString();

    // Emptied so that the counts below come from the new deposit and not from the rename.
    counter.seen.clear();
    home.record(bills, T::Deposit, "5", May1);
    EXPECT_GE(counter.seen.count("unfilteredBalance"), 1);
    EXPECT_GE(counter.seen.count("filteredBalance"), 1);
}

TEST_F(MoneyProxyTest, SilentWhileThePlanIsRefreshed)
{
    EnvelopeProxy *proxy = bills->moneyProxy();
    PaymentSourceProxy *accountProxy = checking->moneyProxy();
    KeyCounter counter;
    counter.observeObject(proxy, watched());
    counter.observeObject(accountProxy, watched());
    // From here both rows must stay silent, for a new transaction as well as for a rename,
    // although the data does change underneath.
    home.document.refreshing = true;
    home.record(bills, T::Deposit, "5", May1);
    bills->setValue(QStringLiteral("Everyday"), QStringLiteral("name"));
    EXPECT_TRUE(counter.seen.isEmpty()) << counter.seen.join(' ').toStdString();
    home.document.refreshing = false;
    // A further deposit is needed because the test claims just that later changes are announced,
    // not that the silenced ones are caught up on.
    home.record(bills, T::Deposit, "5", May1);
    EXPECT_FALSE(counter.seen.isEmpty());
}

TEST_F(MoneyProxyTest, ChildrenOfAnAccount)
{
    PaymentSourceProxy *proxy = checking->moneyProxy();
    // nullopt means the row has no children to open, which is different from an empty list.
    // Forcing children makes the same single budget appear below its account.
    EXPECT_EQ(proxy->envelopesByProxy(), std::nullopt); // a single budget shows as a leaf
    proxy->setForceChildren(true);
    EXPECT_EQ(proxy->envelopesByProxy(), (QList<MoneyProxy *>{bills->moneyProxy()}));
    proxy->setForceChildren(false);

    ManagedBudgetObject *savings = home.budget(checking, QStringLiteral("Savings"), 1);
    ManagedBudgetObject *attic = home.budget(checking, QStringLiteral("Attic"), 2);
    attic->setArchived(true);
    // Three budgets exist now, but the archived one is left out, so two are listed. With the
    // metadata entry set to 1, the same call lists three.
    std::optional<QList<MoneyProxy *>> children = proxy->envelopesByProxy();
    ASSERT_TRUE(children.has_value());
    EXPECT_EQ(children->size(), 2);
    EXPECT_FALSE(children->contains(attic->moneyProxy()));
    home.document.metadata.insert(PaymentSourceProxy::ArchivedItemsFilterKey, 1);
    children = proxy->envelopesByProxy();
    EXPECT_EQ(children->size(), 3);
    EXPECT_TRUE(children->contains(savings->moneyProxy()));
}

TEST_F(MoneyProxyTest, KindsAndForwardedQuestions)
{
    EnvelopeProxy *budgetRow = bills->moneyProxy();
    PaymentSourceProxy *accountRow = checking->moneyProxy();
    ManagedDebtObject *card = home.debt(QStringLiteral("Card"), true);
    PaymentSourceProxy *debtRow = card->moneyProxy();

    EXPECT_TRUE(budgetRow->isType("envelope"));
    EXPECT_FALSE(budgetRow->isType("paymentSource"));
    EXPECT_TRUE(accountRow->isType("paymentSource"));
    EXPECT_FALSE(accountRow->isType("envelope"));
    EXPECT_EQ(budgetRow->paymentSource(), checking);
    EXPECT_EQ(accountRow->paymentSource(), checking);
    EXPECT_EQ(budgetRow->classRank(), 0);
    EXPECT_EQ(debtRow->classRank(), 4);
    EXPECT_TRUE(budgetRow->ofBankAccount());
    EXPECT_FALSE(debtRow->ofBankAccount());
    EXPECT_TRUE(accountRow->canAdd());
    EXPECT_FALSE(debtRow->canAdd());
    EXPECT_TRUE(budgetRow->canEditFunds());
    EXPECT_FALSE(budgetRow->canRemove()); // the primary budget stays
    EXPECT_FALSE(budgetRow->canSetMaximum());
    EXPECT_EQ(budgetRow->capType(), std::nullopt);
    // A budget row has no envelopes beneath it, so the question itself is an error here, while the
    // account row answers with its list.
    EXPECT_THROW(budgetRow->envelopes(), AbstractMethodException);
    EXPECT_EQ(accountRow->envelopes(), (QList<ManagedEnvelopeObject *>{bills}));

    // The date is set on the budget row but lands on the account, which is where it is read back.
    budgetRow->setReconciliationDate(May1);
    EXPECT_EQ(checking->reconciliationDate(), May1);
    accountRow->setName(QString()); // a missing name is ignored
    EXPECT_EQ(checking->name(), "Checking");
}

TEST_F(MoneyProxyTest, SettingABalanceThroughTheRowAdjustsOnlyWhenItDiffers)
{
    home.record(bills, T::Deposit, "100", May1);
    // The balance is 100 already, so no transaction is added and the count stays at 1. Asking for
    // 120 leaves a difference of 20 and adds one adjustment.
    bills->moneyProxy()->setAdjustingBalance(d("100"));
    EXPECT_EQ(bills->transactions().size(), 1);
    bills->moneyProxy()->setAdjustingBalance(d("120"));
    ASSERT_EQ(bills->transactions().size(), 2);
    EXPECT_EQ(static_cast<ManagedTransactionObject *>(bills->transactions().last())->name(),
              "Manual Adjustment");
    checking->moneyProxy()->setAdjustingBalance(std::nullopt); // missing counts as 0
    EXPECT_EQ(checking->balance(), d("0"));
    QVariant missing;
    // The variant is passed by reference and comes back holding 0, and no error object is needed
    // for that.
    EXPECT_TRUE(MoneyProxy::validateAdjustingBalance(missing, nullptr));
    EXPECT_EQ(missing.value<Decimal>(), d("0"));
}

TEST_F(MoneyProxyTest, DeletingThroughTheRowIsOneUndoStep)
{
    ManagedBudgetObject *savings = home.budget(checking, QStringLiteral("Savings"), 1);
    home.record(savings, T::Deposit, "40", May1);
    UndoManager *undo = home.context->undoManager();
    // Drops the steps left by the setup, so that the undo below can concern the deletion alone.
    undo->removeAllActions();
    savings->moneyProxy()->deleteProxiedObject();
    home.context->processPendingChanges();
    EXPECT_TRUE(savings->isDeleted());
    // The 40 from the deleted budget has moved to the primary budget, which is why the account's
    // total is unchanged.
    EXPECT_EQ(bills->balance(), d("40"));
    EXPECT_EQ(checking->balance(), d("40"));

    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    home.context->processPendingChanges();
    EXPECT_FALSE(savings->isDeleted());
    EXPECT_EQ(savings->balance(), d("40"));
    EXPECT_EQ(bills->balance(), d("0"));
    // One undo brought back the budget and returned its 40, and nothing is left to undo. Moving
    // the money and deleting the budget must therefore share one step.
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(MoneyProxyTest, AddingThroughTheAccountRowFilesInThePrimaryBudget)
{
    auto *t = home.insert<ManagedTransactionObject>(DataModel::Transaction, QStringLiteral("gift"));
    t->setType(T::Deposit);
    t->setAmount(d("15"));
    t->setDate(May1);
    // The transaction has no envelope until now. An account holds money through its budgets, so
    // the row files it in the primary one; removing it clears the envelope and takes the 15 out of
    // the balance again.
    checking->moneyProxy()->addAssociatedTransactionsObject(t);
    EXPECT_EQ(t->envelope(), bills);
    EXPECT_EQ(checking->balance(), d("15"));
    checking->moneyProxy()->removeAssociatedTransactionsObject(t);
    EXPECT_EQ(t->envelope(), nullptr);
    EXPECT_EQ(checking->balance(), d("0"));
}

} // namespace
