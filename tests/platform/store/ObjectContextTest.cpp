/*
 * Exercises contexts as documents: fetching, delete rules, rollback, change and save notices,
 * cloning for reports and merging a report's save. The Household fixture writes a small document
 * through one context and opens it through another, so its tests work on objects read back from a
 * file. The report tests share one path: clone the main context, change and save the clone, pass
 * the SaveResult to mergeChangesFromSave, then check the main context and in places the reopened
 * file. Further tests use contexts that have no store, or a database held in memory.
 */
#include "StoreTestHelpers.h"
#include "TestModel.h"

#include "platform/Decimal.h"
#include "platform/Exception.h"
#include "platform/NotificationCenter.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/SqliteStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

using Op = Predicate::Operator;

// Reduces objects to text in the order given, so one comparison checks sorting as well as
// membership. Owners have no title to compare, so their callers pass name as the key.
QStringList titles(const QList<ManagedObject *> &objects, const char *key = "title")
{
    QStringList list;
    for (const ManagedObject *object : objects)
        list.append(object->value(str(key)).toString());
    return list;
}

// Collects one context's notices for the life of a test.
struct NoticeLog
{
    QList<NotificationCenter::Notification> notices;
    NotificationCenter::Token changes, saves;
    // Both registrations name the sender, which keeps notices from other contexts on the shared
    // centre out of the log.
    explicit NoticeLog(const ObjectContext *sender)
    {
        // The lambda holds a pointer to this log, so the log must stay where it is for as long as
        // the two registrations last.
        auto keep = [this](const NotificationCenter::Notification &n) { notices.append(n); };
        changes = NotificationCenter::defaultCenter().addObserver(ObjectContext::ObjectsDidChangeNotification,
                                                                  sender, keep);
        saves =
            NotificationCenter::defaultCenter().addObserver(ObjectContext::DidSaveNotification, sender, keep);
    }
    // Without this the centre would go on calling a lambda whose log is gone. It matters because
    // the default centre outlives the test.
    ~NoticeLog()
    {
        NotificationCenter::defaultCenter().removeObserver(changes);
        NotificationCenter::defaultCenter().removeObserver(saves);
    }
};

class Household : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Declared after dir and therefore destroyed before it, so the document is let go before the
    // temporary directory is removed.
    std::unique_ptr<ObjectContext> main;
    // Saved: Ann with items a (5), b (SubItem, 7.5), c (2); Bob with item d (9).
    void SetUp() override
    {
        // A local context that ends with SetUp. The tests share no objects with it and see what
        // the file gives back.
        ObjectContext seed(testModel());
        ManagedObject *ann = seed.insertNewObject(str("Owner"));
        ann->setValue(str("Ann"), str("name"));
        ManagedObject *bob = seed.insertNewObject(str("Owner"));
        bob->setValue(str("Bob"), str("name"));
        // Amounts are kept as text and parsed, so 7.5 reaches Decimal without passing through a
        // double.
        struct Row
        {
            const char *title, *entity, *amount;
            ManagedObject *owner;
        } rows[] = {{"a", "Item", "5", ann},
                    {"b", "SubItem", "7.5", ann},
                    {"c", "Item", "2", ann},
                    {"d", "Item", "9", bob}};
        for (const Row &row : rows) {
            ManagedObject *item = seed.insertNewObject(str(row.entity));
            item->setValue(str(row.title), str("title"));
            item->setValue(QVariant::fromValue(Decimal::parse(QString::fromUtf8(row.amount))), str("amount"));
            item->setValue(QVariant::fromValue(row.owner), str("owner"));
        }
        Error error;
        ASSERT_TRUE(seed.saveAs(dir.filePath(str("doc.cvl3")), &error));
        main = ObjectContext::openDocument(testModel(), dir.filePath(str("doc.cvl3")), &error);
        // A fatal failure in SetUp makes Google Test skip the test body, so the tests can use main
        // without checking it again.
        ASSERT_TRUE(main);
    }
    // Takes the context as an argument because the same owner is a different object in main and in
    // a report clone.
    ManagedObject *ownerNamed(ObjectContext &context, const char *name)
    {
        return only(context, "Owner", "name", str(name));
    }
};

} // namespace

