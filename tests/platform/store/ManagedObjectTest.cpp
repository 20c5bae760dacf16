/*
 * Checks how managed objects behave inside one context: model defaults, key and key-path access,
 * typed values, inverse relationships, observation and undo. The fixture gives a test a new
 * context built on the test model, and its helpers insert owners and items and label them.
 * Relationship tests write one side of a link and read the other, because the object graph has to
 * keep the two in step. Undo tests build their objects first, clear the undo stack and then make
 * the change under test, so that one undo covers exactly that change.
 */
#include "StoreTestHelpers.h"
#include "TestModel.h"

#include "platform/Decimal.h"
#include "platform/Exception.h"
#include "platform/Observable.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/UndefinedKeyException.h"

#include <gtest/gtest.h>

namespace {

// Reads a to-one link. An empty link comes back as nullptr, since QVariant::value gives a
// default-constructed pointer when there is nothing to convert, so callers can compare with
// nullptr directly.
ManagedObject *rel(const ManagedObject *object, const char *key)
{
    return object->value(str(key)).value<ManagedObject *>();
}

// Reads a to-many set through its relationship index, which gives typed pointers in the order the
// set holds them. Some tests compare that order, so the result must not be sorted here.
QList<ManagedObject *> many(const ManagedObject *object, const char *key)
{
    const int index = object->entity()->relationshipIndex(str(key));
    return object->toMany(index).toList();
}

// Google Test constructs the fixture anew for each test, so objects and undo steps from one test
// do not reach the next.
class ObjectGraph : public ::testing::Test
{
protected:
    ObjectContext context{testModel()};
    ManagedObject *owner(const char *name)
    {
        ManagedObject *o = context.insertNewObject(str("Owner"));
        o->setValue(str(name), str("name"));
        return o;
    }
    // The entity argument lets a test insert a sub-entity such as SubItem, which takes the same
    // title key.
    ManagedObject *item(const char *title, const char *entity = "Item")
    {
        ManagedObject *i = context.insertNewObject(str(entity));
        i->setValue(str(title), str("title"));
        return i;
    }
};

} // namespace

TEST_F(ObjectGraph, InsertedObjectsGetModelDefaultsTheirClassAndAwakeFromInsert)
{
    ManagedObject *o = owner("Ann");
    // The cast gives nullptr for a plain ManagedObject, so this proves that the context built the
    // class meant for the entity.
    EXPECT_NE(dynamic_cast<TestOwner *>(o), nullptr);
    EXPECT_EQ(o->value(str("balance")).value<Decimal>(), Decimal(0));
    EXPECT_EQ(o->value(str("active")), QVariant(true));
    EXPECT_EQ(o->value(str("count")).toLongLong(), 0);
    // The helper sets the name and nothing else, so this text must have been written during the
    // insert itself.
    EXPECT_EQ(o->value(str("note")).toString(), str("inserted"));
    EXPECT_TRUE(o->objectId().isTemporary());
    EXPECT_TRUE(o->isInserted());
    // A sub-entity without a class of its own gets its parent's (here the plain base).
    EXPECT_EQ(item("x", "SubItem")->entity()->name(), str("SubItem"));
    EXPECT_THROW(context.insertNewObject(str("Nope")), Exception);
}

TEST_F(ObjectGraph, SettingAToOneMovesTheObjectBetweenInverseSets)
{
    ManagedObject *ann = owner("Ann");
    ManagedObject *bob = owner("Bob");
    ManagedObject *lamp = item("lamp");
    lamp->setValue(QVariant::fromValue(ann), str("owner"));
    EXPECT_EQ(many(ann, "items"), QList<ManagedObject *>{lamp});
    // The old link is not cleared first. The setter has to take lamp out of Ann's set while adding
    // it to Bob's, or two owners would list the same item.
    lamp->setValue(QVariant::fromValue(bob), str("owner"));
    EXPECT_TRUE(many(ann, "items").isEmpty());
    EXPECT_EQ(many(bob, "items"), QList<ManagedObject *>{lamp});
    // From the to-many side: adding takes it out of the former owner.
    ann->addObjectToMany(lamp, str("items"));
    EXPECT_EQ(rel(lamp, "owner"), ann);
    EXPECT_TRUE(many(bob, "items").isEmpty());
    ann->removeObjectFromMany(lamp, str("items"));
    EXPECT_EQ(rel(lamp, "owner"), nullptr);
}

