/*
 * Runs budgets inside a small in-memory household and checks their names, funding limits,
 * transfers, payments, archiving and capped report runs. Balances are built by recording
 * transactions, and the method under test then either adds a transaction of its own or refuses.
 * Refusals and reductions are read back from the sheets collected by the household's document, so
 * a test that looks at sheets depends on what was raised before it. Table tests build a new
 * household or a new debt for each row, which keeps one row's money out of the next. The last test
 * stands outside the fixture because it saves a document and opens it again.
 */
#include "LedgerHousehold.h"

#include "platform/CurrencyFormatter.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

namespace {

using T = TransactionType;

// Records, transfers and payments all use this one date. Tests that take the last ledger entry as
// the newest therefore rely on transactions of equal date staying in the order they were made.
const QDate May1{2026, 5, 1};

// GoogleTest builds a new fixture for each test, so nothing carries over between them. The members
// initialise in declaration order: the account needs the household, and the primary budget needs
// the account, so they must not be rearranged.
class Budget : public ::testing::Test
{
protected:
    LedgerHousehold home;
    ManagedAccountObject *checking = home.account(QStringLiteral("Checking"), 0);
    // The primary budget comes with the account and carries the name "Debts and Expenses", which
    // several expected texts below spell out.
    ManagedBudgetObject *bills = home.primary(checking);

    static Decimal d(const char *text) { return LedgerHousehold::d(text); }
    // Expected texts go through the program's own formatter, so the comparisons hold whatever
    // currency format it uses.
    static QString money(const char *text) { return CurrencyFormatter::shared().format(d(text)); }

    // Makes a second budget with a ceiling and puts the balance in as a deposit. With "450" and
    // "500" it has room for 50 more; with "500" and "500" it is exactly full.
    ManagedBudgetObject *capped(const char *balance, const char *maximum)
    {
        ManagedBudgetObject *savings = home.budget(checking, QStringLiteral("Savings"), 1);
        savings->setMaximum(d(maximum));
        home.record(savings, T::Deposit, balance, May1);
        return savings;
    }

