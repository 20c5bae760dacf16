/*
 * Checks how line items derive their balance from transactions, how a payment is split over the
 * line items of a debt, and how paying, transferring, adjusting and checking funds behave at their
 * limits. The tests build a Ledger, whose book runs in ledger mode, so a balance changes by
 * posting transactions. post() creates and links an entry, and payment() also calls
 * applyTransaction(), which works out the split. What the user would be told is read back from the
 * book's sheets or from an Error.
 */
#include "DebtBook.h"

#include "foundation/colors/ColorPalette.h"
#include "platform/CurrencyFormatter.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

namespace {

Decimal d(const char *text)
{
    return DebtBook::money(text);
}

QString money(const char *text)
{
    // Uses the shared formatter, so the expected messages do not hard-code a currency format.
    return CurrencyFormatter::shared().format(d(text));
}

const QDate Day{2026, 3, 10};

// A ledger: line items owe what their charges say; payments come from a bank account's budget.
struct Ledger
{
    Ledger()
    {
        account = book.home.account("Checking", 0);
        // The account's first envelope must be a budget; for another kind of envelope the cast
        // would give null.
        budget = dynamic_cast<ManagedBudgetObject *>(account->envelopeObjects().first());
    }

    ManagedTransactionObject *post(ManagedEnvelopeObject *from, TransactionType type, const char *amount,
                                   ManagedEnvelopeObject *to = nullptr)
    {
        // The fixed name also serves as a mark: the adjustment test uses it to tell posted entries
        // from those the line item creates itself.
        auto *t = book.home.insert<ManagedTransactionObject>(DataModel::Transaction, "t");
        t->setType(type);
        t->setAmount(d(amount));
        t->setDate(Day);
        from->addTransactionsObject(t);
        if (to)
            to->addRecipientTransactionsObject(t);
        return t;
    }
    ManagedLineItem *owing(ManagedDebtObject *debt, const QString &name, const char *amount)
    {
        // The amount owed is created as a charge, since in ledger mode the balance follows from
        // the transactions.
        ManagedLineItem *item = book.lineItem(debt, name);
        post(item, TransactionType::Charge, amount);
        return item;
    }
    ManagedTransactionObject *payment(ManagedLineItem *into, const char *amount, const char *escrow = nullptr,
                                      const char *annualFee = nullptr)
    {
        ManagedTransactionObject *t = post(budget, TransactionType::Payment, amount, into);
        // Escrow and fee have to be set before applyTransaction(), because only the rest is split:
        // 320 with 15 escrow and 5 fee leaves 300.
        if (escrow)
            t->setEscrowAmount(d(escrow));
        if (annualFee)
            t->setAnnualFeeAmount(d(annualFee));
        into->applyTransaction(t);
        return t;
    }
    static QList<Decimal> shares(ManagedTransactionObject *payment)
    {
        QList<ManagedTransactionLineItemObject *> parts = payment->transactionLineItems();
        // Sorted by their own order, so the comparison does not depend on how the relationship
        // happens to list the parts.
        std::sort(parts.begin(), parts.end(), [](auto *a, auto *b) { return a->order() < b->order(); });
        QList<Decimal> amounts;
        for (auto *part : parts)
            amounts.append(part->amount());
        return amounts;
    }