TEST_F(Household, FetchesFilterSortLimitAndSeePendingChanges)
{
    ManagedObject *ann = ownerNamed(*main, "Ann");
    // From here on the context holds an unsaved insert and, further down, an unsaved delete. The
    // fetches must show both as if they had been saved.
    ManagedObject *e = main->insertNewObject(str("SubItem"));
    e->setValue(str("e"), str("title"));
    e->setValue(5, str("amount"));
    e->setValue(QVariant::fromValue(ann), str("owner"));
    main->deleteObject(only(*main, "Item", "title", str("c")));

    // False asks for descending order. Title is the second key because a and e both cost 5.
    const QList<SortDescriptor> byAmountThenTitle{SortDescriptor(str("amount"), false),
                                                  SortDescriptor(str("title"))};
    // The amounts run d 9, b 7.5, a 5, e 5. The tie is settled by title, the unsaved e takes its
    // place among saved rows, and the deleted c is missing.
    EXPECT_EQ(titles(main->fetch(str("Item"), {}, byAmountThenTitle)),
              (QStringList{str("d"), str("b"), str("a"), str("e")}));
    EXPECT_EQ(titles(main->fetch(str("SubItem"), {}, byAmountThenTitle)), (QStringList{str("b"), str("e")}));
    FetchRequest onlyItems(str("Item"), {}, {SortDescriptor(str("title"))});
    // Leaves out b and e, which are both SubItem. With c deleted, a and d remain.
    onlyItems.includesSubentities = false;
    EXPECT_EQ(titles(main->executeFetchRequest(onlyItems)), (QStringList{str("a"), str("d")}));
    // The first condition follows the owner link and the second compares a decimal amount with a
    // plain int. Of Ann's items b fails at 7.5, while a and e meet the limit of 5 exactly.
    const Predicate annsCheap = Predicate::compare(str("owner.name"), Op::Equal, str("Ann")) &&
                                Predicate::compare(str("amount"), Op::LessOrEqual, 5);
    EXPECT_EQ(titles(main->fetch(str("Item"), annsCheap, {SortDescriptor(str("title"), false)})),
              (QStringList{str("e"), str("a")}));
    // The limit applies to the sorted result, so these are the two dearest items and not the first
    // two found.
    EXPECT_EQ(titles(main->fetch(str("Item"), {}, byAmountThenTitle, 2)), (QStringList{str("d"), str("b")}));
    // Four saved items, plus e, minus c.
    EXPECT_EQ(main->countForFetchRequest(FetchRequest(str("Item"))), 4);
    // Case-insensitive text order.
    e->setValue(str("B"), str("title"));
    // By character code the capital B would come before a. Ignoring case puts it beside b.
    EXPECT_EQ(titles(main->fetch(str("Item"), {}, {SortDescriptor(str("title"), true, true)})),
              (QStringList{str("a"), str("B"), str("b"), str("d")}));
}

TEST_F(Household, TemplatesTakeTheirVariables)
{
    ManagedObject *ann = ownerNamed(*main, "Ann");
    // One variable takes an object and the other a number. Of Ann's items, a at 5 and b at 7.5 are
    // over 3, while c at 2 is not.
    const FetchRequest request = main->fetchRequestFromTemplate(
        str("itemsOfOwnerOver"), {{str("OWNER"), QVariant::fromValue(ann)}, {str("MIN"), 3}});
    EXPECT_EQ(titles(main->executeFetchRequest(request)), (QStringList{str("a"), str("b")}));
    // A variable without a value is refused when the request is built, so it cannot slip through
    // as a null comparison.
    EXPECT_THROW(main->fetchRequestFromTemplate(str("itemsOfOwnerOver"), {{str("MIN"), 3}}), Exception);
    EXPECT_THROW(main->fetchRequestFromTemplate(str("noSuchTemplate"), {}), Exception);
}