    // Keeps the order that transactions() gives, since callers read the newest entry with last().
    // The static_cast is unchecked and relies on that list holding transaction objects only.
    QList<ManagedTransactionObject *> ledgerOf(ManagedEnvelopeObject *envelope)
    {
        QList<ManagedTransactionObject *> list;
        for (ManagedObject *o : envelope->transactions())
            list.append(static_cast<ManagedTransactionObject *>(o));
        return list;
    }
};

TEST_F(Budget, CombinedNamesDependOnHowManyBudgetsTheAccountHas)
{
    EXPECT_EQ(bills->combinedName(), "Checking");
    // A second budget changes the name of the first one too. While the account has one budget its
    // name alone is enough; with two, the primary puts the account first and the other puts it in
    // brackets. The name must therefore follow the account's present budgets.
    ManagedBudgetObject *savings = home.budget(checking, QStringLiteral("Savings"), 1);
    EXPECT_EQ(bills->combinedName(), "Checking / Debts and Expenses");
    EXPECT_EQ(savings->combinedName(), "Savings [Checking]");
    EXPECT_EQ(savings->longName(), savings->combinedName());
}

// canDeltaFunds answers three things at once: whether the change may go ahead, a message, and the
// smaller amount that would still fit. Going over the maximum refuses the change, while falling
// below zero or below the account's minimum only warns. With 450 held, a maximum of 500 and 100
// coming in, the answer is no, with 50 as the correction.
TEST_F(Budget, FundsCheckTable)
{
    struct Case
    {
        const char *balance;
        const char *maximum; // "" for none
        const char *minimum;
        const char *change;
        bool allowed;
        // Empty means no smaller amount would help, as when 520 is already above 500. That is a
        // different answer from a correction of zero.
        std::optional<const char *> correction;
        const char *messageStart; // "" for no message
    } cases[] = {
        {"450", "500", "0", "100", false, "50", "Savings would be overfunded:"},
        {"520", "500", "0", "100", false, std::nullopt, "Savings would be overfunded:"},
        // Above its maximum a budget may still pay out: only money coming in overfunds.
        {"520", "500", "0", "-10", true, std::nullopt, ""},
        {"200", "", "0", "-300", true, std::nullopt, "Checking is overdrawn:"},
        {"200", "", "100", "-150", true, std::nullopt, "Checking has dropped below minimum balance of"},
        {"80", "", "100", "-10", true, std::nullopt, ""},
        {"200", "", "-50", "-300", true, std::nullopt, "Checking has dropped below minimum balance of"},
        {"200", "", "0", "-200", true, std::nullopt, ""},
    };
    // The rows also pin the edges. Going from 200 to exactly 0 gives no message, and an account
    // already at 80 under a minimum of 100 is not warned about again when it drops to 70.
    for (const Case &c : cases) {
        LedgerHousehold fresh;
        ManagedAccountObject *account = fresh.account(QStringLiteral("Checking"), 0);
        // The minimum belongs to the account and the maximum to the budget, so one call has to
        // look at both levels. Savings holds all the money here, which makes its balance the
        // account's balance too.
        account->setMinimumBalance(d(c.minimum));
        ManagedBudgetObject *savings = fresh.budget(account, QStringLiteral("Savings"), 1);
        if (*c.maximum)
            savings->setMaximum(d(c.maximum));
        // Recording goes in as given even above the maximum, which is how the 520 rows reach a
        // state that a checked transfer would not produce.
        fresh.record(savings, T::Deposit, c.balance, May1);
        // Declared inside the loop so that a message from an earlier row cannot make isNull() fail
        // for this one.
        Error error;
        std::optional<Decimal> correction;
        const bool allowed = savings->canDeltaFunds(d(c.change), &error, &correction);
        const std::string label = std::string(c.balance) + " " + c.change;
        EXPECT_EQ(allowed, c.allowed) << label;
        EXPECT_EQ(correction, c.correction ? std::optional<Decimal>(d(*c.correction)) : std::nullopt)
            << label;
        // Tested apart from the result, because an allowed change can still carry a warning.
        EXPECT_EQ(error.isNull(), !*c.messageStart) << label;
        if (*c.messageStart)
            EXPECT_TRUE(error.localizedDescription().startsWith(QString::fromLatin1(c.messageStart)))
                << label;
    }
}

TEST_F(Budget, OverdraftMessageNamesTheNewBalances)
{
    home.record(bills, T::Deposit, "200", May1);
    Error error;
    // The correction argument may be left out when the caller has no use for it.
    EXPECT_TRUE(bills->canDeltaFunds(d("-300"), &error));
    // One arg() call fills both %1 marks. The account has no other money, so account and budget
    // both fall to 200 - 300 = -100.
    EXPECT_EQ(
        error.localizedDescription(),
        QStringLiteral(
            "Checking is overdrawn:\nNew account balance is %1\nBudget (Debts and Expenses) balance is %1")
            .arg(money("-100")));
}

// The request is cut to the room left and still carried out: 500 - 450 leaves 50 of the 100 asked
// for. The user is told once, with the requested amount, the maximum and the amount moved.
TEST_F(Budget, TransferIntoACappedBudgetIsReducedToTheRoomLeft)
{
    ManagedBudgetObject *savings = capped("450", "500");
    home.record(bills, T::Deposit, "1000", May1);
    bills->transfer(d("100"), savings, May1);
    // Stops the test here if no sheet was raised, since first() must not be called on an empty
    // list.
    ASSERT_EQ(home.document.sheets.size(), 1);
    EXPECT_EQ(home.document.sheets.first(),
              QStringLiteral(
                  "Transfer automatically reduced: Could not transfer %1 - would exceed budget maximum of "
                  "%2.\nAutomatically reduced transfer to %3")
                  .arg(money("100"), money("500"), money("50")));
    // A single transaction in the source's ledger carries both sides: its destination link raises
    // savings to 500 while bills falls from 1000 to 950.
    ManagedTransactionObject *made = ledgerOf(bills).last();
    EXPECT_EQ(made->type(), T::Transfer);
    EXPECT_EQ(made->amount(), d("50"));
    EXPECT_EQ(made->name(), "Transfer to Savings");
    EXPECT_EQ(made->destinationEnvelope(), savings);
    EXPECT_EQ(savings->balance(), d("500"));
    EXPECT_EQ(bills->balance(), d("950"));
}

// A full budget and a zero amount are refused for different reasons, and each refusal has its own
// wording. Neither may leave a transaction behind, not even one of zero.
TEST_F(Budget, TransfersThatCannotHappenCreateNothing)
{
    ManagedBudgetObject *savings = capped("500", "500");
    const qsizetype before = ledgerOf(bills).size();
    bills->transfer(d("100"), savings, May1);
    bills->transfer(d("0"), savings, May1);
    EXPECT_EQ(ledgerOf(bills).size(), before);
    // Comparing the whole list also proves that each attempt raised exactly one sheet, in call
    // order. The extra parentheses keep the commas inside the braces from being read as further
    // macro arguments.
    EXPECT_EQ(
        home.document.sheets,
        (QStringList{QStringLiteral("Transfer Canceled: Could not transfer %1 - budget is already funded to "
                                    "maximum of %2")
                         .arg(money("100"), money("500")),
                     QStringLiteral("Transfer failed: Must transfer more than $0.\nAttempted to transfer %1.")
                         .arg(money("0"))}));
}

// A payment stops at what is owed: 300 offered against 200 leaves the debt at 0 and takes only 200
// from the budget. The transaction, its name and both balances must then go away in one undo step.
TEST_F(Budget, PaymentIsReducedToTheDebtAndUndoesAsOneAction)
{
    ManagedDebtObject *card = home.debt(QStringLiteral("Card"), true);
    // Charges are recorded on a line item of the debt, not on the debt itself, whose balance then
    // reads 200 through that item.
    auto *cardBalance = static_cast<ManagedLineItem *>(card->envelopeObjects().first());
    home.record(cardBalance, T::Charge, "200", May1);
    home.record(bills, T::Deposit, "1000", May1);
    ASSERT_EQ(card->balance(), d("200"));

    UndoManager *undo = home.context->undoManager();
    // Drops the actions left by the setup, so that the action name and the single undo below
    // concern the payment alone.
    undo->removeAllActions();
    bills->pay(d("300"), card, May1);
    EXPECT_EQ(
        home.document.sheets.first(),
        QStringLiteral("Payment automatically reduced: Could not pay %1 - would pay past $0.\nAutomatically "
                       "reduced payment to %2")
            .arg(money("300"), money("200")));
    ManagedTransactionObject *payment = ledgerOf(bills).last();
    EXPECT_EQ(payment->type(), T::Payment);
    EXPECT_EQ(payment->amount(), d("200"));
    EXPECT_EQ(payment->name(), "Payment to Card");
    // The payment is named after the debt but points at the line item that receives the money.
    EXPECT_EQ(payment->destinationEnvelope(), cardBalance);
    EXPECT_EQ(card->balance(), d("0"));
    EXPECT_EQ(bills->balance(), d("800"));

    EXPECT_EQ(undo->undoActionName(), "Payment");
    undo->undo();
    // Lets the context work through the changes the undo left pending before the ledger and
    // balances are read.
    home.context->processPendingChanges();
    // The entry that remains is the deposit of 1000.
    EXPECT_EQ(ledgerOf(bills).size(), 1);
    EXPECT_EQ(bills->balance(), d("1000"));
    EXPECT_EQ(card->balance(), d("200"));
}

// Tries one cent on each side of the debt and the exact amount. Paying exactly 200 must not count
// as a reduction; 200.01 must be cut to 200.
TEST_F(Budget, OnlyAPaymentPastZeroIsReduced)
{
    struct Case
    {
        const char *requested;
        const char *paid;
        bool reduced;
    } cases[] = {{"199.99", "199.99", false}, {"200", "200", false}, {"200.01", "200", true}};
    // One deposit serves all three rows, which together take 599.99, so the budget never runs
    // short.
    home.record(bills, T::Deposit, "1000", May1);
    for (const Case &c : cases) {
        ManagedDebtObject *card = home.debt(QStringLiteral("Card %1").arg(c.requested), true);
        home.record(static_cast<ManagedLineItem *>(card->envelopeObjects().first()), T::Charge, "200", May1);
        // Earlier rows may have left sheets behind; without clearing them, a reduction from
        // another card could be counted for this one.
        home.document.sheets.clear();
        bills->pay(d(c.requested), card, May1);
        const bool reduced =
            !home.document.sheets.filter(QStringLiteral("Payment automatically reduced")).isEmpty();
        EXPECT_EQ(reduced, c.reduced) << c.requested;
        EXPECT_EQ(ledgerOf(bills).last()->amount(), d(c.paid)) << c.requested;
        EXPECT_EQ(card->balance(), d("200") - d(c.paid)) << c.requested;
    }
}

// The two checks run one after the other. The 50 is first reduced to the debt of 0, and that 0 is
// then refused as too small, so the second sheet names 0 and not the 50 first asked for.
TEST_F(Budget, PayingADebtAtZeroShowsTheReductionThenTheError)
{
    ManagedDebtObject *card = home.debt(QStringLiteral("Card"), true);
    bills->pay(d("50"), card, May1);
    ASSERT_EQ(home.document.sheets.size(), 2);
    EXPECT_TRUE(home.document.sheets[0].startsWith("Payment automatically reduced: "));
    EXPECT_EQ(home.document.sheets[1],
              QStringLiteral("Payment failed: Must pay more than $0.\nAttempted to pay %1.").arg(money("0")));
}

// The caller gives the balance wanted, and the budget records the gap as a transaction. The sign
// of the gap picks the type and the amount stays positive: 80 to 100 is a deposit of 20, 100 to 80
// a withdrawal of 20. With no gap nothing is recorded.
TEST_F(Budget, AdjustingTheBalanceRecordsTheDifference)
{
    struct Case
    {
        const char *from;
        const char *to;
        std::optional<TransactionType> type; // none: nothing recorded
        const char *amount;
    } cases[] = {{"80", "100", T::Deposit, "20"},
                 {"100", "80", T::Withdrawal, "20"},
                 {"100", "100", std::nullopt, ""}};
    for (const Case &c : cases) {
        LedgerHousehold fresh;
        ManagedBudgetObject *primary = fresh.primary(fresh.account(QStringLiteral("Checking"), 0));
        fresh.record(primary, T::Deposit, c.from, May1);
        primary->setBalanceFromProxy(d(c.to), May1, QStringLiteral("Audit"), ClearedState::Cleared);
        const QList<ManagedObject *> ledger = primary->transactions();
        // Only the opening deposit may be present when the balance already matches.
        if (!c.type) {
            EXPECT_EQ(ledger.size(), 1) << c.from << " to " << c.to;
            continue;
        }
        ASSERT_EQ(ledger.size(), 2);
        auto *made = static_cast<ManagedTransactionObject *>(ledger.last());
        EXPECT_EQ(made->type(), *c.type);
        EXPECT_EQ(made->amount(), d(c.amount));
        EXPECT_EQ(made->name(), "Audit");
        EXPECT_EQ(made->cleared(), ClearedState::Cleared);
        EXPECT_EQ(primary->balance(), d(c.to));
    }
}

TEST_F(Budget, DefaultTypeAndTypesAccepted)
{
    EXPECT_EQ(bills->defaultTransactionType(), T::Deposit); // nothing to spend yet
    home.record(bills, T::Deposit, "10", May1);
    EXPECT_EQ(bills->defaultTransactionType(), T::Withdrawal);
    // The 10 is still in the budget, so the return to Deposit comes from the account no longer
    // being liquid, which also rules out withdrawals.
    checking->setLiquid(false);
    EXPECT_EQ(bills->defaultTransactionType(), T::Deposit);
    EXPECT_FALSE(bills->shouldAllowWithdrawal());
    QList<int> accepted;
    // Starts below zero and runs past the last accepted code, so stored values that a budget must
    // turn down are tried along with those it takes.
    for (int type = -1; type <= 12; ++type)
        if (bills->validTransactionType(TransactionTypes::fromStored(type)))
            accepted.append(type);
    EXPECT_EQ(accepted, (QList<int>{0, 1, 2, 3, 9}));
}

// The figure for savings depends on the account's minimum and on what its other budgets hold. With
// bills at -30, savings must hold 100 + 30 = 130 to keep the account at 100.
TEST_F(Budget, MinimumBalanceIsWhatTheOtherBudgetsDoNotCover)
{
    checking->setMinimumBalance(d("100"));
    ManagedBudgetObject *savings = home.budget(checking, QStringLiteral("Savings"), 1);
    home.record(bills, T::Withdrawal, "30", May1);
    EXPECT_EQ(savings->minimumBalance(), d("130")); // the others are 30 short
    home.record(bills, T::Deposit, "60", May1);
    EXPECT_EQ(savings->minimumBalance(), d("0")); // the others hold money
    // Bills now holds 30, after -30 and a deposit of 60. A minimum below zero is not raised to 0:
    // savings may fall to -50 - 30 = -80.
    checking->setMinimumBalance(d("-50"));
    EXPECT_EQ(savings->minimumBalance(), d("-80"));
}

// Takes away one obstacle at a time, so each step shows the next reason. Primary status, a balance
// and income funding each block archiving on their own.
TEST_F(Budget, ArchivingRules)
{
    ManagedBudgetObject *savings = home.budget(checking, QStringLiteral("Savings"), 1);
    QString reason;
    EXPECT_FALSE(bills->canBeArchivedWithReason(&reason));
    EXPECT_EQ(reason, "Cannot archive primary budget");
    home.record(savings, T::Deposit, "10", May1);
    EXPECT_FALSE(savings->canBeArchivedWithReason(&reason));
    EXPECT_EQ(reason, "Cannot archive budgets with balances");
    home.record(savings, T::Withdrawal, "10", May1);
    // The funding amount blocks archiving, not the mere link to a funding source: the same source
    // set to 0 no longer stands in the way.
    auto *funding = home.insert<ManagedFundingSourceObject>(DataModel::FundingSource);
    funding->setEnvelope(savings);
    funding->setAmount(d("25"));
    EXPECT_FALSE(savings->canBeArchivedWithReason(&reason));
    EXPECT_EQ(reason, "Cannot archive funded budgets: please set income funding to $0 first");
    funding->setAmount(d("0"));
    EXPECT_TRUE(savings->canBeArchivedWithReason(&reason));

    // The account is archived as well, because unarchiving a budget is refused while its account
    // is still archived.
    checking->setArchived(true);
    savings->setArchived(true);
    EXPECT_FALSE(savings->canBeUnarchivedWithReason(&reason));
    EXPECT_EQ(reason, "Cannot unarchive Savings: Please unarchive account Checking first.");
}

// Savings got 40 from bills, and archiving sends it back, so bills goes from 60 to 100 and the
// account total stays the same. The transfer of 5 that was only planned is deleted, since its
// destination is no longer in use.
TEST_F(Budget, ArchivingMovesTheMoneyHomeAndDropsPlannedTransfersIn)
{
    ManagedBudgetObject *savings = home.budget(checking, QStringLiteral("Savings"), 1);
    home.record(bills, T::Deposit, "100", May1);
    home.record(bills, T::Transfer, "40", May1, savings);
    ManagedTransactionObject *planned =
        home.record(bills, T::Transfer, "5", May1, savings, ClearedState::NotCleared, nullptr,
                    QStringLiteral("plan"), true);
    savings->setArchived(true);
    EXPECT_TRUE(planned->isDeleted());
    EXPECT_EQ(savings->balance(), d("0"));
    EXPECT_EQ(bills->balance(), d("100"));
    EXPECT_EQ(checking->balance(), d("100"));
}

// Another budget's exact name is refused with a validation error. The comparison minds case, so
// the same words in lower case are accepted.
TEST_F(Budget, NamesAreUniqueWithinTheAccount)
{
    ManagedBudgetObject *savings = home.budget(checking, QStringLiteral("Savings"), 1);
    QVariant wanted(QStringLiteral("Debts and Expenses"));
    Error error;
    EXPECT_FALSE(savings->validateValue(wanted, QStringLiteral("name"), &error));
    EXPECT_EQ(error.code(), Error::ValidationCode);
    EXPECT_EQ(error.localizedDescription(),
              "Budgets must have unique names. You already have one named Debts and Expenses");
    QVariant other(QStringLiteral("debts and expenses"));
    EXPECT_TRUE(savings->validateValue(other, QStringLiteral("name"), &error));
}

// The name is set by key, and that path must still tell the document that its charts may be stale
// and leave one undoable action.
TEST_F(Budget, RenamingMarksTheChartsAndCanBeUndone)
{
    UndoManager *undo = home.context->undoManager();
    undo->removeAllActions();
    bills->setValue(QStringLiteral("Everyday"), QStringLiteral("name"));
    EXPECT_TRUE(home.document.chartsMayNeedRefresh);
    undo->undo();
    EXPECT_EQ(bills->name(), "Debts and Expenses");
}

TEST_F(Budget, CappedRunsStartWithTheRoomUnderTheMaximum)
{
    ManagedBudgetObject *savings = capped("100", "300");
    savings->setCapType(1);
    // Report runs work on a clone, so caps and running amounts do not touch the household's own
    // budget.
    std::unique_ptr<ObjectContext> scratch = home.context->cloneForReport();
    // Registration ties the clone to the report services and comes before the report calls on its
    // objects.
    home.scope.registry.registerReportObjectContext(*scratch);
    // The clone keeps object ids, which is how the same budget is found in it. A missing object or
    // one of another class becomes null and stops the test below.
    auto *copy = dynamic_cast<ManagedBudgetObject *>(scratch->objectWithId(savings->objectId()));
    ASSERT_NE(copy, nullptr);
    copy->initializeForReport(0, {});
    // 300 allowed less 100 held leaves 200 to start the run with.
    EXPECT_EQ(copy->lastAvailableFunds(), d("200"));
    copy->capAmount(d("20"), May1);
    EXPECT_EQ(copy->cappedAmountOnDate(May1), d("20"));
    // Without a cap the run has no limit at all, so both answers are empty rather than zero.
    // Starting again also forgets the 20 noted for the date.
    copy->setCapType(0);
    copy->initializeForReport(0, {});
    EXPECT_EQ(copy->lastAvailableFunds(), std::nullopt);
    EXPECT_EQ(copy->cappedAmountOnDate(May1), std::nullopt);
}

// The primary budget can neither be removed nor given a maximum.
TEST_F(Budget, RemovalAndMaximumAreForOtherBudgetsOnly)
{
    ManagedBudgetObject *savings = home.budget(checking, QStringLiteral("Savings"), 1);
    EXPECT_FALSE(bills->canRemove());
    EXPECT_FALSE(bills->canSetMaximum());
    EXPECT_TRUE(savings->canRemove());
    EXPECT_TRUE(savings->canSetMaximum());
}

} // namespace

