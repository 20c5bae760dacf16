/*
 * Builds a small household, damages it in one place and compares the two lists that
 * LoadedDocumentCheck::check returns, faults and repairs. Home supplies the undamaged document;
 * the tests take it as it stands, spoil it with a lambda from a table, or give it a cleared mark
 * out of range. A table case processes pending changes after its damage and before the check. The
 * undo history is looked at too, since a repair must leave the user nothing to undo.
 */
#include "Household.h"

#include "finance/LoadedDocumentCheck.h"
#include "finance/TransactionTypes.h"
#include "platform/UndoManager.h"

#include <functional>

// The household's rules as a just-opened document is held to them: what the program itself makes
// passes untouched, values it never stores are faults that name their object, and the one value
// with a single meaning is repaired.
namespace {

// Members initialise in the order written, so both accounts and the debt exist before rent asks
// checking for its primary budget. Moving rent above checking would read an unset pointer. The
// constructor body then adds objects that need no handle in the tests: a rate, an income, negative
// interest and a transfer.
struct Home : Household
{
    ManagedAccountObject *checking = account("Checking", 0);
    ManagedAccountObject *savings = account("Savings", 1);
    ManagedDebtObject *card = debt("Card", true);
    // A debt without envelopes gives null here, since first() must not be called on an empty list.
    // The untouched-document test asserts against that null.
    ManagedLineItem *cardBalance = card->envelopes().isEmpty() ? nullptr : card->sortedEnvelopes().first();
    ManagedTransactionObject *rent =
        transaction("Rent", checking->primaryBudget(), TransactionType::Withdrawal, QDate(2026, 3, 1));

    Home()
    {
        rent->setAmount(Decimal(900));
        auto *rate = insert<ManagedRateObject>(DataModel::Rate);
        rate->setPrimitiveToOne(rate->entity()->relationshipIndex("envelope"), cardBalance);
        auto *pay = insert<ManagedIncomeObject>(DataModel::Income, "Pay");
        pay->setAccount(checking);
        // The plan saver writes negative interest for a line item in credit: that is the program's.
        auto *credit = transaction("Interest accrued", cardBalance, TransactionType::Interest,
                                   QDate(2026, 4, 1), true, nullptr, card);
        credit->setAmount(Decimal(-3));
        auto *move = transaction("To savings", checking->primaryBudget(), TransactionType::Transfer,
                                 QDate(2026, 3, 2), false, savings->primaryBudget());
        move->setAmount(Decimal(50));
        context->processPendingChanges();
    }

    // Writes by key through setPrimitiveValue, not through a typed setter, so a test can plant a
    // number outside the enum, a 64-bit value or an empty QVariant.
    void setStored(ManagedObject *object, const char *key, const QVariant &value)
    {
        object->setPrimitiveValue(value, QString::fromLatin1(key));
    }
};

} // namespace

TEST(LoadedDocumentCheck, WhatTheProgramMakesPassesUntouched)
{
    Home home;
    ASSERT_NE(home.cardBalance, nullptr);
    const LoadedDocumentCheck::Result result = LoadedDocumentCheck::check(*home.context);
    EXPECT_TRUE(result.faults.isEmpty()) << result.faults.join(u'\n').toStdString();
    EXPECT_TRUE(result.repairs.isEmpty());
}