TEST_F(Household, DeleteRulesNullifyCascadeAndDeny)
{
    ManagedObject *ann = ownerNamed(*main, "Ann");
    ManagedObject *bob = ownerNamed(*main, "Bob");
    ManagedObject *red = main->insertNewObject(str("Tag"));
    ManagedObject *profile = main->insertNewObject(str("Profile"));
    ann->addObjectToMany(red, str("tags"));
    bob->addObjectToMany(red, str("tags"));
    ann->setValue(QVariant::fromValue(profile), str("profile"));
    // The favorite is one of Ann's items, so it will be deleted by the cascade and not by a direct
    // call. The tag's link has to be cleared in that case too.
    red->setValue(QVariant::fromValue(only(*main, "Item", "title", str("a"))), str("favorite"));

    main->deleteObject(ann); // items cascade; tags and profile are nullified
    // Applies the delete rules now, so that their effects can be checked before the save.
    main->processPendingChanges();
    EXPECT_EQ(titles(main->fetch(str("Item"))), QStringList{str("d")});
    EXPECT_EQ(red->valueForKeyPath(str("owners.name")), QVariantList{str("Bob")});
    EXPECT_EQ(red->value(str("favorite")).value<ManagedObject *>(), nullptr)
        << "the cascaded item let go of its tag";
    EXPECT_EQ(profile->value(str("owner")).value<ManagedObject *>(), nullptr);
    Error error;
    ASSERT_TRUE(main->save(&error)) << error.localizedDescription().toStdString();

    // A profile with an owner may not go.
    bob->setValue(QVariant::fromValue(profile), str("profile"));
    ASSERT_TRUE(main->save(&error));
    main->deleteObject(profile);
    // The deny rule does not stop deleteObject. It shows up at the save, which returns false and
    // reports a validation error.
    EXPECT_FALSE(main->save(&error));
    EXPECT_EQ(error.code(), Error::ValidationCode);
}

TEST_F(Household, RollbackThrowsAwayEveryUnsavedChange)
{
    ManagedObject *ann = ownerNamed(*main, "Ann");
    ManagedObject *bob = ownerNamed(*main, "Bob");
    ManagedObject *a = only(*main, "Item", "title", str("a"));
    ann->setValue(str("Anna"), str("name"));
    a->setValue(QVariant::fromValue(bob), str("owner"));
    // The new item also enters Bob's set through the inverse, so the rollback has to remove the
    // object and the entry it left there.
    main->insertNewObject(str("Item"))->setValue(QVariant::fromValue(bob), str("owner"));
    main->deleteObject(only(*main, "Item", "title", str("d")));
    main->rollback();
    EXPECT_FALSE(main->hasChanges());
    // The pointers fetched before the rollback are used again, so the objects must be reset in
    // place and not replaced by new ones.
    EXPECT_EQ(ann->value(str("name")).toString(), str("Ann"));
    EXPECT_EQ(ann->valueForKeyPath(str("items.title")).toList().size(), 3);
    // Asks from the item side as well, since a rollback that restored Ann's set but not the items'
    // owner links would pass the check above.
    EXPECT_EQ(
        titles(main->fetch(str("Item"), Predicate::compare(str("owner"), Op::Equal, QVariant::fromValue(ann)),
                           {SortDescriptor(str("title"))})),
        (QStringList{str("a"), str("b"), str("c")}));
    // Item d is back and the unsaved insert is gone, which gives the original four.
    EXPECT_EQ(main->fetch(str("Item")).size(), 4);
    EXPECT_EQ(bob->valueForKeyPath(str("items.title")), QVariantList{str("d")});
    EXPECT_FALSE(main->undoManager()->canUndo());
}