namespace {

// Loading repairs a stored state that normal archiving would not leave behind: a budget marked
// archived while it still holds money. One holding 10 must come back active with its 10, and an
// empty one must stay archived.
TEST(BudgetLoading, AnArchivedBudgetHoldingMoneyComesBackUnarchived)
{
    // Declared before the household and the reopened context, so it is destroyed after them and
    // its files outlast both.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Points the settings at the temporary folder before any household exists, so the test works
    // with settings of its own.
    UserDefaults::useFile(folder.filePath("settings.ini"));
    LedgerHousehold home;
    ManagedAccountObject *checking = home.account(QStringLiteral("Checking"), 0);
    ManagedBudgetObject *savings = home.budget(checking, QStringLiteral("Savings"), 1);
    ManagedBudgetObject *empty = home.budget(checking, QStringLiteral("Empty"), 2);
    home.record(savings, TransactionType::Deposit, "10", May1);
    // Writes the stored flag directly. setArchived would first move the 10 to the primary budget,
    // and the state under test would never reach the file.
    savings->setPrimitiveValue(true, QStringLiteral("archived"));
    empty->setPrimitiveValue(true, QStringLiteral("archived"));
    const QString path = folder.filePath(QStringLiteral("budgets.cvl3"));
    Error error;
    ASSERT_TRUE(home.context->saveAs(path, &error));

    std::unique_ptr<ObjectContext> reopened =
        ObjectContext::openDocument(FinanceModel::model(), path, &error);
    ASSERT_NE(reopened, nullptr);
    auto *loaded = dynamic_cast<ManagedBudgetObject *>(reopened->objectWithId(savings->objectId()));
    auto *loadedEmpty = dynamic_cast<ManagedBudgetObject *>(reopened->objectWithId(empty->objectId()));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FALSE(loaded->archived());
    EXPECT_EQ(loaded->balance(), LedgerHousehold::d("10"));
    EXPECT_TRUE(loadedEmpty->archived());
    // The account's total shows that the money was neither lost nor counted twice on the way.
    EXPECT_EQ(loaded->account()->balance(), LedgerHousehold::d("10"));
}

} // namespace
