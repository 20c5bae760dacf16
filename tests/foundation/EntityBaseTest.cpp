/*
 * Checks what ManagedCorvalenObject gives to model entities: default order and name, traits,
 * archiving, validation defaults, the observer link and the way to the document. The fixture
 * inserts objects into a context built on recordingModel(), where owners are RecordingItem objects
 * that note the calls the base makes on them. Tests about lifetime open further contexts on the
 * same model and let them end first, which destroys their objects. The last test builds its own
 * model, with an owner that ignores requests to stop observing.
 */
#include "FakeDocumentServices.h"
#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "foundation/ManagedCorvalenObject.h"
#include "platform/store/UndefinedKeyException.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Records what the base sends it, to see the single-observer rule from both ends.
class RecordingItem : public ActionObject
{
public:
    // Notes the request before passing it on, so it is recorded even when the base finds nothing
    // to undo.
    void stopObserving(ManagedCorvalenObject *object) override
    {
        stopped.append(object);
        ActionObject::stopObserving(object);
    }
    // Counting here shows whether a change made by key passes through this virtual setter or goes
    // straight to storage.
    void setArchived(bool archived) override
    {
        ++archiveCalls;
        ActionObject::setArchived(archived);
    }
    QList<ManagedCorvalenObject *> stopped;
    int archiveCalls = 0;
};

// Builds the model once and shares it between all contexts of these tests. RecordingItem is set
// after the foundation classes, so its entry for ActionItem is the last one made, and finalize()
// comes after every class is in place. Account and Transfer objects come out as RecordingItem too,
// although only ActionItem is named here.
std::shared_ptr<const ManagedObjectModel> recordingModel()
{
    static const std::shared_ptr<const ManagedObjectModel> model = [] {
        auto built = std::make_shared<ManagedObjectModel>();
        DataModel::describe(*built);
        DataModel::registerFoundationClasses(*built);
        built->setClass<RecordingItem>(DataModel::ActionItem);
        built->finalize();
        // The result is handed on as a pointer to const, so no test can alter the model that the
        // others share.
        return std::shared_ptr<const ManagedObjectModel>(std::move(built));
    }();
    return model;
}

class EntityBase : public ::testing::Test
{
protected:
    // T must be the class the model gives the entity, or a base of it; otherwise the cast yields
    // null and the failure names the entity. The context owns the object, so the pointer holds no
    // longer than that context. Without a second argument the fixture's own context is used.
    template <class T = ManagedCorvalenObject> T *insert(const QString &entity, ObjectContext *in = nullptr)
    {
        auto *object = dynamic_cast<T *>((in ? in : &context)->insertNewObject(entity));
        EXPECT_NE(object, nullptr) << entity.toStdString();
        return object;
    }
    ObjectContext context{recordingModel()};
};

TEST_F(EntityBase, NewObjectsTakeTheNextOrderAndADefaultName)
{
    struct Case
    {
        QList<int> existing;
        int order;
        QString name;
    };
    // The new order is one above the highest in use, whatever the insertion order, and gaps are
    // not filled. The number in the name is one above the order: with 0, 1 and 5 present the
    // highest is 5, so the order is 6 and the name ends in 7. With nothing present the order is 0
    // and the name ends in 1.
    const Case cases[] = {
        {{}, 0, "New Income 1"},
        {{0}, 1, "New Income 2"},
        {{0, 1, 5}, 6, "New Income 7"},
        {{3, 0}, 4, "New Income 5"},
    };
    for (const Case &c : cases) {
        // A context per case keeps the objects of earlier cases out of the search for the highest
        // order.
        ObjectContext objects(recordingModel());
        for (int order : c.existing) {
            auto *old = insert(DataModel::Income, &objects);
            old->setName("old");
            old->setOrder(order);
        }
        auto *created = insert(DataModel::Income, &objects);
        created->setDefaultOrder();
        EXPECT_EQ(created->order(), c.order) << c.name.toStdString();
        EXPECT_EQ(created->name(), c.name);
    }
}

TEST_F(EntityBase, ANamedNewObjectKeepsItsNameAndAnUnorderedOneGetsNeither)
{
    // This expense holds order 0, so the named one below must get 1. That shows the order is still
    // assigned when the name is left alone.
    insert(DataModel::Expense)->setOrder(0);
    auto *named = insert(DataModel::Expense);
    named->setName("Groceries");
    named->setDefaultOrder();
    EXPECT_EQ(named->order(), 1);
    EXPECT_EQ(named->name(), "Groceries");

    // Funding sources are named but not ordered: their name stays their own.
    auto *funding = insert(DataModel::FundingSource);
    const QString before = funding->name();
    funding->setDefaultOrder();
    EXPECT_EQ(funding->name(), before);
}

