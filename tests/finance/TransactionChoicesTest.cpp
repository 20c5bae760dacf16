#include "LedgerFixture.h"

#include "finance/TransactionTypeArrayTransformer.h"

namespace {

using T = ManagedTransactionObject;

QStringList combinedNames(const QList<ManagedEnvelopeObject *> &envelopes)
{
    QStringList names;
    for (const ManagedEnvelopeObject *e : envelopes)
        names.append(e->combinedName());
    return names;
}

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

    T *deposit = ledger.make("in", locked, T::Deposit, 5);
    EXPECT_EQ(deposit->transactionTypes(), QList<int>{0}) << "a non-liquid account only takes money in";
    deposit->setType(T::Withdrawal);
    EXPECT_EQ(deposit->transactionTypes(), (QList<int>{0, 1, 2, 3}))
        << "unless the transaction already takes it out";
    EXPECT_EQ(ledger.make("out", main, T::Withdrawal, 5)->transactionTypes(), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(ledger.make("charge", card, T::Charge, 5)->transactionTypes(), (QList<int>{4, 10, 11, 3, 2}));
    EXPECT_EQ(ledger.make("interest", loan, T::Interest, 5)->transactionTypes(), (QList<int>{10, 11}));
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
    ManagedAccountObject *old = ledger.home.account("Old", 1, true, true);
    ManagedBudgetObject *main = checking->primaryBudget();
    ManagedBudgetObject *fun = ledger.budget(checking, "Fun");
    ManagedBudgetObject *gone = ledger.budget(checking, "Gone");
    gone->setArchived(true);
    ManagedDebtObject *card = ledger.home.debt("Card", true);
    ledger.home.debt("Paid off", false, true);

    T *transfer = ledger.make("move", main, T::TransferType, 5, fun);
    EXPECT_EQ(combinedNames(transfer->possibleEnvelopes()), sorted(combinedNames({main, fun})));
    const auto destinations = transfer->possibleDestinationEnvelopes();
    ASSERT_TRUE(destinations.has_value());
    EXPECT_EQ(combinedNames(*destinations), combinedNames({fun})) << "never its own envelope";
    Q_UNUSED(old);

    T *charge = ledger.make("coffee", card->envelopes().first(), T::Charge, 4);
    EXPECT_EQ(combinedNames(charge->possibleEnvelopes()), combinedNames({card->envelopes().first()}));
    EXPECT_FALSE(charge->possibleDestinationEnvelopes().has_value());
}

TEST(TransactionChoices, PaymentDestinationsListEachDebtOnceAndTheCurrentOneWins)
{
    Ledger ledger;
    ManagedBudgetObject *main = ledger.home.account("Checking", 0)->primaryBudget();
    ManagedDebtObject *card = ledger.home.debt("Card", true);
    ManagedDebtObject *loan = ledger.home.debt("Loan", false);
    auto *advances = ledger.home.insert<ManagedLineItem>(DataModel::LineItem, "Advances");
    advances->setDebt(card);
    ManagedEnvelopeObject *cardPays = card->paymentEnvelope();
    ASSERT_NE(cardPays, advances);

    T *payment = ledger.make("pay", main, T::Payment, 50, loan->envelopes().first());
    const auto offered = payment->possibleDestinationEnvelopes();
    ASSERT_TRUE(offered.has_value());
    EXPECT_EQ(combinedNames(*offered), sorted(combinedNames({cardPays, loan->paymentEnvelope()})));

    payment->setDestinationEnvelope(advances);
    EXPECT_EQ(combinedNames(*payment->possibleDestinationEnvelopes()),
              sorted(combinedNames({advances, loan->paymentEnvelope()})));

    T *cardPayment = ledger.make("card pays loan", cardPays, T::Payment, 10, loan->envelopes().first());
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
    auto names = [](const QList<ActionObject *> &items) {
        QStringList result;
        for (const ActionObject *item : items)
            result.append(item->entityPlusName());
        return result;
    };
    struct Case
    {
        int type;
        QStringList creators;
    };
    const Case cases[] = {
        {T::Deposit, {"Account: Checking", "Debt: Card", "Debt: Loan", "Income: Salary"}},
        {T::Withdrawal, {"Debt: Card", "Debt: Loan", "Expense: Rent"}},
        {T::Charge, {"Debt: Card", "Debt: Loan", "Expense: Rent"}},
        {T::TransferType, {"Income: Salary", "Transfer: Saving"}},
        {T::Payment, {"Debt: Card", "Debt: Loan"}},
        {T::Interest, {"Debt: Card", "Debt: Loan"}},
        {T::CashbackBonus, {"Debt: Card", "Debt: Loan"}},
        {T::Invalid, {}},
    };
    T *t = ledger.make("any", main, T::Deposit, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        t->setPrimitiveValue(qint64(c.type), "type");
        EXPECT_EQ(names(t->creators()), c.creators);
    }
    Q_UNUSED(card);
    Q_UNUSED(loan);
}

} // namespace