    DebtBook book{DebtBook::Ledger};
    ManagedAccountObject *account;
    ManagedBudgetObject *budget;
};

TEST(LineItemLedgerBalance, CountsChargesInterestPaymentsAndCashbackByType)
{
    Ledger ledger;
    ManagedLineItem *item = ledger.owing(ledger.book.debt("Loan"), "Principal", "500");
    ledger.post(item, TransactionType::Interest, "4.50");
    ledger.post(item, TransactionType::CashbackBonus, "0.50");
    ledger.payment(item, "100", "20", "5"); // escrow and fee share pay no principal
    // 500 + 4.50 interest - 0.50 cashback - 75 principal (100 - 20 - 5) = 429.00.
    EXPECT_EQ(item->balance(), d("429.00"));

    // These three entries must leave the balance alone. They get separate dates so that the date
    // details show which of them were taken into account at all.
    ManagedTransactionObject *invalid = ledger.post(item, TransactionType::Invalid, "1000");
    ManagedTransactionObject *zero = ledger.post(item, TransactionType::Charge, "0");
    invalid->setDate(Day.addDays(1));
    zero->setDate(Day.addDays(2));
    ledger.post(item, TransactionType::Withdrawal, "77")
        ->setDate(Day.addDays(3)); // not a line item's type: counts 0
    SharedBalanceSummary summary = item->auditedBalanceForTransactions(item->associatedTransactions());
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->balance, d("429.00"));
    // Credits are what raises the debt, 500 + 4.50; debits are what lowers it, -(75 + 0.50).
    // Together they give the balance of 429.00.
    EXPECT_EQ(summary->credits, d("504.50"));
    EXPECT_EQ(summary->debits, d("-75.50"));
    // The invalid entry and the zero charge leave no date behind, while the withdrawal keeps its
    // day with a delta of 0.
    EXPECT_EQ(summary->dateDetails.keys(), (QList<QDate>{Day, Day.addDays(3)}));
    EXPECT_EQ(summary->dateDeltaDetails.value(Day.addDays(3)), Decimal());
}

TEST(LineItemLedgerBalance, NoneWhileATransactionOfTheFileIsStillWakingUp)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("ledger.cvl3");
    {
        // The inner scope destroys the first ledger before the file is opened again, so what is
        // read below comes from the file.
        Ledger ledger;
        ManagedLineItem *item = ledger.owing(ledger.book.debt("Loan"), "Principal", "500");
        item->setName("Principal");
        Error error;
        ASSERT_TRUE(ledger.book.home.context->saveAs(path, &error))
            << error.localizedDescription().toStdString();
    }
    Error error;
    auto reopened = ObjectContext::openDocument(FinanceModel::model(), path, &error);
    ASSERT_NE(reopened, nullptr);
    ManagedLineItem *item = nullptr;
    for (ManagedObject *object : reopened->fetch(DataModel::LineItem))
        item = dynamic_cast<ManagedLineItem *>(object);
    ASSERT_NE(item, nullptr);
    const QList<ManagedTransactionObject *> ledger = item->associatedTransactions();
    ASSERT_EQ(ledger.size(), 1);
    // First shows that the reloaded transaction does count, so the empty result below can be put
    // down to the loaded flag.
    EXPECT_EQ(item->auditedBalanceForTransactions(ledger)->balance, d("500"));
    ledger.first()->setLoaded(false);
    // The result is an empty summary, not a balance of 0, so a caller has to test it before using
    // it.
    EXPECT_FALSE(item->auditedBalanceForTransactions(ledger));
}

TEST(LineItemSplitPayment, PaysTheLineItemsInOrderAndTheRestGoesToThePrimary)
{
    const struct
    {
        const char *what;
        // A owes 50 and B owes 100 in each case; what C owes decides whether the payment exceeds
        // the whole debt.
        const char *cOwes;
        const char *amount;
        const char *escrow;
        // The shares of A, B and C in that order; an empty list means that the payment stays
        // whole.
        QList<Decimal> shares;
        // Total owed less the principal paid: 350 - 300 = 50 in the first case. With C owing 100
        // it is 250 - 300 = -50, a credit.
        const char *debtAfter;
    } cases[] = {
        {"last line item takes the rest", "200", "300", nullptr, {d("50"), d("100"), d("150")}, "50"},
        {"surplus joins the primary share", "100", "300", nullptr, {d("100"), d("100"), d("100")}, "-50"},
        {"escrow and fee share are not split", "200", "320", "15", {d("50"), d("100"), d("150")}, "50"},
        {"exactly paid off: no split", "200", "50", nullptr, {}, "300"},
    };
    for (const auto &c : cases) {
        Ledger ledger;
        ManagedDebtObject *debt = ledger.book.debt("Loan");
        ManagedLineItem *a = ledger.owing(debt, "A", "50");
        ManagedLineItem *b = ledger.owing(debt, "B", "100");
        ManagedLineItem *cItem = ledger.owing(debt, "C", c.cOwes);
        // The payment is addressed to A, which makes A the primary. The fee goes along with the
        // escrow, so 320 - 15 - 5 leaves the same 300 to split as in the first case.
        ManagedTransactionObject *payment = ledger.payment(a, c.amount, c.escrow, c.escrow ? "5" : nullptr);
        // In the surplus case 50 + 100 + 100 is owed, so 50 of the 300 is left over and raises A's
        // share from 50 to 100. In the last case A's 50 uses up the payment and no parts are made.
        EXPECT_EQ(Ledger::shares(payment), c.shares) << c.what;
        EXPECT_EQ(debt->balance(), d(c.debtAfter)) << c.what;
        // The other line items must really receive their shares, although the payment itself is
        // linked to A.
        if (!c.shares.isEmpty()) {
            EXPECT_EQ(b->balance(), Decimal()) << c.what;
            EXPECT_EQ(cItem->transactionLineItems().size(), 1) << c.what;
        }
    }
}