TEST(LoadedDocumentCheck, ValuesTheProgramNeverStoresAreFaultsNamingTheirObject)
{
    struct Case
    {
        const char *label;
        std::function<void(Home &)> spoil;
        // A fragment to be found in the joined faults, so a case still passes when its damage
        // raises further faults.
        const char *says;
    };
    const Case cases[] = {
        {"type 99", [](Home &h) { h.setStored(h.rent, "type", qint64(99)); },
         "Transaction “Rent” has the type 99"},
        {"type -1", [](Home &h) { h.setStored(h.rent, "type", qint64(-1)); }, "the type -1"},
        {"a side code", [](Home &h) { h.setStored(h.rent, "type", qint64(TransactionType::TransferSource)); },
         "the type 5"},
        // Past the range of an int, where a narrowing read would see a transfer (2).
        {"type 2^32 + 2", [](Home &h) { h.setStored(h.rent, "type", (qint64(1) << 32) + 2); },
         "the type 4294967298"},
        {"no type", [](Home &h) { h.setStored(h.rent, "type", QVariant()); }, "“Rent” has no type"},
        {"no envelope", [](Home &h) { h.rent->setEnvelope(nullptr); }, "“Rent” belongs to no budget"},
        {"repeat count -1", [](Home &h) { h.setStored(h.checking, "repeatTimes", qint64(-1)); },
         "Account “Checking” has the repeatTimes -1"},
        {"repeat rule 6", [](Home &h) { h.setStored(h.savings, "repeatRule", qint64(6)); }, "repeatRule 6"},
        {"two primary budgets",
         [](Home &h) {
             // checking already has the primary budget that rent uses, so a second flagged one
             // attached to it makes two.
             auto *second = h.insert<ManagedBudgetObject>(DataModel::Budget, "Second");
             h.setStored(second, "primaryEnvelope", true);
             second->setAccount(h.checking);
         },
         "Account “Checking” has two primary budgets"},
        {"a budget of no account", [](Home &h) { h.insert<ManagedBudgetObject>(DataModel::Budget, "Lost"); },
         "Budget “Lost” belongs to no account"},
        {"a line item of no debt", [](Home &h) { h.insert<ManagedLineItem>(DataModel::LineItem, "Stray"); },
         "LineItem “Stray” has no debt"},
        {"accounts funding each other",
         [](Home &h) {
             // This loop takes two steps, checking to savings and back, so comparing an account
             // with its direct target would miss it. The sunset case below is the one-step loop.
             h.checking->setPrimitiveToOne(h.checking->entity()->relationshipIndex("secondaryFunding"),
                                           h.savings);
             h.savings->setPrimitiveToOne(h.savings->entity()->relationshipIndex("secondaryFunding"),
                                          h.checking);
         },
         "reaches itself through its secondaryFunding"},
        {"a line item that sunsets into itself",
         [](Home &h) {
             h.cardBalance->setPrimitiveToOne(h.cardBalance->entity()->relationshipIndex("sunsetDestination"),
                                              h.cardBalance);
         },
         "reaches itself through its sunsetDestination"},
    };
    for (const Case &c : cases) {
        // A new household per case keeps one case's damage out of the next one's faults.
        Home home;
        c.spoil(home);
        home.context->processPendingChanges();
        // Read after the damage but before the check, so the comparison below shows that the check
        // itself left the mark alone.
        const qint64 cleared = home.rent->value("cleared").toLongLong();
        const LoadedDocumentCheck::Result result = LoadedDocumentCheck::check(*home.context);
        const QString faults = result.faults.join(u'\n');
        EXPECT_TRUE(faults.contains(QString::fromUtf8(c.says))) << c.label << ": " << faults.toStdString();
        EXPECT_TRUE(result.repairs.isEmpty()) << c.label;
        EXPECT_EQ(home.rent->value("cleared").toLongLong(), cleared) << c.label;
    }
}

TEST(LoadedDocumentCheck, AClearedMarkOutsideItsThreeValuesBecomesClearedAndIsReported)
{
    Home home;
    // The check turns -9 into 1 yet still quotes -9 in its repair text, so the old value has to be
    // taken before the new one is written.
    home.setStored(home.rent, "cleared", qint64(-9));
    home.context->undoManager()->removeAllActions(); // as a document just read from its file
    const LoadedDocumentCheck::Result result = LoadedDocumentCheck::check(*home.context);
    EXPECT_TRUE(result.faults.isEmpty()) << result.faults.join(u'\n').toStdString();
    ASSERT_EQ(result.repairs.size(), 1);
    EXPECT_TRUE(result.repairs.first().contains(QStringLiteral("“Rent” had the cleared mark -9")));
    EXPECT_EQ(home.rent->value("cleared").toLongLong(), 1);
    EXPECT_FALSE(home.context->undoManager()->canUndo()) << "the program's repair is no edit to undo";
}
