/*
 * Checks the two steps that lead from a plan report's rows to transactions.
 * PlanSaver::transactionsForRow reads one row of a series against the household's context and
 * answers maps of keys; PlanSaverStoredObjects::createTransaction turns such a map into an object,
 * or answers null and fills in an error. The tests compare the maps of the first step and feed
 * hand-made maps to the second, so neither step is tested through the other.
 */
#include "PlanSavingFixture.h"

#include <functional>

using namespace plan_saving;

// One row gives two maps, interest ahead of payment: the dictionary's 2.5 makes the first, and the
// amount of 40 with its minimum of 15 makes the second.
TEST_F(PlanSaving, RunsOwnDebtRowBecomesInterestAndPayment)
{
    ReportRow debtRow;
    debtRow.date = Due;
    // The payment must carry this date as its eventDate, not the row's own date.
    debtRow.unmappedEventDate = Unmapped;
    debtRow.setEntity(ReportRow::Entity::Debt);
    debtRow.setText(ReportRow::Text::NameLookup, "Card");
    debtRow.setMoney(ReportRow::Money::Amount, Decimal::parse(u"40"));
    debtRow.setMoney(ReportRow::Money::MinimumFee, Decimal::parse(u"15"));
    debtRow.setInterestDictionary({{"Purchases", Decimal::parse(u"2.5")}});
    const ReportRows rows{debtRow};

    PlanSaverStoredObjects objects;
    const QList<QVariantMap> made =
        PlanSaver::transactionsForRow(CompactRowSeries(rows), 0, *household.context, objects);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0].value("type"), TransactionTypes::stored(TransactionType::Interest));
    EXPECT_EQ(made[0].value("amount"), money("2.5"));
    EXPECT_EQ(made[1].value("type"), TransactionTypes::stored(TransactionType::Payment));
    EXPECT_EQ(made[1].value("amount"), money("40"));
    EXPECT_EQ(made[1].value("minimumAmount"), money("15"));
    EXPECT_EQ(made[1].value("eventDate"), Unmapped);
    EXPECT_FALSE(made[1].contains("escrowAmount")) << "a figure the row lacks is left out";
}

namespace {

// Flattens one map to a line such as "3 Payment for Card Debts and Expenses>Card balance": type
// number, name, source envelope, destination. An absent envelope reads back as a null pointer and
// prints "-".
QString describeKeys(const QVariantMap &keys)
{
    auto nameOf = [](const QVariant &v) {
        ManagedObject *o = v.value<ManagedObject *>();
        return o ? o->value("name").toString() : QString("-");
    };
    // The number fills %1 alone; the three-string arg then fills %2 to %4 in one pass, so a
    // percent sign inside a name cannot be taken for a placeholder.
    return QStringLiteral("%1 %2 %3>%4")
        .arg(keys.value("type").toInt())
        .arg(keys.value("name").toString(), nameOf(keys.value("envelope")),
             nameOf(keys.value("destinationEnvelope")));
}

} // namespace

// The line items a debt's payment, interest and charges go to are the debt's own choice. Each case
// builds on the one before.
TEST_F(PlanSaving, DebtsChooseTheLineItemsOfTheirTransactions)
{
    // QVariantMap sorts its keys, so Cash advances comes ahead of Purchases however they are
    // written here, which is also the order of the expected lists.
    const DictionaryRowSeries rows(QList<QVariantMap>{
        row("Debt", "Card",
            {{"amount", money("75")},
             {"interestDictionary",
              QVariantMap{{"Purchases", money("3.10")}, {"Cash advances", money("1.05")}}}}),
        row("Expense", "Fuel", {{"amount", money("60")}}),
    });
    ManagedLineItem *purchases = card->envelopeWithName("Purchases");
    ManagedLineItem *advances = card->envelopeWithName("Cash advances");
    // Stops the test at a missing line item, because the arrange lambdas below use both pointers
    // unchecked.
    ASSERT_TRUE(purchases && advances);
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        QStringList expected;
    };
    const Case cases[] = {
        {"nothing owed: the first line item",
         [] {},
         {"10 Interest accrued Cash advances>-", "10 Interest accrued Purchases>-",
          "3 Payment for Card Debts and Expenses>Card balance", "4 Fuel Card balance>-"}},
        {"cash advances owe: the first that owes",
         [&] {
             // With 50 owed on Cash advances, both the card's payment and the Fuel charge are
             // expected to leave Card balance for it.
             household.transaction("Advance", advances, TransactionType::Charge, {2026, 3, 1})
                 ->setAmount(Decimal::parse(u"50"));
         },
         {"10 Interest accrued Cash advances>-", "10 Interest accrued Purchases>-",
          "3 Payment for Card Debts and Expenses>Cash advances", "4 Fuel Cash advances>-"}},
        {"an archived line item takes no interest",
         [&] { purchases->setArchived(true); },
         {"10 Interest accrued Cash advances>-", "3 Payment for Card Debts and Expenses>Cash advances",
          "4 Fuel Cash advances>-"}},
        {"charges go to the purchase line item",
         [&] { card->setPurchaseEnvelope(card->envelopeWithName("Card balance")); },
         {"10 Interest accrued Cash advances>-", "3 Payment for Card Debts and Expenses>Cash advances",
          "4 Fuel Card balance>-"}},
    };
    for (const Case &c : cases) {
        c.arrange();
        // One instance serves both rows of a case; the next case gets a new one after its arrange
        // step has changed the card.
        PlanSaverStoredObjects objects;
        QStringList made;
        for (qsizetype r = 0; r < rows.rowCount(); ++r)
            for (const QVariantMap &keys :
                 PlanSaver::transactionsForRow(rows, r, *household.context, objects))
                made.append(describeKeys(keys));
        EXPECT_EQ(made, c.expected) << c.what;
    }
}

// Keys creation would drop without a word are refused, and nothing is left behind.
TEST_F(PlanSaving, KeysCreationWouldDropAreRefused)
{
    // The last check of the test shows this map is accepted as it stands, so a refusal comes from
    // the one key a case changes.
    const QVariantMap good{{"future", true},
                           {"type", int(TransactionType::Withdrawal)},
                           {"amount", money("10")},
                           {"envelope", QVariant::fromValue<ManagedObject *>(checking->primaryBudget())}};
    struct Case
    {
        const char *key;
        QVariant value;
        const char *message;
    };
    const Case cases[] = {
        {"checkNumber", 12, "A new transaction takes no value named checkNumber"},
        {"envelope", QVariant::fromValue<ManagedObject *>(checking),
         "The envelope of a transaction must be a budget or a line item"},
        {"destinationEnvelope", QVariant::fromValue<ManagedObject *>(card),
         "The destinationEnvelope of a transaction must be a budget or a line item"},
    };
    PlanSaverStoredObjects objects;
    const qsizetype before = household.context->fetch(DataModel::Transaction).size();
    for (const Case &c : cases) {
        QVariantMap keys = good;
        // Replaces the envelope already in the copy, but adds the other two keys.
        keys.insert(c.key, c.value);
        Error error;
        EXPECT_EQ(objects.createTransaction(keys, *household.context, &error), nullptr) << c.key;
        EXPECT_EQ(error.localizedDescription(), c.message);
    }
    EXPECT_EQ(household.context->fetch(DataModel::Transaction).size(), before);
    // The same objects instance must still accept the unchanged map after three refusals.
    Error error;
    EXPECT_NE(objects.createTransaction(good, *household.context, &error), nullptr);
}