TEST_F(ObjectGraph, OneToOneAndManyToManyStayConsistentOnBothSides)
{
    ManagedObject *ann = owner("Ann");
    ManagedObject *bob = owner("Bob");
    ManagedObject *profile = context.insertNewObject(str("Profile"));
    ann->setValue(QVariant::fromValue(profile), str("profile"));
    EXPECT_EQ(rel(profile, "owner"), ann);
    // Bob takes a profile that Ann still holds. One write has to change three places: Bob's link,
    // the profile's owner and Ann's old link.
    bob->setValue(QVariant::fromValue(profile), str("profile"));
    EXPECT_EQ(rel(profile, "owner"), bob);
    EXPECT_EQ(rel(ann, "profile"), nullptr) << "the former partner lets go";

    ManagedObject *red = context.insertNewObject(str("Tag"));
    ManagedObject *blue = context.insertNewObject(str("Tag"));
    ann->setValue(QVariantList{QVariant::fromValue(red), QVariant::fromValue(blue)}, str("tags"));
    // Unlike an item, a tag may have several owners, so adding red to Bob must leave it with Ann
    // too.
    bob->addObjectToMany(red, str("tags"));
    EXPECT_EQ(many(red, "owners"), (QList<ManagedObject *>{ann, bob}));
    // Setting the whole list replaces the set. Red is left out and so loses Ann, while blue is in
    // both lists and keeps its link.
    ann->setValue(QVariantList{QVariant::fromValue(blue)}, str("tags"));
    EXPECT_EQ(many(red, "owners"), QList<ManagedObject *>{bob});
    EXPECT_EQ(many(blue, "owners"), QList<ManagedObject *>{ann});
    // A tag is a ManagedObject pointer like a profile, so the C++ type cannot tell them apart. The
    // refusal has to come from comparing the object's entity with the relationship's destination.
    EXPECT_THROW(ann->setValue(QVariant::fromValue(red), str("profile")), Exception)
        << "wrong destination entity";
}

TEST_F(ObjectGraph, KeyPathsFollowRelationshipsAndUnknownKeysThrow)
{
    ManagedObject *ann = owner("Ann");
    ManagedObject *a = item("a");
    ManagedObject *b = item("b", "SubItem");
    a->setValue(QVariant::fromValue(ann), str("owner"));
    b->setValue(QVariant::fromValue(ann), str("owner"));
    EXPECT_EQ(a->valueForKeyPath(str("owner.name")).toString(), str("Ann"));
    EXPECT_EQ(a->valueForKeyPath(str("owner.displayName")).toString(), str("Owner Ann")) << "computed key";
    // A path through a to-many gives a list with one value per member, in the order of the set: a
    // was linked first, then b.
    EXPECT_EQ(ann->valueForKeyPath(str("items.title")), (QVariantList{str("a"), str("b")}));
    EXPECT_EQ(item("c")->valueForKeyPath(str("owner.name")), QVariant()) << "a missing link gives nothing";
    // Written as a try block because the exception's own name and key are checked, not just its
    // type.
    try {
        ann->value(str("colour"));
        FAIL() << "no exception";
    } catch (const UndefinedKeyException &e) {
        EXPECT_EQ(e.name(), str("NSUndefinedKeyException"));
        EXPECT_EQ(e.key(), str("colour"));
    }
    EXPECT_THROW(ann->setValue(1, str("colour")), UndefinedKeyException);
    // Item a has an owner, so the path gets as far as Ann before it meets the unknown key.
    EXPECT_THROW(a->valueForKeyPath(str("owner.colour")), UndefinedKeyException);
}

TEST_F(ObjectGraph, ValuesAreKeptInTheirAttributesTypeAndTypedAccessorsReadThem)
{
    ManagedObject *ann = owner("Ann");
    const EntityDescription *e = ann->entity();
    ann->setValue(7, str("count"));              // int becomes qint64
    ann->setValue(str("12.50"), str("balance")); // exact text becomes Decimal
    ann->setValue(QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC), str("opened"));
    // Checks the stored type as well as the number, because a stored int would read back as 7 too.
    EXPECT_EQ(ann->value(str("count")).metaType(), QMetaType::fromType<qint64>());
    EXPECT_EQ(ann->intValue(e->attributeIndex(str("count"))), 7);
    // The trailing zero does not survive the conversion: 12.50 goes in and 12.5 comes out.
    EXPECT_EQ(ann->decimalValue(e->attributeIndex(str("balance"))).toString(), str("12.5"));
    EXPECT_EQ(ann->dateValue(e->attributeIndex(str("opened"))), QDate(2024, 3, 1));
    EXPECT_EQ(ann->decimalValue(e->attributeIndex(str("rate"))), Decimal(0)) << "missing reads as zero";
    EXPECT_THROW(ann->setValue(str("not a number"), str("balance")), Exception);
    // Primitive writes are tracked for saving but not announced or undoable.
    ann->setPrimitiveValue(str("quiet"), str("note"));
    EXPECT_EQ(ann->value(str("note")).toString(), str("quiet"));
}