TEST_F(EntityBase, TraitsComeFromTheEntitysProperties)
{
    struct Case
    {
        QString entity;
        bool archivable, ordered, named;
    };
    // The three traits vary independently: a Rate can be archived but has neither order nor name,
    // while a line item is ordered and nothing else. A trait therefore cannot be inferred from
    // another one.
    const Case cases[] = {
        {DataModel::Income, true, true, true},
        {DataModel::Budget, true, true, true},
        {DataModel::Rate, true, false, false},
        {DataModel::FundingSource, false, false, true},
        {DataModel::TransactionLineItem, false, true, false},
        {DataModel::MetaData, false, false, false},
    };
    for (const Case &c : cases) {
        auto *object = insert(c.entity);
        EXPECT_EQ(object->isArchivableObject(), c.archivable) << c.entity.toStdString();
        EXPECT_EQ(object->isOrderedObject(), c.ordered) << c.entity.toStdString();
        EXPECT_EQ(object->isNamedObject(), c.named) << c.entity.toStdString();
    }
}

TEST_F(EntityBase, ArchivingByKeyRunsTheArchivingOperationAndIsSaved)
{
    auto *item = insert<RecordingItem>(DataModel::Transfer);
    EXPECT_FALSE(item->isArchivedObject());
    item->setValue(true, "archived");
    // Exactly one call: the key must lead to the virtual setter, and the setter must not come back
    // through the key.
    EXPECT_EQ(item->archiveCalls, 1);
    EXPECT_TRUE(item->isArchivedObject());
    // The key has to count as changed, or the next save would have no reason to write the new
    // state.
    EXPECT_TRUE(item->hasChangedKey("archived"));

    auto *a = insert(DataModel::Income);
    auto *b = insert(DataModel::Income);
    auto *c = insert(DataModel::Income);
    b->setArchived(true);
    const QList<ManagedCorvalenObject *> kept =
        ManagedCorvalenObject::unarchivedObjectsInArray(QList{a, b, c});
    // The archived object in the middle drops out and the others keep their order.
    EXPECT_EQ(kept, (QList<ManagedCorvalenObject *>{a, c}));
}

TEST_F(EntityBase, OneObserverAtATime)
{
    auto *part = insert(DataModel::Income);
    auto *first = insert<RecordingItem>(DataModel::Account);
    auto *second = insert<RecordingItem>(DataModel::Account);

    first->startObserving(part);
    first->startObserving(part); // already the observer: nothing happens
    EXPECT_EQ(part->observer(), first);
    EXPECT_TRUE(first->stopped.isEmpty());

    // An object has room for one observer. Taking over asks the former one to stop through its
    // virtual method, so it can release whatever it tied to the object.
    second->startObserving(part);
    EXPECT_EQ(first->stopped, QList<ManagedCorvalenObject *>{part});
    EXPECT_EQ(part->observer(), second);

    first->stopObserving(part); // not the observer any more: changes nothing
    // A late stop from a former observer must not cut the link that now belongs to its successor.
    EXPECT_EQ(part->observer(), second);
    second->stopObserving(part);
    EXPECT_EQ(part->observer(), nullptr);
}

TEST_F(EntityBase, DestroyingEitherSideCutsTheObserverLink)
{
    auto *observer = insert<RecordingItem>(DataModel::Account);
    ManagedCorvalenObject *part = nullptr;
    {
        // This context ends before the observer's does, so the observed object is destroyed first
        // and has to tell its observer.
        ObjectContext parts(recordingModel());
        part = insert(DataModel::Income, &parts);
        observer->startObserving(part);
    }
    // The object is already destroyed here; its pointer is only compared with the recorded
    // address.
    EXPECT_EQ(observer->stopped, QList<ManagedCorvalenObject *>{part});

    ObjectContext parts(recordingModel());
    auto *survivor = insert(DataModel::Income, &parts);
    {
        // The other direction: now the observer goes first, and the object that lives on must not
        // keep a pointer to it.
        ObjectContext owners(recordingModel());
        insert<RecordingItem>(DataModel::Account, &owners)->startObserving(survivor);
        EXPECT_NE(survivor->observer(), nullptr);
    }
    EXPECT_EQ(survivor->observer(), nullptr);
}

TEST_F(EntityBase, ValidationFillsAMissingValueWithTheModelDefault)
{
    auto *item = insert(DataModel::Income);
    struct Case
    {
        QString key;
        QVariant expected;
    };
    // Defaults come from the model and need not be zero: a missing repeatMultiplier becomes 1 and
    // a missing dayIndex becomes -1.
    const Case cases[] = {
        {"order", QVariant::fromValue(qint64(0))},
        {"repeatMultiplier", QVariant::fromValue(qint64(1))},
        {"dayIndex", QVariant::fromValue(qint64(-1))},
        {"archived", false},
        {"nextDate", QVariant()}, // no model default: stays missing
        {"account", QVariant()},  // a missing to-one stays missing
    };
    for (const Case &c : cases) {
        // validateValue() takes the value by reference and may replace it. Each pass starts with
        // an invalid variant, which stands for a missing value.
        QVariant value;
        Error error;
        EXPECT_TRUE(item->validateValue(value, c.key, &error)) << c.key.toStdString();
        EXPECT_EQ(value, c.expected) << c.key.toStdString();
        EXPECT_TRUE(error.isNull());
    }
}