TEST_F(Household, NoticesListChangesAndSavesAreAnnouncedOnlyAfterCommit)
{
    NoticeLog log(main.get());
    ManagedObject *ann = ownerNamed(*main, "Ann");
    ann->setValue(str("Anna"), str("name"));
    ManagedObject *fresh = main->insertNewObject(str("Owner"));
    fresh->setValue(str("Cy"), str("name"));
    ManagedObject *d = only(*main, "Item", "title", str("d"));
    d->setValue(str("dd"), str("title"));
    main->deleteObject(d);
    // Changes are gathered until this call and then posted together, so the several writes above
    // make one notice.
    main->processPendingChanges();
    ASSERT_EQ(log.notices.size(), 1);
    const QVariantMap info = log.notices.first().userInfo;
    EXPECT_EQ(info.value(ObjectContext::InsertedObjectsKey).toList(),
              QVariantList{QVariant::fromValue(fresh)});
    EXPECT_EQ(info.value(ObjectContext::DeletedObjectsKey).toList(), QVariantList{QVariant::fromValue(d)});
    const QVariantList updated = info.value(ObjectContext::UpdatedObjectsKey).toList();
    EXPECT_TRUE(updated.contains(QVariant::fromValue(ann)));
    EXPECT_FALSE(updated.contains(QVariant::fromValue(d))) << "updates of deleted objects are dropped";

    log.notices.clear();
    // A hook that returns false makes the save fail on demand. The pending changes have to stay in
    // the context, because the same save is tried again below.
    main->store()->setWriteHook([](const QString &) { return false; });
    Error error;
    EXPECT_FALSE(main->save(&error));
    EXPECT_TRUE(log.notices.isEmpty()) << "a failed save says nothing";
    main->store()->setWriteHook({});
    ASSERT_TRUE(main->save(&error));
    // The object changes were announced before the saves, so a successful save adds its own notice
    // and no second change notice.
    ASSERT_EQ(log.notices.size(), 1);
    EXPECT_EQ(log.notices.first().name, ObjectContext::DidSaveNotification);
    const SaveResult result =
        log.notices.first().userInfo.value(ObjectContext::SaveResultKey).value<SaveResult>();
    // The deleted d and the inserted Cy were pending through the failed attempt and still reach
    // the result of the second.
    EXPECT_EQ(result.deleted.size(), 1);
    EXPECT_EQ(result.inserted.size(), 1);
}

TEST_F(Household, ACloneCopiesTheCurrentStateButGoesItsOwnWay)
{
    ManagedObject *ann = ownerNamed(*main, "Ann");
    ann->setValue(str("Anna"), str("name"));
    ann->setValue(str("main only"), str("scratch"));
    ManagedObject *fresh = main->insertNewObject(str("Item"));
    fresh->setValue(str("new"), str("title"));
    fresh->setValue(QVariant::fromValue(ann), str("owner"));
    main->deleteObject(only(*main, "Item", "title", str("d")));

    auto report = main->cloneForReport();
    EXPECT_TRUE(report->isReportContext());
    EXPECT_EQ(report->sourceSerial(), main->serial());
    EXPECT_EQ(report->undoManager(), nullptr);
    // A clone has objects of its own, so a pointer from main is of no use in it. The object id is
    // what links the two copies.
    ManagedObject *copy = report->objectWithId(ann->objectId());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, ann);
    EXPECT_EQ(copy->value(str("name")).toString(), str("Anna"));
    // The clone carries over both the current name and the last saved one. Anna is therefore still
    // an unsaved change there, as it is in main.
    EXPECT_EQ(copy->committedValues({str("name")}).value(str("name")).toString(), str("Ann"));
    EXPECT_EQ(copy->value(str("scratch")).toString(), str("awake")) << "transients are not copied";
    EXPECT_TRUE(copy->isUpdated());
    EXPECT_EQ(titles(report->fetch(str("Item"), {}, {SortDescriptor(str("title"))})),
              (QStringList{str("a"), str("b"), str("c"), str("new")}));
    // The unsaved item is found by its temporary id, so the clone must keep that id and not hand
    // out a new one.
    ManagedObject *freshCopy = report->objectWithId(fresh->objectId());
    ASSERT_NE(freshCopy, nullptr);
    EXPECT_TRUE(freshCopy->isInserted());
    // The link has to lead to the clone's own Ann. A pointer to main's object would tie the two
    // contexts together.
    EXPECT_EQ(freshCopy->value(str("owner")).value<ManagedObject *>(), copy);

    copy->setValue(str("Report"), str("name"));
    report->insertNewObject(str("Tag"));
    EXPECT_EQ(ann->value(str("name")).toString(), str("Anna"));
    EXPECT_TRUE(main->fetch(str("Tag")).isEmpty());

    std::set<uint64_t> serials{main->serial(), report->serial()};
    for (int i = 0; i < 5; ++i)
        serials.insert(main->cloneForReport()->serial()); // each dies at once; numbers are never reused
    // The two living contexts and the five short-lived clones make seven. A set drops duplicates,
    // so a smaller size would mean that a number was used twice.
    EXPECT_EQ(serials.size(), 7u);
}

