/*
 * Checks how attributes and relationships are copied from an object in one context to its
 * counterpart in another. SetUp() fills the source, saves it and opens the same file as the
 * receiver, so both sides hold the same objects under the same ids. A test then edits the source
 * without saving, looks up the receiver's object with counterpart() and copies onto it. The save
 * sets the baseline, because by default only what changed in the source since then is copied.
 */
#include "foundation/DataModel.h"
#include "foundation/ManagedCorvalenObject.h"
#include "platform/CorvalenException.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A saved document open twice: the source side changes, the receiver is brought up to date.
class ObjectCopying : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so the bodies can rely on
        // both contexts.
        ASSERT_TRUE(folder.isValid());
        source = std::make_unique<ObjectContext>(DataModel::foundation());
        income = insert(DataModel::Income);
        income->setName("Salary");
        income->setValue(QVariant::fromValue(Decimal(10)), "amount");
        oldAccount = insert(DataModel::Account);
        newAccount = insert(DataModel::Account);
        expense = insert(DataModel::Expense);
        expense->setValue(QVariant::fromValue<ManagedObject *>(oldAccount), "paymentSource");
        Error error;
        // After this save the source has no pending changes, so only the edits made by a test
        // itself count as changed.
        ASSERT_TRUE(source->saveAs(folder.filePath("doc.cvl3"), &error))
            << error.localizedDescription().toStdString();
        receiver = ObjectContext::openDocument(DataModel::foundation(), folder.filePath("doc.cvl3"), &error);
        ASSERT_NE(receiver, nullptr) << error.localizedDescription().toStdString();
    }

    // Inserts into the source only. An object added after SetUp() is therefore unknown to the
    // receiver.
    ManagedCorvalenObject *insert(const QString &entity)
    {
        return dynamic_cast<ManagedCorvalenObject *>(source->insertNewObject(entity));
    }
    // Finds the receiver's object by the id that both sides share; the two are separate objects,
    // and changing one leaves the other alone.
    ManagedCorvalenObject *counterpart(const ManagedObject *object) const
    {
        return dynamic_cast<ManagedCorvalenObject *>(receiver->objectWithId(object->objectId()));
    }

    // Declared before the contexts, so the folder is removed only after both of them are
    // destroyed.
    QTemporaryDir folder;
    std::unique_ptr<ObjectContext> source;
    std::unique_ptr<ObjectContext> receiver;
    // These point into the source context, which owns the objects.
    ManagedCorvalenObject *income = nullptr;
    ManagedCorvalenObject *oldAccount = nullptr;
    ManagedCorvalenObject *newAccount = nullptr;
    ManagedCorvalenObject *expense = nullptr;
};

TEST_F(ObjectCopying, OptionsChooseWhichAttributesAreCopied)
{
    struct Case
    {
        const char *label;
        QVariantMap options;
        int amount;
        bool recentAction;
        QString name;
    };
    // The receiver starts each case with amount 10, recentAction false and the name "Mine". The
    // source has changed the amount to 20 and the transient recentAction to true, while its name
    // "Salary" is unchanged since the save. By default the name is thus left alone, and only
    // includeAll brings it over. In the last case the list of names narrows includeAll, so the
    // amount stays 10 although it differs.
    const Case cases[] = {
        {"defaults: changed and transient", {}, 20, true, "Mine"},
        {"no transients", {{"includeTransient", false}}, 20, false, "Mine"},
        {"no updates", {{"includeUpdates", false}}, 10, true, "Mine"},
        {"only the named one", {{"copyAttributes", QStringList{"recentAction"}}}, 10, true, "Mine"},
        {"everything that differs", {{"includeAll", true}}, 20, true, "Salary"},
        {"everything, limited by name",
         {{"includeAll", true}, {"copyAttributes", QStringList{"name"}}},
         10,
         false,
         "Salary"},
    };
    income->setValue(QVariant::fromValue(Decimal(20)), "amount");
    income->setValue(true, "recentAction");
    for (const Case &c : cases) {
        // Discards what the previous case copied, so the amount is 10 again.
        receiver->rollback();
        ManagedCorvalenObject *copy = counterpart(income);
        ASSERT_NE(copy, nullptr);
        // The receiver's name must differ from the source's, or a copied name could not be told
        // from one left alone.
        copy->setName("Mine");
        copy->setValue(false, "recentAction"); // in memory only, so rollback leaves it alone
        copy->copyAttributesFromObject(*income, c.options);
        EXPECT_EQ(copy->value("amount").value<Decimal>(), Decimal(c.amount)) << c.label;
        EXPECT_EQ(copy->value("recentAction").toBool(), c.recentAction) << c.label;
        EXPECT_EQ(copy->name(), c.name) << c.label;
    }
}