TEST(LineItemSplitPayment, ReapplyingRebuildsTheSplitAndASingleLineItemIsNeverSplit)
{
    Ledger ledger;
    ManagedDebtObject *debt = ledger.book.debt("Loan");
    ManagedLineItem *a = ledger.owing(debt, "A", "50");
    ManagedLineItem *b = ledger.owing(debt, "B", "100");
    ManagedTransactionObject *payment = ledger.payment(a, "120");
    // A takes the 50 it owes and the remaining 70 goes to B.
    EXPECT_EQ(Ledger::shares(payment), (QList<Decimal>{d("50"), d("70")}));
    payment->setAmount(d("40"));
    // Applying again drops the old parts before splitting anew. 40 fits into A's 50, so A still
    // owes 10 and B is back at its full 100; parts left over from the first run would keep B at
    // 30.
    a->applyTransaction(payment);
    EXPECT_TRUE(payment->transactionLineItems().isEmpty());
    EXPECT_EQ(a->balance(), d("10"));
    EXPECT_EQ(b->balance(), d("100"));

    ManagedLineItem *alone = ledger.owing(ledger.book.debt("Single"), "Only", "30");
    // With no other line item to take the surplus, the whole 50 lands here: 30 - 50 = -20.
    EXPECT_TRUE(Ledger::shares(ledger.payment(alone, "50")).isEmpty());
    EXPECT_EQ(alone->balance(), d("-20"));
}

TEST(LineItemLedgerOperations, PaymentsAreCutToWhatIsOwedAndUndoneAsOne)
{
    Ledger ledger;
    ManagedDebtObject *card = ledger.book.debt("Card");
    ManagedLineItem *purchases = ledger.owing(card, "Purchases", "200");
    ManagedDebtObject *loan = ledger.book.debt("Loan");
    ManagedLineItem *principal = ledger.owing(loan, "Principal", "1000");
    UndoManager *undo = ledger.book.home.context->undoManager();
    // Drops the undo steps of the setup, so the single undo() below has the payment as its target.
    undo->removeAllActions();

    // Paying the card from the loan moves the debt. The card owes 200, so 500 is cut to 200 and
    // the loan grows from 1000 to 1200.
    principal->pay(d("500"), card, Day);
    EXPECT_EQ(card->balance(), Decimal());
    EXPECT_EQ(principal->balance(), d("1200"));
    EXPECT_EQ(
        ledger.book.sheets(),
        QStringList{QStringLiteral("Payment automatically reduced: Could not pay %1 - would pay past $0.\n"
                                   "Automatically reduced payment to %2")
                        .arg(money("500"), money("200"))});
    // One step has to bring back what the card owed, for the debt and for its line item alike.
    undo->undo();
    EXPECT_EQ(card->balance(), d("200"));
    EXPECT_EQ(purchases->balance(), d("200"));

    ledger.post(purchases, TransactionType::CashbackBonus, "250"); // a credit balance: nothing to pay
    // Removes the earlier reduction message, so the count below covers just the second attempt.
    ledger.book.document.sheets.clear();
    principal->pay(d("10"), card, Day);
    const QStringList sheets = ledger.book.sheets();
    // The requested 10 is first cut to 0 and then refused for being 0. That gives two sheets, and
    // the failure names 0 as the attempted amount.
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_TRUE(sheets.contains(
        QStringLiteral("Payment failed: Must pay more than $0.\nAttempted to pay %1.").arg(money("0"))));
    // The undo had returned the loan to 1000, and the refused payment adds nothing to it.
    EXPECT_EQ(principal->balance(), d("1000"));
}