TEST_F(Household, AReportContextSavesThroughItsOwnConnectionAndTheMainContextMerges)
{
    ManagedObject *ann = ownerNamed(*main, "Ann");
    ManagedObject *pending = main->insertNewObject(str("Owner")); // unsaved in main, copied into the report
    pending->setValue(str("Pending"), str("name"));
    auto report = main->cloneForReport();
    ManagedObject *annCopy = report->objectWithId(ann->objectId());
    annCopy->setValue(str("Ann (planned)"), str("name"));
    ManagedObject *plan = report->insertNewObject(str("Item"));
    plan->setValue(str("plan"), str("title"));
    plan->setValue(QVariant::fromValue(annCopy), str("owner"));
    // The report mixes an update, two inserts and a delete, so the merge below has to handle the
    // three kinds of change from one result.
    report->deleteObject(only(*report, "Item", "title", str("d")));
    report->insertNewObject(str("Owner"))->setValue(str("Cy"), str("name"));

    SaveResult result;
    Error error;
    ASSERT_TRUE(report->save(&error, &result)) << error.localizedDescription().toStdString();
    EXPECT_NE(report->store(), main->store());
    EXPECT_EQ(result.contextSerial, report->serial());

    // The result is handed over explicitly. Main's existing objects must take the new values in
    // place, as the ann pointer fetched before the save is read next.
    main->mergeChangesFromSave(result);
    EXPECT_EQ(ann->value(str("name")).toString(), str("Ann (planned)"));
    EXPECT_FALSE(ann->isUpdated()) << "merged values are the saved state";
    ManagedObject *merged = only(*main, "Item", "title", str("plan"));
    ASSERT_NE(merged, nullptr);
    EXPECT_FALSE(merged->objectId().isTemporary());
    EXPECT_EQ(merged->value(str("owner")).value<ManagedObject *>(), ann);
    EXPECT_TRUE(ann->valueForKeyPath(str("items.title")).toList().contains(str("plan")));
    EXPECT_EQ(only(*main, "Item", "title", str("d")), nullptr);
    // Item d was the one item Bob had, so the merged deletion must also empty his set.
    EXPECT_EQ(ownerNamed(*main, "Bob")->valueForKeyPath(str("items")).toList().size(), 0);
    EXPECT_EQ(main->fetch(str("Owner"), Predicate::compare(str("name"), Op::Equal, str("Pending"))),
              QList<ManagedObject *>{pending})
        << "the main context's own pending insert is adopted, not doubled";
    // Main has not saved this object itself. It gets its permanent id from the merge.
    EXPECT_FALSE(pending->objectId().isTemporary());
    ManagedObject *cy = ownerNamed(*main, "Cy");
    ASSERT_NE(cy, nullptr);
    EXPECT_EQ(cy->value(str("scratch")).toString(), str("awake")) << "merged-in objects awake as fetched";
    EXPECT_FALSE(main->hasChanges());

    // The file holds the same, and the main context goes on saving on top of it.
    ann->setValue(str("Ann"), str("name"));
    ASSERT_TRUE(main->save(&error)) << error.localizedDescription().toStdString();
    // Reads the file through a new context, so the check does not depend on what main holds in
    // memory.
    auto reopened = ObjectContext::openDocument(testModel(), main->storePath(), &error);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(titles(reopened->fetch(str("Item"), {}, {SortDescriptor(str("title"))})),
              (QStringList{str("a"), str("b"), str("c"), str("plan")}));
    EXPECT_EQ(titles(reopened->fetch(str("Owner"), {}, {SortDescriptor(str("name"))}), "name"),
              (QStringList{str("Ann"), str("Bob"), str("Cy"), str("Pending")}));
}