TEST_F(ObjectCopying, CopiesAreNotUndoable)
{
    income->setValue(QVariant::fromValue(Decimal(20)), "amount");
    ManagedCorvalenObject *copy = counterpart(income);
    // Empties the stack, so that canUndo() below speaks for the copy alone.
    receiver->undoManager()->removeAllActions();
    copy->copyAttributesFromObject(*income);
    EXPECT_EQ(copy->value("amount").value<Decimal>(), Decimal(20));
    EXPECT_FALSE(receiver->undoManager()->canUndo());
    // Registration must be on again after the copy, or the user's next edits could not be undone.
    EXPECT_TRUE(receiver->isUndoRegistrationEnabled());
}

TEST_F(ObjectCopying, AMovedRelationshipLeavesItsFormerOwner)
{
    expense->setValue(QVariant::fromValue<ManagedObject *>(newAccount), "paymentSource");
    ManagedCorvalenObject *copy = counterpart(expense);
    // The mapping may be empty because the new account was in the saved file and is found by its
    // own id.
    copy->copyRelationshipsFromObject(*expense, {});

    EXPECT_EQ(copy->value("paymentSource").value<ManagedObject *>(), counterpart(newAccount));
    // Both ends must agree: the expense appears once under its new account and is gone from the
    // old one.
    EXPECT_EQ(counterpart(newAccount)->value("expenses").toList(),
              QVariantList{QVariant::fromValue<ManagedObject *>(copy)});
    EXPECT_TRUE(counterpart(oldAccount)->value("expenses").toList().isEmpty());
}

TEST_F(ObjectCopying, AClearedRelationshipIsCopiedAsCleared)
{
    // An empty relationship is set as a null pointer of the object type. It counts as a change,
    // and the copy must not mistake it for nothing to do.
    expense->setValue(QVariant::fromValue<ManagedObject *>(nullptr), "paymentSource");
    ManagedCorvalenObject *copy = counterpart(expense);
    copy->copyRelationshipsFromObject(*expense, {});

    EXPECT_EQ(copy->value("paymentSource").value<ManagedObject *>(), nullptr);
    EXPECT_TRUE(counterpart(oldAccount)->value("expenses").toList().isEmpty());
}

TEST_F(ObjectCopying, ANewTargetIsFoundThroughTheMapping)
{
    // Added after the receiver was opened, so its id leads to no object there.
    ManagedCorvalenObject *added = insert(DataModel::Account);
    expense->setValue(QVariant::fromValue<ManagedObject *>(added), "paymentSource");
    ManagedCorvalenObject *copy = counterpart(expense);

    try {
        copy->copyRelationshipsFromObject(*expense, {});
        ADD_FAILURE() << "a target missing from the mapping must be refused";
    } catch (const CorvalenException &e) {
        // The reason is compared as a whole, so the text must match letter for letter.
        EXPECT_EQ(e.reason(), "Whle trying to copy relationships - could not find related object");
    }
    // The refusal comes before anything is altered: the receiver's expense still points to its old
    // account.
    EXPECT_EQ(copy->value("paymentSource").value<ManagedObject *>(), counterpart(oldAccount));

    ManagedObject *addedCopy = receiver->insertNewObject(DataModel::Account);
    // The mapping runs from the source's id to the receiver's id. The same copy that was refused
    // now succeeds, because the source's change is still pending.
    copy->copyRelationshipsFromObject(*expense, {{added->objectId(), addedCopy->objectId()}});
    EXPECT_EQ(copy->value("paymentSource").value<ManagedObject *>(), addedCopy);
}

TEST_F(ObjectCopying, OnlyChangedAndChosenRelationshipsAreCopied)
{
    ManagedCorvalenObject *copy = counterpart(expense);
    // An edit on the receiver's side only. It makes the two sides differ, but a difference alone
    // is no reason to copy.
    copy->setValue(QVariant::fromValue<ManagedObject *>(counterpart(newAccount)), "paymentSource");
    copy->copyRelationshipsFromObject(*expense, {}); // unchanged in the source: left alone
    EXPECT_EQ(copy->value("paymentSource").value<ManagedObject *>(), counterpart(newAccount));

    expense->setValue(QVariant::fromValue<ManagedObject *>(nullptr), "paymentSource");
    // The source has now changed paymentSource, but the list names only creator, so the changed
    // relationship is passed over.
    copy->copyRelationshipsFromObject(*expense, {}, {{"copyRelationships", QStringList{"creator"}}});
    EXPECT_EQ(copy->value("paymentSource").value<ManagedObject *>(), counterpart(newAccount));
}

} // namespace