TEST(ObservableTest, ObserversHearOldAndNewValuesUntilTheyStop)
{
    // Turns a change into one line of key path, old value and new value, so a single list
    // comparison covers order and content. A missing value prints as empty text, which is why the
    // first link to Ann reads owner.name:->Anna.
    struct Recorder : Observer
    {
        QStringList seen;
        void observeValueForKeyPath(const QString &keyPath, Observable *, const ValueChange &change) override
        {
            seen.append(QStringLiteral("%1:%2->%3")
                            .arg(keyPath, change.oldValue.toString(), change.newValue.toString()));
        }
    };
    ObjectContext context(testModel());
    ManagedObject *ann = context.insertNewObject(str("Owner"));
    ManagedObject *lamp = context.insertNewObject(str("Item"));
    ann->setValue(str("Ann"), str("name"));
    // Declared after the context, so it is destroyed first and can unregister while the objects it
    // observes still exist.
    Recorder recorder;
    recorder.observeObject(ann, {str("name")});
    // The path starts with an empty link, so assigning the owner later must count as a change of
    // owner.name.
    recorder.observeObject(lamp, {str("owner.name")});
    ann->setValue(str("Anna"), str("name"));
    lamp->setValue(QVariant::fromValue(ann), str("owner"));
    // Announces the key without a new value, which gives the entry with Anna on both sides.
    ann->updateValueForKey(str("name"));
    recorder.stopObservingObject(ann);
    ann->setValue(str("Annie"), str("name"));
    // Ann's name is announced and then rewritten after lamp is linked to her, yet no further
    // owner.name entry appears. The observer of the path hears the link change here, not these
    // later changes at its far end.
    EXPECT_EQ(recorder.seen,
              (QStringList{str("name:Ann->Anna"), str("owner.name:->Anna"), str("name:Anna->Anna")}));
    {
        Recorder shortLived;
        shortLived.observeObject(ann, {str("name")});
    } // unregisters itself
    // If the registration had outlived the block, this write would call a destroyed observer.
    ann->setValue(str("Ann"), str("name"));
    EXPECT_FALSE(ann->hasObservers());
}

TEST_F(ObjectGraph, UndoAndRedoRestoreAttributesAndBothSidesOfRelationships)
{
    UndoManager *undo = context.undoManager();
    ManagedObject *ann = owner("Ann");
    ManagedObject *bob = owner("Bob");
    ManagedObject *a = item("a");
    ManagedObject *b = item("b");
    ManagedObject *red = context.insertNewObject(str("Tag"));
    for (ManagedObject *i : {a, b})
        i->setValue(QVariant::fromValue(ann), str("owner"));
    ann->addObjectToMany(red, str("tags"));
    // Drops the steps recorded by the setup, so the undo below takes back the following group and
    // nothing earlier.
    undo->removeAllActions();

    undo->beginUndoGrouping();
    ann->setValue(str("Anna"), str("name"));
    a->setValue(QVariant::fromValue(bob), str("owner"));
    bob->addObjectToMany(red, str("tags"));
    ann->removeObjectFromMany(red, str("tags"));
    undo->endUndoGrouping();

    undo->undo();
    EXPECT_EQ(ann->value(str("name")).toString(), str("Ann"));
    // Item a stood first and was the one moved away. An undo that merely appended it again would
    // give b, a.
    EXPECT_EQ(many(ann, "items"), (QList<ManagedObject *>{a, b})) << "order restored too";
    EXPECT_TRUE(many(bob, "items").isEmpty());
    EXPECT_EQ(many(red, "owners"), QList<ManagedObject *>{ann});
    EXPECT_TRUE(many(bob, "tags").isEmpty());

    undo->redo();
    EXPECT_EQ(ann->value(str("name")).toString(), str("Anna"));
    EXPECT_EQ(rel(a, "owner"), bob);
    EXPECT_EQ(many(ann, "items"), QList<ManagedObject *>{b});
    EXPECT_EQ(many(red, "owners"), QList<ManagedObject *>{bob});

    // Derived values written with registration off leave no step behind.
    undo->removeAllActions();
    {
        // The suspension lasts as long as this object, so the inner braces limit it to the one
        // write.
        ObjectContext::UndoRegistrationSuspender off(context);
        ann->setValue(99, str("count"));
    }
    EXPECT_FALSE(undo->canUndo());
}

TEST_F(ObjectGraph, UndoOfInsertAndDeleteBringsObjectsBackWithTheirLinks)
{
    UndoManager *undo = context.undoManager();
    ManagedObject *ann = owner("Ann");
    ManagedObject *a = item("a");
    a->setValue(QVariant::fromValue(ann), str("owner"));
    Error error;
    ASSERT_TRUE(context.save(&error));
    undo->removeAllActions();

    undo->beginUndoGrouping();
    context.deleteObject(ann);
    // The cascade runs here and not in deleteObject. It has to happen before the group is closed,
    // so that the item's deletion belongs to the same undo step as Ann's.
    context.processPendingChanges(); // cascades to the item
    undo->endUndoGrouping();
    EXPECT_TRUE(a->isDeleted());
    EXPECT_TRUE(context.fetch(str("Item")).isEmpty());
    undo->undo();
    EXPECT_FALSE(ann->isDeleted());
    EXPECT_FALSE(a->isDeleted());
    EXPECT_EQ(rel(a, "owner"), ann);
    EXPECT_EQ(context.fetch(str("Owner")).size(), 1);

    undo->beginUndoGrouping();
    ManagedObject *fresh = owner("New");
    undo->endUndoGrouping();
    undo->undo();
    // The pointer is still compared after the insert is undone, and the redo must bring back this
    // same object and not a new one with equal values.
    EXPECT_FALSE(context.fetch(str("Owner")).contains(fresh));
    undo->redo();
    EXPECT_TRUE(context.fetch(str("Owner")).contains(fresh));
}