TEST(StorelessContext, SavesInMemoryForScratchJobs)
{
    ObjectContext scratch(testModel());
    ManagedObject *owner = scratch.insertNewObject(str("Owner"));
    owner->setValue(str("Temp"), str("name"));
    Error error;
    // With no store the save still does its bookkeeping: the object gets a permanent id, the
    // context has no changes left and the current values become the committed ones.
    ASSERT_TRUE(scratch.save(&error));
    EXPECT_EQ(scratch.store(), nullptr);
    EXPECT_FALSE(owner->objectId().isTemporary());
    EXPECT_FALSE(scratch.hasChanges());
    // Changing the name after the save separates the two layers: the current value is Changed,
    // while the committed one must stay Temp.
    owner->setValue(str("Changed"), str("name"));
    EXPECT_EQ(owner->committedValues({str("name")}).value(str("name")).toString(), str("Temp"));
}

// A private in-memory database: rows really go through SQLite, a rollback returns to what was
// saved, and no file appears anywhere.
TEST(InMemoryReportContext, SavesToItsOwnDatabaseWithoutUndoOrFile)
{
    Error error;
    std::unique_ptr<ObjectContext> scratch = ObjectContext::inMemoryReportContext(testModel(), &error);
    ASSERT_NE(scratch, nullptr) << error.localizedDescription().toStdString();
    EXPECT_TRUE(scratch->isReportContext());
    EXPECT_EQ(scratch->undoManager(), nullptr);
    ASSERT_NE(scratch->store(), nullptr);
    EXPECT_TRUE(scratch->store()->isInMemory());
    // The in-memory path is a marker and not a file name, so nothing may exist under it. The same
    // check is repeated after rows have been written.
    EXPECT_FALSE(QFile::exists(SqliteStore::InMemoryPath));

    ManagedObject *owner = scratch->insertNewObject(str("Owner"));
    owner->setValue(str("Saved"), str("name"));
    ASSERT_TRUE(scratch->save(&error)) << error.localizedDescription().toStdString();
    EXPECT_FALSE(owner->objectId().isTemporary());
    owner->setValue(str("Simulated"), str("name"));
    scratch->insertNewObject(str("Owner"));
    // This context has no undo manager, so the rollback must work from the saved state: the name
    // returns to Saved and the second owner disappears.
    scratch->rollback();
    ASSERT_EQ(scratch->fetch(str("Owner")).size(), 1);
    EXPECT_EQ(owner->value(str("name")).toString(), str("Saved"));
    EXPECT_FALSE(QFile::exists(SqliteStore::InMemoryPath));
}

TEST(StorelessContext, ReportSavesMergedBackNeverReuseAKey)
{
    // A document that was never saved: its report copies save in memory, and each merge must
    // leave every object its own key, or the next merge writes one object over another.
    ObjectContext main(testModel());
    main.insertNewObject(str("Item"))->setValue(str("kept"), str("title"));
    QStringList expected{str("kept")};
    // Several rounds are needed because a key handed out twice does its damage when a later merge
    // brings in another object.
    for (int round = 1; round <= 3; ++round) {
        auto report = main.cloneForReport();
        // Removes the plan that the previous round merged into main and this round's clone copied.
        // In the first round nothing matches.
        for (ManagedObject *item :
             report->fetch(str("Item"), Predicate::compare(str("title"), Op::BeginsWith, str("plan"))))
            report->deleteObject(item);
        const QString title = str("plan %1").arg(round);
        report->insertNewObject(str("Item"))->setValue(title, str("title"));
        SaveResult result;
        Error error;
        ASSERT_TRUE(report->save(&error, &result)) << error.localizedDescription().toStdString();
        main.mergeChangesFromSave(result);
        const QString mainTitle = str("main %1").arg(round);
        // Inserted after the merge, so it is still unsaved when the next round clones it. The
        // report then saves a copy of an object that main also holds.
        main.insertNewObject(str("Item"))->setValue(mainTitle, str("title"));
        // Mirrors the report's deletion. After round two the list holds kept, main 1, main 2 and
        // plan 2.
        expected.removeIf([](const QString &t) { return t.startsWith(str("plan")); });
        expected << title << mainTitle;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(titles(main.fetch(str("Item"), {}, {SortDescriptor(str("title"))})), expected) << round;
    }
    // Insert returns false in second when the key is already present, which is how a shared key is
    // caught. The item added after the last merge still has a temporary id and is passed over.
    std::set<int64_t> keys;
    for (ManagedObject *item : main.fetch(str("Item")))
        if (!item->objectId().isTemporary())
            EXPECT_TRUE(keys.insert(item->objectId().key()).second) << item->objectId().key();
}