TEST(LineItemLedgerOperations, OnlyAPaymentPastZeroIsReduced)
{
    struct Case
    {
        const char *requested;
        const char *paid;
        bool reduced;
    } cases[] = {{"199.99", "199.99", false}, {"200", "200", false}, {"200.01", "200", true}};
    // The limit itself is allowed: 200 against 200 owed passes unchanged, while one cent more is
    // cut back to 200.
    for (const Case &c : cases) {
        Ledger ledger;
        ManagedDebtObject *card = ledger.book.debt("Card");
        ledger.owing(card, "Purchases", "200");
        ManagedLineItem *principal = ledger.owing(ledger.book.debt("Loan"), "Principal", "1000");
        ledger.book.document.sheets.clear();
        principal->pay(d(c.requested), card, Day);
        // Filters by the text, so a sheet about something else does not count as a reduction.
        const bool reduced =
            !ledger.book.sheets().filter(QStringLiteral("Payment automatically reduced")).isEmpty();
        EXPECT_EQ(reduced, c.reduced) << c.requested;
        // Both ends must move by the amount really paid, not by the amount requested.
        EXPECT_EQ(card->balance(), d("200") - d(c.paid)) << c.requested;
        EXPECT_EQ(principal->balance(), d("1000") + d(c.paid)) << c.requested;
    }
}

TEST(LineItemLedgerOperations, TransfersStopAtTheBudgetMaximum)
{
    Ledger ledger;
    ManagedLineItem *cash = ledger.owing(ledger.book.debt("Card"), "Cash", "0");
    ledger.post(ledger.budget, TransactionType::Deposit, "80");
    // With 80 in the budget, a maximum of 100 leaves room for 20.
    ledger.budget->setMaximum(d("100"));

    // The 50 is cut to that room. Money taken out of a line item is owed, so cash goes from 0 to
    // 20.
    cash->transfer(d("50"), ledger.budget, Day);
    EXPECT_EQ(ledger.budget->balance(), d("100"));
    EXPECT_EQ(cash->balance(), d("20"));
    EXPECT_TRUE(ledger.book.sheets().contains(
        QStringLiteral(
            "Transfer automatically reduced: Could not transfer %1 - would exceed budget maximum of "
            "%2.\nAutomatically reduced transfer to %3")
            .arg(money("50"), money("100"), money("20"))));

    ledger.book.document.sheets.clear();
    // Counted before the second transfer to show that a full budget cancels it outright, without
    // an entry of amount 0.
    const qsizetype before = cash->transactions().size();
    cash->transfer(d("50"), ledger.budget, Day);
    EXPECT_EQ(cash->transactions().size(), before);
    EXPECT_EQ(
        ledger.book.sheets(),
        QStringList{QStringLiteral("Transfer Canceled: Could not transfer %1 - budget is already funded to "
                                   "maximum of %2")
                        .arg(money("50"), money("100"))});
}

