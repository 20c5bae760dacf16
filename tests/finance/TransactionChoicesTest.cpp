/*
 * Checks which types, envelopes, destinations and creators a transaction offers for choosing. The
 * answers depend on the transaction's present state: the kind of account or debt behind its
 * envelope, its type and its current destination. Each test sets up a household with both fitting
 * and unfitting candidates and compares the offered lists, mostly by name.
 */
#include "LedgerFixture.h"

#include "finance/TransactionTypeArrayTransformer.h"

namespace {

using T = ManagedTransactionObject;

using Type = TransactionType;

QStringList combinedNames(const QList<ManagedEnvelopeObject *> &envelopes)
{
    QStringList names;
    for (const ManagedEnvelopeObject *e : envelopes)
        names.append(e->combinedName());
    return names;
}

// Takes the list by value, so the caller's copy keeps its order. It is used where the offered
// envelopes are expected in name order.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

TEST(TransactionChoices, TypesOfferedByTheKindOfPaymentSource)
{
    Ledger ledger;
    ManagedAccountObject *savings = ledger.home.account("Savings", 0, false);
    ManagedBudgetObject *locked = savings->primaryBudget();
    ManagedBudgetObject *main = ledger.home.account("Checking", 1)->primaryBudget();
    ManagedEnvelopeObject *card = ledger.home.debt("Card", true)->envelopes().first();
    ManagedEnvelopeObject *loan = ledger.home.debt("Loan", false)->envelopes().first();

    T *deposit = ledger.make("in", locked, Type::Deposit, 5);
    EXPECT_EQ(deposit->transactionTypes(), QList<TransactionType>{Type::Deposit})
        << "a non-liquid account only takes money in";
    // The same transaction is asked again after its type changes. Once it takes money out, the
    // full list is offered, so its current type is among the choices even for this account.
    deposit->setType(Type::Withdrawal);
    EXPECT_EQ(deposit->transactionTypes(),
              (QList<TransactionType>{Type::Deposit, Type::Withdrawal, Type::Transfer, Type::Payment}))
        << "unless the transaction already takes it out";
    EXPECT_EQ(ledger.make("out", main, Type::Withdrawal, 5)->transactionTypes(),
              (QList<TransactionType>{Type::Deposit, Type::Withdrawal, Type::Transfer, Type::Payment}));
    // The type list follows the debt: the card allows charges, payments and transfers as well,
    // while the loan is left with interest and cashback.
    EXPECT_EQ(ledger.make("charge", card, Type::Charge, 5)->transactionTypes(),
              (QList<TransactionType>{Type::Charge, Type::Interest, Type::CashbackBonus, Type::Payment,
                                      Type::Transfer}));
    EXPECT_EQ(ledger.make("interest", loan, Type::Interest, 5)->transactionTypes(),
              (QList<TransactionType>{Type::Interest, Type::CashbackBonus}));
    // Only the count is compared: five stored type numbers go in and five entries must come out.
    EXPECT_EQ(TransactionTypeArrayTransformer::shared()
                  .transformedValue(QVariantList{4, 10, 11, 3, 2})
                  .toList()
                  .size(),
              5);
}

TEST(TransactionChoices, EnvelopesOfferedSkipArchivedOnesAndTheirOwners)
{
    Ledger ledger;
    ManagedAccountObject *checking = ledger.home.account("Checking", 0);
    // An archived account, which brings a primary budget of its own. Neither that budget nor the
    // archived one in the active account may be offered.
    ManagedAccountObject *old = ledger.home.account("Old", 1, true, true);
    ManagedBudgetObject *main = checking->primaryBudget();
    ManagedBudgetObject *fun = ledger.budget(checking, "Fun");
    ManagedBudgetObject *gone = ledger.budget(checking, "Gone");
    gone->setArchived(true);
    ManagedDebtObject *card = ledger.home.debt("Card", true);
    ledger.home.debt("Paid off", false, true);

    T *transfer = ledger.make("move", main, Type::Transfer, 5, fun);
    // The card's envelope is missing here although the card is active: a transfer out of a budget
    // offers budgets as its source.
    EXPECT_EQ(combinedNames(transfer->possibleEnvelopes()), sorted(combinedNames({main, fun})));
    const auto destinations = transfer->possibleDestinationEnvelopes();
    ASSERT_TRUE(destinations.has_value());
    EXPECT_EQ(combinedNames(*destinations), combinedNames({fun})) << "never its own envelope";
    Q_UNUSED(old);

    T *charge = ledger.make("coffee", card->envelopes().first(), Type::Charge, 4);
    EXPECT_EQ(combinedNames(charge->possibleEnvelopes()), combinedNames({card->envelopes().first()}));
    // A charge has no destination at all, which is reported as no list and not as an empty one.
    EXPECT_FALSE(charge->possibleDestinationEnvelopes().has_value());
}

TEST(TransactionChoices, PaymentDestinationsListEachDebtOnceAndTheCurrentOneWins)
{
    Ledger ledger;
    ManagedBudgetObject *main = ledger.home.account("Checking", 0)->primaryBudget();
    ManagedDebtObject *card = ledger.home.debt("Card", true);
    ManagedDebtObject *loan = ledger.home.debt("Loan", false);
    auto *advances = ledger.home.insert<ManagedLineItem>(DataModel::LineItem, "Advances");
    // Gives the card a second line item besides its first envelope, so there is a choice of which
    // one stands for the debt.
    advances->setDebt(card);
    ManagedEnvelopeObject *cardPays = card->paymentEnvelope();
    // If Advances were already the card's payment envelope, choosing it below would change nothing
    // and the test would show nothing.
    ASSERT_NE(cardPays, advances);

    T *payment = ledger.make("pay", main, Type::Payment, 50, loan->envelopes().first());
    const auto offered = payment->possibleDestinationEnvelopes();
    ASSERT_TRUE(offered.has_value());
    EXPECT_EQ(combinedNames(*offered), sorted(combinedNames({cardPays, loan->paymentEnvelope()})));

    // The card is still listed only once, but now through Advances, because the payment already
    // points there. The loan's entry is not affected.
    payment->setDestinationEnvelope(advances);
    EXPECT_EQ(combinedNames(*payment->possibleDestinationEnvelopes()),
              sorted(combinedNames({advances, loan->paymentEnvelope()})));

    T *cardPayment = ledger.make("card pays loan", cardPays, Type::Payment, 10, loan->envelopes().first());
    // A payment made from the card must not be able to go back to the card.
    EXPECT_FALSE(cardPayment->possibleDestinationEnvelopes()->contains(cardPays)) << "not its own debt";
}

TEST(TransactionChoices, CreatorsFitTheType)
{
    Ledger ledger;
    ManagedAccountObject *checking = ledger.home.account("Checking", 0);
    ManagedBudgetObject *main = checking->primaryBudget();
    ManagedDebtObject *card = ledger.home.debt("Card", true);
    ManagedDebtObject *loan = ledger.home.debt("Loan", false);
    ledger.home.insert<ManagedIncomeObject>(DataModel::Income, "Salary");
    ledger.home.insert<ManagedExpenseObject>(DataModel::Expense, "Rent");
    ledger.home.insert<ManagedTransferObject>(DataModel::Transfer, "Saving");
    // Names carry the kind of object in front, so the expected lists show which kinds are offered
    // as well as which objects.
    auto names = [](const QList<ActionObject *> &items) {
        QStringList result;
        for (const ActionObject *item : items)
            result.append(item->entityPlusName());
        return result;
    };
    struct Case
    {
        TransactionType type;
        QStringList creators;
    };
    // Both debts fit every valid type except a transfer. The account appears for deposits only,
    // the income for deposits and transfers, and the expense for withdrawals and charges. An
    // invalid type has no creators. The lists are compared in order, here alphabetical by full
    // name.
    const Case cases[] = {
        {Type::Deposit, {"Account: Checking", "Debt: Card", "Debt: Loan", "Income: Salary"}},
        {Type::Withdrawal, {"Debt: Card", "Debt: Loan", "Expense: Rent"}},
        {Type::Charge, {"Debt: Card", "Debt: Loan", "Expense: Rent"}},
        {Type::Transfer, {"Income: Salary", "Transfer: Saving"}},
        {Type::Payment, {"Debt: Card", "Debt: Loan"}},
        {Type::Interest, {"Debt: Card", "Debt: Loan"}},
        {Type::CashbackBonus, {"Debt: Card", "Debt: Loan"}},
        {Type::Invalid, {}},
    };
    T *t = ledger.make("any", main, Type::Deposit, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(TransactionTypes::stored(c.type));
        // Writes the stored type directly, so one transaction can stand in for each case, the
        // invalid type included.
        t->setPrimitiveValue(qint64(c.type), "type");
        EXPECT_EQ(names(t->creators()), c.creators);
    }
    Q_UNUSED(card);
    Q_UNUSED(loan);
}

} // namespace