TEST_F(Household, AReportContextFreesDroppedObjectsWithoutLeavingPointersToThem)
{
    auto report = main->cloneForReport();
    ManagedObject *ann = ownerNamed(*report, "Ann");
    ManagedObject *profile = report->insertNewObject(str("Profile"));
    ann->setValue(QVariant::fromValue(profile),
                  str("profile")); // the profile side denies, so nothing nullifies
    // The profile is inserted and deleted with no save in between, and Ann's link still points to
    // it when the save begins.
    report->deleteObject(profile);
    Error error;
    ASSERT_TRUE(report->save(&error)) << error.localizedDescription().toStdString();
    // The dropped profile may be freed by the save, so Ann's link must be empty by now or it would
    // point to released memory.
    EXPECT_EQ(ann->value(str("profile")).value<ManagedObject *>(), nullptr);
    // Rollback must not bring the old link back either. Following profile.bio would then read the
    // freed object, where an empty link gives nothing.
    report->rollback();
    EXPECT_EQ(ann->valueForKeyPath(str("profile.bio")), QVariant());
}

TEST_F(Household, AnObjectPendingInBothContextsIsWrittenOnceWhicheverSavesFirst)
{
    // Both orders run on the same document, so the second round starts from what the first one
    // left. The names differ so that each round counts its own owner.
    for (bool mainFirst : {true, false}) {
        ManagedObject *pending = main->insertNewObject(str("Owner"));
        pending->setValue(mainFirst ? str("Main first") : str("Report first"), str("name"));
        auto report = main->cloneForReport();
        // The copy is found by the temporary id it shares with main's object. The extra note gives
        // the report a change of its own to save.
        report->objectWithId(pending->objectId())->setValue(str("planned"), str("note"));
        Error error;
        SaveResult fromReport;
        if (mainFirst) {
            ASSERT_TRUE(main->save(&error));
            // By now main has written the row, while the report took its copy when the object was
            // still an unsaved insert. It must not add a second row.
            ASSERT_TRUE(report->save(&error, &fromReport)) << error.localizedDescription().toStdString();
        } else {
            ASSERT_TRUE(report->save(&error, &fromReport));
            // The reverse case: main still holds the object as unsaved and has not been told that
            // the report wrote it.
            ASSERT_TRUE(main->save(&error)) << error.localizedDescription().toStdString(); // before merging
        }
        // Comes after both saves in either order. Main already holds the object, so merging must
        // not add another one.
        main->mergeChangesFromSave(fromReport);
        const char *name = mainFirst ? "Main first" : "Report first";
        auto reopened = ObjectContext::openDocument(testModel(), main->storePath(), &error);
        ASSERT_TRUE(reopened);
        // Counts in the file first and in main's memory afterwards. A count of two in the file
        // means a double write, and a count of two in main alone points to the merge.
        EXPECT_EQ(reopened->fetch(str("Owner"), Predicate::compare(str("name"), Op::Equal, str(name))).size(),
                  1)
            << name;
        EXPECT_EQ(main->fetch(str("Owner"), Predicate::compare(str("name"), Op::Equal, str(name))).size(), 1)
            << name;
    }
}