TEST(LineItemLedgerOperations, AdjustmentsBecomeChargesOrCashback)
{
    Ledger ledger;
    ManagedLineItem *item = ledger.owing(ledger.book.debt("Loan"), "Principal", "120");
    // Going from 120 down to 100 takes 20 off the debt, which is recorded as cashback.
    item->setAdjustingBalance(d("100"));
    EXPECT_EQ(item->balance(), d("100"));
    // Going back up to 120 adds 20 of debt, which is recorded as a charge. This call takes its
    // date, name and cleared state from the caller.
    item->setBalanceFromProxy(d("120"), Day, "Audit", ClearedState::Cleared);
    EXPECT_EQ(item->balance(), d("120"));

    QList<ManagedTransactionObject *> made;
    // Skips the posted entries by their name. The checks below rely on the rest coming in the
    // order they were made.
    for (ManagedObject *object : item->transactions())
        if (auto *t = dynamic_cast<ManagedTransactionObject *>(object); t->name() != "t")
            made.append(t);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0]->type(), TransactionType::CashbackBonus);
    EXPECT_EQ(made[0]->amount(), d("20"));
    // An adjusting balance brings no details of its own, so the entry gets a fixed name, today's
    // date and the uncleared state.
    EXPECT_EQ(made[0]->name(), "Manual Adjustment");
    EXPECT_EQ(made[0]->date(), Household::Today);
    EXPECT_EQ(made[0]->cleared(), ClearedState::NotCleared);
    EXPECT_EQ(made[1]->type(), TransactionType::Charge);
    EXPECT_EQ(made[1]->amount(), d("20"));
    EXPECT_EQ(made[1]->cleared(), ClearedState::Cleared);
}

TEST(LineItemLedgerOperations, FundsCheckWarnsButNeverRefuses)
{
    Ledger ledger;
    ManagedDebtObject *card = ledger.book.debt("Card");
    ManagedLineItem *item = ledger.owing(card, "Purchases", "900");
    card->setIsRevolving(true);
    card->setCreditLimit(d("1000"));
    Error error;
    // A negative delta adds debt: 900 + 200 = 1100 is past the limit of 1000. The call still
    // returns true, so the error carries a warning and callers cannot detect it from the result
    // alone.
    EXPECT_TRUE(item->canDeltaFunds(d("-200"), &error, nullptr));
    EXPECT_EQ(
        error.localizedDescription(),
        QStringLiteral("Card is over the limit:\nNew debt balance is %1\nLine Item (Purchases) balance is %1")
            .arg(money("1100")));
    // Reset before each check, so an earlier warning cannot pass for a new one.
    error = Error();
    // 900 - 1000 = -100 turns the debt into a credit balance, which is the second kind of warning.
    EXPECT_TRUE(item->canDeltaFunds(d("1000"), &error, nullptr));
    EXPECT_EQ(error.localizedDescription(),
              QStringLiteral("Card is overpaid past $0 and has a credit balance\nNew debt balance is %1")
                  .arg(money("-100")));
    error = Error();
    // 900 - 100 = 800 lies between zero and the limit, so the error stays null.
    EXPECT_TRUE(item->canDeltaFunds(d("100"), &error, nullptr));
    EXPECT_TRUE(error.isNull());
    EXPECT_EQ(item->rowColorAtIndex(0, true), std::nullopt);
    // 900 + 150 = 1050 passes the limit, and the row colour changes from none to the invalid one.
    ledger.post(item, TransactionType::Charge, "150");
    EXPECT_EQ(item->rowColorAtIndex(0, true), ColorPalette::invalidColorAtIndex(0));
}

} // namespace

namespace {

TEST(LineItemObservation, EditingAPeriodRefreshesTheDebtsUpcomingMinimums)
{
    QTemporaryDir folder;
    // Points the settings at a temporary file before the first write, so the test leaves the
    // user's own settings alone.
    UserDefaults::useFile(folder.filePath("settings.ini"));
    UserDefaults::standard().setValue(30, ManagedDebtObject::SnapshotDurationSetting);
    Ledger ledger;
    ManagedDebtObject *debt = ledger.book.debt("Loan");
    ManagedLineItem *item = ledger.owing(debt, "Principal", "500");
    ManagedRateObject *minimum = ledger.book.minimum(item, d("25"));
    // Read once before the edit, so the 40 below proves that a value already worked out is
    // refreshed.
    EXPECT_EQ(debt->amountToEndOfMonth(), d("25"));
    minimum->setMonthlyFee(d("40"));
    EXPECT_EQ(debt->amountToEndOfMonth(), d("40"));
    // Clears the value again, because the settings are shared by the tests of one process.
    UserDefaults::standard().setValue(QVariant(), ManagedDebtObject::SnapshotDurationSetting);
}

} // namespace
