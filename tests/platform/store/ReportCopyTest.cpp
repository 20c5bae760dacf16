/*
 * Checks that a context and the report copy cloned from it stay independent, and that the copy
 * still finds its objects by id after an edit. One seed document is written per test, and each
 * round works on its own file copied from it. A round opens that file, leaves several kinds of
 * unsaved change in the context, clones it and applies one edit from a shared table. The first
 * test compares text snapshots of both contexts around the edit; the second compares id lookups
 * with a plain scan of the objects held.
 */
#include "StoreTestHelpers.h"
#include "TestModel.h"

#include "platform/Decimal.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

// A report copy and the context it was copied from share nothing they could see: whatever one of
// them does after the copy, the other still holds what it held.
namespace {

// Callers use the result at once without a null check, so the text must match an object as it
// stands at that moment. After openEdited the owner saved as Ann has to be asked for as Anna.
ManagedObject *named(ObjectContext &context, const char *entity, const char *key, const char *text)
{
    return only(context, entity, key, str(text));
}

// Keeps the list order, so a reordered to-many reads as a difference. A null entry becomes a dash,
// which is how an empty to-one shows up in a snapshot.
QString ids(const QList<ManagedObject *> &objects)
{
    QStringList list;
    for (const ManagedObject *object : objects)
        list.append(object ? object->objectId().toString() : str("-"));
    return list.join(str(","));
}

QString text(const QVariant &value)
{
    // Decimal is a custom type to QVariant, whose own toString has no built-in conversion for it.
    // Without this branch two different amounts could read alike.
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().toString();
    return value.toString();
}

// Everything either context could show of its objects, one line each: values, last saved values,
// links in their order, and state, deleted objects included.
std::string contents(ObjectContext &context)
{
    // Deleted objects are added from their own list, so an object that moves between the two lists
    // stays in the snapshot and gains the word deleted.
    QList<ManagedObject *> objects = context.registeredObjects();
    objects += context.deletedObjects();
    QStringList lines;
    for (ManagedObject *object : objects) {
        QStringList fields{object->objectId().toString()};
        // Inserted is tested first, so an object that reports both states counts as inserted.
        fields << (object->isInserted()  ? str("inserted")
                   : object->isUpdated() ? str("updated")
                                         : str("saved"));
        if (object->isDeleted())
            fields << str("deleted");
        const QVariantMap saved = object->committedValues();
        for (const AttributeDescription *attribute : object->entity()->attributes()) {
            fields << attribute->name + str("=") + text(object->value(attribute->name));
            // An attribute without a saved value adds no field, which keeps "nothing saved"
            // distinct from "saved as empty".
            if (saved.contains(attribute->name))
                fields << str("saved ") + attribute->name + str("=") + text(saved.value(attribute->name));
        }
        for (const RelationshipDescription *relationship : object->entity()->relationships()) {
            // A to-one is wrapped in a list of one, so both kinds of link go through ids() and
            // print in the same form.
            fields << relationship->name + str("=") +
                          (relationship->toMany ? ids(object->toMany(relationship->index).toList())
                                                : ids({object->toOne(relationship->index)}));
        }
        lines << fields.join(str(" "));
    }
    // Sorting removes the order in which a context happens to list its objects. The order of links
    // still counts, because it lies inside a line.
    std::sort(lines.begin(), lines.end());
    return lines.join(str("\n")).toStdString();
}

// One row of the table that both tests walk through.
struct Edit
{
    const char *what;
    bool onCopy; // made in the copy, or in the context copied
    // Receives the context to change and looks its objects up by content. A pointer captured
    // earlier would belong to one context, while the same edit has to work on either.
    std::function<void(ObjectContext &)> make;
};

// Each edit except the undo appears twice, once per side. The rows rely on the state openEdited
// leaves: the owner is called Anna, the item new is unsaved, and d is already deleted. Each row
// must also change the snapshot of its own context, or the first test fails.
const Edit Edits[] = {
    {"a saved value", false,
     [](ObjectContext &c) { named(c, "Owner", "name", "Bob")->setValue(str("Rob"), str("name")); }},
    {"a saved value", true,
     [](ObjectContext &c) { named(c, "Owner", "name", "Bob")->setValue(str("Rob"), str("name")); }},
    {"a value set without notices", false,
     [](ObjectContext &c) { named(c, "Item", "title", "a")->setPrimitiveValue(str("z"), str("title")); }},
    {"a value set without notices", true,
     [](ObjectContext &c) { named(c, "Item", "title", "a")->setPrimitiveValue(str("z"), str("title")); }},
    {"a value already changed", false,
     [](ObjectContext &c) { named(c, "Owner", "name", "Anna")->setValue(str("Annie"), str("name")); }},
    {"a value already changed", true,
     [](ObjectContext &c) { named(c, "Owner", "name", "Anna")->setValue(str("Annie"), str("name")); }},
    {"a transient value", false,
     [](ObjectContext &c) { named(c, "Owner", "name", "Bob")->setValue(str("later"), str("scratch")); }},
    {"a transient value", true,
     [](ObjectContext &c) { named(c, "Owner", "name", "Bob")->setValue(str("later"), str("scratch")); }},
    {"an object inserted but not saved", false,
     [](ObjectContext &c) { named(c, "Item", "title", "new")->setValue(7, str("amount")); }},
    {"an object inserted but not saved", true,
     [](ObjectContext &c) { named(c, "Item", "title", "new")->setValue(7, str("amount")); }},
    {"a to-many", false,
     [](ObjectContext &c) {
         // Setting the to-one on the item moves it from Anna's list to Bob's, so one call alters
         // the to-many of two owners.
         named(c, "Item", "title", "a")
             ->setValue(QVariant::fromValue(named(c, "Owner", "name", "Bob")), str("owner"));
     }},
    {"a to-many", true,
     [](ObjectContext &c) {
         named(c, "Item", "title", "a")
             ->setValue(QVariant::fromValue(named(c, "Owner", "name", "Bob")), str("owner"));
     }},
    {"a deletion", false,
     [](ObjectContext &c) {
         // Item c comes from the saved file, unlike the item new, which two later rows delete
         // without it ever having been saved.
         c.deleteObject(named(c, "Item", "title", "c"));
         c.processPendingChanges();
     }},
    {"a deletion", true,
     [](ObjectContext &c) {
         c.deleteObject(named(c, "Item", "title", "c"));
         c.processPendingChanges();
     }},
    {"an unsaved object deleted", false,
     [](ObjectContext &c) { c.deleteObject(named(c, "Item", "title", "new")); }},
    {"an unsaved object deleted", true,
     [](ObjectContext &c) { c.deleteObject(named(c, "Item", "title", "new")); }},
    {"a rollback", false, [](ObjectContext &c) { c.rollback(); }},
    {"a rollback", true, [](ObjectContext &c) { c.rollback(); }},
    {"an undo", false, [](ObjectContext &c) { c.undoManager()->undo(); }},
    {"a save", false,
     [](ObjectContext &c) {
         // A failed ASSERT leaves the lambda only, and the calling test carries on with its
         // comparisons. A save shows in the snapshot through states and ids: the inserted item
         // becomes saved.
         Error error;
         ASSERT_TRUE(c.save(&error)) << error.localizedDescription().toStdString();
     }},
    {"a save", true,
     [](ObjectContext &c) {
         Error error;
         ASSERT_TRUE(c.save(&error)) << error.localizedDescription().toStdString();
     }},
};

// Saved: Ann with items a, b, c; Bob with item d.
void writeSeed(const QString &seedPath)
{
    {
        // Saved: Ann with items a, b, c; Bob with item d.
        ObjectContext seed(testModel());
        ManagedObject *ann = seed.insertNewObject(str("Owner"));
        ann->setValue(str("Ann"), str("name"));
        ManagedObject *bob = seed.insertNewObject(str("Owner"));
        bob->setValue(str("Bob"), str("name"));
        for (const char *title : {"a", "b", "c", "d"}) {
            ManagedObject *item = seed.insertNewObject(str("Item"));
            item->setValue(str(title), str("title"));
            // Amounts follow the letters: a gets 1, b gets 2, c gets 3 and d gets 4.
            item->setValue(QVariant::fromValue(Decimal(int64_t(title[0] - 'a' + 1))), str("amount"));
            item->setValue(QVariant::fromValue(title[0] == 'd' ? bob : ann), str("owner"));
        }
        Error error;
        // A failure here returns from this function and not from the test. The test then stops at
        // its own assertion, when copying the seed file fails.
        ASSERT_TRUE(seed.saveAs(seedPath, &error));
    }
}

// The seed opened, with what is unsaved when it is copied: an edit (undoable), a transient value,
// a new object, a deletion.
std::unique_ptr<ObjectContext> openEdited(const QString &path)
{
    // Gives null when the document cannot be opened, which both tests assert on before cloning.
    Error error;
    std::unique_ptr<ObjectContext> main = ObjectContext::openDocument(testModel(), path, &error);
    if (!main)
        return nullptr;
    named(*main, "Owner", "name", "Ann")->setValue(str("Anna"), str("name"));
    // The lookup uses the new name, because the line above has just changed it.
    named(*main, "Owner", "name", "Anna")->setValue(str("seen"), str("scratch"));
    ManagedObject *fresh = main->insertNewObject(str("Item"));
    fresh->setValue(str("new"), str("title"));
    fresh->setValue(QVariant::fromValue(named(*main, "Owner", "name", "Anna")), str("owner"));
    // Item d is Bob's only item, so the deletion concerns an owner that has no direct edit of its
    // own.
    main->deleteObject(named(*main, "Item", "title", "d"));
    // Runs after the last edit, so the clone is taken from a context whose changes have been
    // processed.
    main->processPendingChanges();
    return main;
}

} // namespace

