/*
 * Checks how a transaction presents itself: text colour, row colour, tooltips and signed amount.
 * Each test builds its own Ledger, lays an Outline of accounts over it and sets the inputs the
 * display depends on before reading a result. One such input, ledger.selection.selected, is shared
 * state outside the transaction, so the same transaction can give a different colour or amount
 * once the selection is reassigned.
 */
#include "LedgerFixture.h"

#include "finance/TransactionDisplay.h"
#include "foundation/colors/ColorAdditions.h"
#include "foundation/colors/ColorPalette.h"

namespace {

using T = ManagedTransactionObject;

using Type = TransactionType;

// Two accounts with their primary budgets and one debt with its first envelope, so a transfer or
// payment can have its two sides in different places. Members initialise in declaration order, so
// checking, savings and card must stay declared above main, nest and cardItem, which are read from
// them.
struct Outline
{
    explicit Outline(Ledger &ledger)
        : checking(ledger.home.account("Checking", 0)), savings(ledger.home.account("Savings", 1)),
          main(checking->primaryBudget()), nest(savings->primaryBudget()),
          card(ledger.home.debt("Card", true)), cardItem(card->envelopes().first())
    {
    }
    ManagedAccountObject *checking;
    ManagedAccountObject *savings;
    ManagedBudgetObject *main;
    ManagedBudgetObject *nest;
    ManagedDebtObject *card;
    ManagedEnvelopeObject *cardItem;
};

// Turns a colour into a word so that a failed comparison is readable. An empty optional gives
// "none"; a colour that matches no known one falls through to its "#rrggbb" form, which still
// shows what came back.
QString nameOf(const std::optional<QColor> &color)
{
    if (!color)
        return "none";
    if (*color == ColorAdditions::darkGreenColor())
        return "green";
    if (*color == TransactionDisplay::redColor())
        return "red";
    if (*color == TransactionDisplay::blackColor())
        return "black";
    if (*color == TransactionDisplay::grayColor())
        return "gray";
    if (*color == TransactionDisplay::orangeColor())
        return "orange";
    return color->name();
}

TEST(TransactionDisplay, TextColourByTypeAndSelection)
{
    Ledger ledger;
    Outline o(ledger);
    T *deposit = ledger.make("pay", o.main, Type::Deposit, 10);
    T *withdrawal = ledger.make("shop", o.main, Type::Withdrawal, 10);
    T *nothing = ledger.make("zero", o.main, Type::Withdrawal, 0);
    T *transfer = ledger.make("save", o.main, Type::Transfer, 10, o.nest);
    T *payment = ledger.make("pay card", o.main, Type::Payment, 10, o.cardItem);
    T *planned =
        ledger.make("plan", o.main, Type::Payment, 10, o.cardItem, true, Household::Today.addDays(5));
    T *split = ledger.make("split", o.main, Type::Payment, 10, o.cardItem);
    // One line item is enough to make the payment a split, even though it points to the same
    // envelope as the payment itself.
    auto *part = ledger.home.insert<ManagedTransactionLineItemObject>(DataModel::TransactionLineItem);
    part->setDestinationEnvelope(o.cardItem);
    split->addTransactionLineItemsObject(part);
    // The newly-applied flag colours a row, as the next test shows, so it is cleared here to leave
    // type, amount and selection as the inputs that decide the text colour.
    for (T *t : {deposit, withdrawal, nothing, transfer, payment, planned, split})
        t->setNewlyApplied(false);
    struct Case
    {
        const char *what;
        QList<ManagedCorvalenObject *> selection;
        T *transaction;
        const char *colour;
    };
    // For two-sided types the colour depends on which side is selected, and a selected account
    // stands for its budgets. The transfer runs from main in checking to nest in savings:
    // selecting checking gives red, savings gives green, and both sides or neither give black. A
    // split is orange even where a plain payment would be red.
    const Case cases[] = {
        {"deposit", {}, deposit, "green"},
        {"withdrawal", {}, withdrawal, "red"},
        {"zero amount", {}, nothing, "gray"},
        {"transfer, nothing selected", {}, transfer, "black"},
        {"transfer from the selection", {o.main}, transfer, "red"},
        {"transfer from the selected account", {o.checking}, transfer, "red"},
        {"transfer into the selection", {o.savings}, transfer, "green"},
        {"transfer, both envelopes", {o.main, o.nest}, transfer, "black"},
        {"payment from the selection", {o.checking}, payment, "red"},
        {"payment into the selection", {o.card}, payment, "green"},
        {"payment, both sides", {o.main, o.card}, payment, "black"},
        {"planned payment", {o.checking}, planned, "red"},
        {"split payment", {o.checking}, split, "orange"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ledger.selection.selected = c.selection;
        EXPECT_EQ(nameOf(c.transaction->eventColor()), QString(c.colour));
    }
}

// Row colour comes from funds (1 is valid, -1 is invalid), from being overdue, or from being newly
// applied. A planned event with none of these, such as plain, has neither row colour nor tooltip.
TEST(TransactionDisplay, PlannedRowsAreColouredAndTheirTextIsNot)
{
    Ledger ledger;
    Outline o(ledger);
    const QDate today = Household::Today;
    T *ready = ledger.make("ready", o.main, Type::Withdrawal, 10, nullptr, true, today.addDays(3));
    ready->setHasFundsToApply(1);
    T *short_ = ledger.make("short", o.main, Type::Withdrawal, 10, nullptr, true, today.addDays(3));
    short_->setHasFundsToApply(-1);
    T *overdue = ledger.make("overdue", o.main, Type::Withdrawal, 10, nullptr, true, today.addDays(-1));
    T *dueToday = ledger.make("today", o.main, Type::Withdrawal, 10, nullptr, true, today);
    T *applied = ledger.make("applied", o.main, Type::Withdrawal, 10);
    applied->setNewlyApplied(true);
    T *plain = ledger.make("plain", o.main, Type::Withdrawal, 10, nullptr, true, today.addDays(3));

    // The row index is handed on to the palette, so rows 0 and 1 are checked separately against
    // the palette entry for the same index.
    EXPECT_EQ(ready->rowColorAtIndex(0, false), ColorPalette::validColorAtIndex(0));
    EXPECT_EQ(ready->rowColorAtIndex(1, false), ColorPalette::validColorAtIndex(1));
    EXPECT_EQ(short_->rowColorAtIndex(0, false), ColorPalette::invalidColorAtIndex(0));
    EXPECT_EQ(overdue->rowColorAtIndex(0, false), ColorPalette::warningColorAtIndex(0));
    EXPECT_FALSE(dueToday->rowColorAtIndex(0, false).has_value()) << "the row warns from the day before";
    EXPECT_EQ(applied->rowColorAtIndex(1, false), ColorPalette::appliedColorAtIndex(1));
    EXPECT_FALSE(plain->rowColorAtIndex(0, false).has_value());
    // A planned row with funds is marked by its row colour alone; the text colour stays empty
    // rather than red for a withdrawal.
    EXPECT_FALSE(ready->eventColor().has_value());

    EXPECT_EQ(short_->tooltip(), "You will not have sufficient funds to apply this event");
    // The tooltip counts today as past due while the row colour does not, so dueToday has a
    // tooltip but an uncoloured row.
    EXPECT_EQ(dueToday->tooltip(), "This event is past due");
    EXPECT_EQ(ready->tooltip(), "You have sufficient funds to apply this event right now");
    EXPECT_EQ(applied->tooltip(), "This event has been newly applied");
    EXPECT_EQ(plain->tooltip(), "");
}

// The amount of 10 is signed by the selected sides and summed: the source side gives -10, the
// destination side gives 10, and with both accounts selected the result is -10 + 10 = 0.
TEST(TransactionDisplay, DirectedAmountFollowsTheSelectedEnvelopes)
{
    Ledger ledger;
    Outline o(ledger);
    T *transfer = ledger.make("save", o.main, Type::Transfer, 10, o.nest);
    ledger.selection.selected = {o.checking};
    EXPECT_EQ(transfer->directedAmount(), Decimal(-10));
    ledger.selection.selected = {o.nest};
    EXPECT_EQ(transfer->directedAmount(), Decimal(10));
    ledger.selection.selected = {o.checking, o.savings};
    EXPECT_EQ(transfer->directedAmount(), Decimal(0));
    // The second argument changes the answer for the same object and selection: checking, which
    // holds the source side, is found with false and not with true.
    EXPECT_TRUE(transfer->selectedObjectsContains(o.checking, false));
    EXPECT_FALSE(transfer->selectedObjectsContains(o.checking, true));
}

TEST(TransactionDisplay, ApplyButtonToolTipNamesTheCreator)
{
    Ledger ledger;
    Outline o(ledger);
    T *planned = ledger.make("plan", o.main, Type::Payment, 10, o.cardItem, true);
    planned->setCreator(o.card);
    // The refusal names the creator by kind and name, here "Debt: Card", so the creator has to be
    // set before the text is read.
    EXPECT_EQ(
        planned->paymentPlanApplyButtonToolTip(),
        "Cannot apply this transaction - you have earlier transactions associated with Debt: Card to apply "
        "first");
    // Only this flag changes between the two checks, so it alone switches the text from the
    // refusal to the offer.
    planned->setCanApplyTransaction(true);
    EXPECT_EQ(planned->paymentPlanApplyButtonToolTip(),
              "Mark transaction from payment plan as having occurred");
}

} // namespace