TEST_F(EntityBase, AClearedFieldWithADefaultIsSavedAsTheDefault)
{
    auto *item = insert(DataModel::Income);
    // Clearing leaves the field without a value; the save runs validation, which puts the model
    // default of 1 into the object itself, not just into what is written.
    item->setValue(QVariant(), "repeatMultiplier");
    Error error;
    ASSERT_TRUE(context.save(&error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(item->value("repeatMultiplier").toInt(), 1);
}

TEST_F(EntityBase, APlainBaseObjectAnswersItsClassAsName)
{
    auto *part = insert(DataModel::TransactionLineItem);
    // A line item has no name of its own, so the key falls back to the class name. Other unknown
    // keys still throw.
    EXPECT_EQ(part->value("name").toString(), "ManagedCorvalenObject");
    EXPECT_THROW(part->value("colour"), UndefinedKeyException);
    // MetaData is unnamed as well yet refuses the key, so the fallback must not be taken as given
    // for every entity.
    EXPECT_THROW(insert(DataModel::MetaData)->value("name"), UndefinedKeyException);
}

TEST_F(EntityBase, TheSortInOrderDescriptorIsBuiltOncePerThread)
{
    const QList<SortDescriptor> &mine = ManagedCorvalenObject::descriptorToSortInOrder();
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine.first().keyPath(), "order");
    EXPECT_TRUE(mine.first().ascending());
    // The same address on a second call proves that the list is kept and not rebuilt. A caller may
    // therefore hold the reference while its thread runs.
    EXPECT_EQ(&ManagedCorvalenObject::descriptorToSortInOrder(), &mine);

    const QList<SortDescriptor> *theirs = nullptr;
    // Each thread has its own list, so threads do not share one. The other address is only
    // compared, because its thread has ended.
    std::thread other([&] { theirs = &ManagedCorvalenObject::descriptorToSortInOrder(); });
    other.join();
    EXPECT_NE(theirs, &mine);
}

TEST_F(EntityBase, ObjectsFindTheirDocumentOnlyInTheMainContext)
{
    ScopedRegistry scope;
    FakeDocumentServices document(&context);
    scope.registry.registerDocument(context, &document);
    auto *item = insert(DataModel::Income);
    EXPECT_EQ(item->document(), &document);
    EXPECT_FALSE(item->inReportObjectContext());

    auto report = context.cloneForReport();
    const uint64_t key = scope.registry.registerReportObjectContext(*report);
    // The clone holds its own copy of the item under the same id, even though the item was never
    // saved.
    auto *copy = dynamic_cast<ManagedCorvalenObject *>(report->objectWithId(item->objectId()));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->inReportObjectContext());
    // The copy must not reach the document of the main context, or work on a report could act on
    // the open document.
    EXPECT_EQ(copy->document(), nullptr);

    // Asked on every use: closing the document is seen at once.
    scope.registry.unregisterDocument(context);
    EXPECT_EQ(item->document(), nullptr);
    // Dropping the key changes the answer for a copy that is still alive, so the object keeps no
    // flag of its own.
    scope.registry.unregisterReportObjectContextHashKey(key);
    EXPECT_FALSE(copy->inReportObjectContext());
}

} // namespace

namespace {

// Stops nothing, as owners in a report context do.
class IdleOwner : public ActionObject
{
public:
    void startObserving(ManagedCorvalenObject *object) override { ActionObject::startObserving(object); }
    // The base is not called, so this owner never lets go by itself and the link has to be cut
    // from the other side.
    void stopObserving(ManagedCorvalenObject *) override {}
};

TEST(ObserverLink, AnOwnerThatDeclinesToStopIsStillCutWhenItsPartGoes)
{
    // A separate model is needed because recordingModel() is shared and already finalized with
    // RecordingItem for its owners. Here Account gets IdleOwner before finalize().
    auto built = std::make_shared<ManagedObjectModel>();
    DataModel::describe(*built);
    DataModel::registerFoundationClasses(*built);
    built->setClass<IdleOwner>(DataModel::Account);
    built->finalize();
    std::shared_ptr<const ManagedObjectModel> model = std::move(built);

    ObjectContext owners(model);
    auto *owner = dynamic_cast<IdleOwner *>(owners.insertNewObject(DataModel::Account));
    ASSERT_NE(owner, nullptr);
    {
        // The part dies with this inner context while its owner lives on. The owner is asked to
        // stop and does nothing.
        ObjectContext parts(model);
        auto *part = dynamic_cast<ManagedCorvalenObject *>(parts.insertNewObject(DataModel::Income));
        owner->startObserving(part);
    }
    // The owner's going away must not touch the part that is already gone.
    auto *other = dynamic_cast<ManagedCorvalenObject *>(owners.insertNewObject(DataModel::Income));
    // Observing a new part makes the owner use its own records again, which must no longer lead to
    // the destroyed one.
    owner->startObserving(other);
    EXPECT_EQ(other->observer(), owner);
}

} // namespace