TEST(ReportCopy, NeitherSideSeesTheOthersEditsMadeAfterTheCopy)
{
    QTemporaryDir dir;
    const QString seedPath = dir.filePath(str("seed.cvl3"));
    writeSeed(seedPath);
    int round = 0;
    for (const Edit &edit : Edits) {
        const std::string label = std::string(edit.what) + (edit.onCopy ? " in the copy" : " in the source");
        // QFile::copy refuses to overwrite, so each round needs a new name: doc1, doc2 and so on.
        // Separate files also keep the save rows from altering what later rounds start from.
        const QString path = dir.filePath(str("doc%1.cvl3").arg(++round));
        ASSERT_TRUE(QFile::copy(seedPath, path));
        std::unique_ptr<ObjectContext> main = openEdited(path);
        ASSERT_TRUE(main);
        std::unique_ptr<ObjectContext> copy = main->cloneForReport();
        // From here on the code speaks of the edited side and the other side, so one body serves
        // both directions.
        ObjectContext &edited = edit.onCopy ? *copy : *main;
        ObjectContext &other = edit.onCopy ? *main : *copy;
        // Both snapshots are taken after the clone and before the edit; taken earlier, they would
        // mix the effect of cloning with that of the edit.
        const std::string before = contents(other);
        const std::string editedBefore = contents(edited);
        edit.make(edited);
        // Guards against an empty pass: an edit that did nothing would leave the other side
        // unchanged as well.
        EXPECT_NE(contents(edited), editedBefore) << label << ": the edit changed nothing";
        EXPECT_EQ(contents(other), before) << label;
    }
}

// A copy finds its objects by id however it was changed first: what it holds under its ids or
// their saved successors, and nothing under the id of an object that left it.
TEST(ReportCopy, FindsItsObjectsByIdAfterAnyFirstEdit)
{
    QTemporaryDir dir;
    const QString seedPath = dir.filePath(str("seed.cvl3"));
    writeSeed(seedPath);
    int round = 0;
    for (const Edit &edit : Edits) {
        if (!edit.onCopy)
            continue;
        const QString path = dir.filePath(str("doc%1.cvl3").arg(++round));
        ASSERT_TRUE(QFile::copy(seedPath, path));
        std::unique_ptr<ObjectContext> main = openEdited(path);
        ASSERT_TRUE(main);
        std::unique_ptr<ObjectContext> copy = main->cloneForReport();
        // Ids are collected before the edit, so the list includes those that a save replaces or a
        // deletion removes.
        QList<ObjectId> before;
        for (ManagedObject *object : main->registeredObjects() + main->deletedObjects())
            before.append(object->objectId());
        edit.make(*copy);
        const QList<ManagedObject *> held = copy->registeredObjects() + copy->deletedObjects();
        for (const ObjectId &id : before) {
            // The scan gives the reference answer, and null is a valid one. After a save the item
            // new has left its temporary id, so looking up that id must find nothing.
            ManagedObject *expected = nullptr;
            for (ManagedObject *object : held)
                if (object->objectId() == id)
                    expected = object;
            EXPECT_EQ(copy->objectWithId(id), expected) << edit.what << ": " << id.toString().toStdString();
        }
        // The reverse direction covers ids that did not exist before the edit, such as the
        // permanent one given by a save.
        for (ManagedObject *object : held)
            EXPECT_EQ(copy->objectWithId(object->objectId()), object)
                << edit.what << ": " << object->objectId().toString().toStdString();
    }
}
