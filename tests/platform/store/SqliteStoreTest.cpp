/*
 * Saves object graphs to SQLite document files and checks what comes back, what a failed save
 * leaves behind and which files are refused. The fixture gives each test an empty temporary
 * directory and one document path. Tests usually write a document, open it in a new context, and
 * compare values or a digest of the file's bytes before and after an operation. Failures are
 * provoked through values that validation rejects and through write hooks that turn down chosen
 * SQL statements. One test reads the file directly through the SQLite C interface to check its
 * layout.
 */
#include "StoreTestHelpers.h"
#include "TestModel.h"

#include "platform/Decimal.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/SqliteStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class Document : public ::testing::Test
{
protected:
    // The directory and all that was written into it are removed when the fixture is destroyed.
    QTemporaryDir dir;
    QString path;
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(str("household.cvl3"));
    }
    // Reads the file into a context of its own, so checks on it see what was stored and not what
    // another context still holds in memory. It uses EXPECT because ASSERT cannot be used in a
    // function that returns a value; on failure the caller receives null.
    std::unique_ptr<ObjectContext> reopen()
    {
        Error error;
        auto context = ObjectContext::openDocument(testModel(), path, &error);
        EXPECT_TRUE(context) << error.localizedDescription().toStdString();
        return context;
    }
    // A saved document with one owner holding an item, a sub-item, a tag and a profile.
    void writeSmallDocument()
    {
        // The file ends up with two objects, the owner Ann and the item lamp linked to her. The
        // context goes away on return, so tests start from the file alone.
        ObjectContext context(testModel());
        ManagedObject *ann = context.insertNewObject(str("Owner"));
        ann->setValue(str("Ann"), str("name"));
        ManagedObject *lamp = context.insertNewObject(str("Item"));
        lamp->setValue(str("lamp"), str("title"));
        lamp->setValue(QVariant::fromValue(ann), str("owner"));
        Error error;
        ASSERT_TRUE(context.saveAs(path, &error)) << error.localizedDescription().toStdString();
    }
    // Lists whatever lies beside the document, hidden files included, so a journal or temporary
    // file left by a save is noticed.
    QStringList sideFiles() const
    {
        QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(str("household.cvl3"));
        return names;
    }
};

} // namespace

TEST_F(Document, EveryAttributeTypeAndRelationshipSurvivesTheFile)
{
    // The 250 milliseconds would reveal a time stored in whole seconds, and UTC keeps the
    // comparison independent of the machine's time zone.
    const QDateTime stamp(QDate(2023, 11, 5), QTime(14, 30, 15, 250), Qt::UTC);
    // A map with nested types. The decimal has far more digits than a double can carry, so it
    // survives only if the archive stores it exactly.
    const QVariantMap extras{
        {str("list"), QVariantList{qlonglong(1), str("two")}},
        {str("flag"), true},
        {str("exact"), QVariant::fromValue(Decimal::parse(u"0.10000000000000000000000000000000000001"))}};
    {
        // The block destroys the writing context before the file is opened again.
        ObjectContext context(testModel());
        ManagedObject *ann = context.insertNewObject(str("Owner"));
        // Quotes, a semicolon and SQL words must come back as plain text, which fails if values
        // are pasted into statements unescaped.
        ann->setValue(str("Ann \"O'Neil\"; DROP TABLE Owner; ☃"), str("name"));
        ann->setValue(QVariant::fromValue(Decimal::parse(u"-12345678901234567890.123456789")),
                      str("balance"));
        ann->setValue(QDate(1, 1, 1), str("opened"));
        ann->setValue(stamp, str("stamp"));
        // The length is given because the first byte is zero, and a constructor that looks for a
        // terminator would stop there with an empty array.
        ann->setValue(QByteArray("\x00\x01\xff", 3), str("photo"));
        ann->setValue(0.1, str("rate"));
        // This is 1099511627776, beyond the range of 32 bits, so a narrowed column or conversion
        // would lose it.
        ann->setValue(qint64(1) << 40, str("count"));
        ann->setValue(false, str("active"));
        ann->setValue(extras, str("extras"));
        // Expected not to come back: after reopening, the attribute holds what the fetch hook puts
        // there.
        ann->setValue(str("not stored"), str("scratch"));
        ManagedObject *profile = context.insertNewObject(str("Profile"));
        profile->setValue(QVariant::fromValue(ann), str("owner"));
        ManagedObject *lamp = context.insertNewObject(str("Item"));
        lamp->setValue(str("lamp"), str("title"));
        lamp->setValue(QDate(4001, 1, 1), str("due"));
        ManagedObject *desk = context.insertNewObject(str("SubItem"));
        desk->setValue(str("desk"), str("title"));
        for (ManagedObject *item : {lamp, desk})
            item->setValue(QVariant::fromValue(ann), str("owner"));
        ManagedObject *red = context.insertNewObject(str("Tag"));
        red->setValue(str("red"), str("label"));
        red->setValue(QVariant::fromValue(desk), str("favorite")); // into an entity with sub-entities
        ann->addObjectToMany(red, str("tags"));
        Error error;
        ASSERT_TRUE(context.saveAs(path, &error)) << error.localizedDescription().toStdString();
    }
    // The counter is static and shared by the process, so it is cleared right before the open that
    // it measures. One owner is stored, hence one awakening.
    TestOwner::fetchAwakenings = 0;
    auto context = reopen();
    ASSERT_TRUE(context);
    EXPECT_EQ(TestOwner::fetchAwakenings, 1);
    EXPECT_FALSE(context->hasChanges()) << "loading and fetch hooks are not changes";
    // The owner is found by its large count, so the search itself depends on that number having
    // survived.
    ManagedObject *ann = only(*context, "Owner", "count", qint64(1) << 40);
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->value(str("name")).toString(), str("Ann \"O'Neil\"; DROP TABLE Owner; ☃"));
    EXPECT_EQ(ann->value(str("balance")).value<Decimal>().toString(), str("-12345678901234567890.123456789"));
    EXPECT_EQ(ann->value(str("opened")).toDate(), QDate(1, 1, 1));
    EXPECT_EQ(ann->value(str("stamp")).toDateTime(), stamp);
    EXPECT_EQ(ann->value(str("photo")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    // Exact equality is intended: the same double must return, not a nearby one from a shortened
    // decimal text.
    EXPECT_EQ(ann->value(str("rate")).toDouble(), 0.1);
    // Comparing variants tells a stored false from a missing value, since toBool would give false
    // for both.
    EXPECT_EQ(ann->value(str("active")), QVariant(false));
    EXPECT_EQ(ann->value(str("extras")).toMap(), extras);
    EXPECT_EQ(ann->value(str("scratch")).toString(), str("awake"))
        << "transient: default, then the fetch hook";
    EXPECT_FALSE(ann->objectId().isTemporary());

    // Asking for Item also finds the desk, which is a SubItem, and the loaded object must keep its
    // own entity.
    ManagedObject *desk = only(*context, "Item", "title", str("desk"));
    ManagedObject *lamp = only(*context, "Item", "title", str("lamp"));
    ASSERT_TRUE(desk && lamp);
    EXPECT_EQ(desk->entity()->name(), str("SubItem"));
    EXPECT_EQ(lamp->value(str("due")).toDate(), QDate(4001, 1, 1));
    EXPECT_EQ(ann->valueForKeyPath(str("items.title")).toList().size(), 2);
    // Goes to the profile and back to the owner, so both directions of the one-to-one link have to
    // be restored.
    EXPECT_EQ(ann->valueForKeyPath(str("profile.owner.name")), ann->value(str("name")));
    EXPECT_EQ(ann->valueForKeyPath(str("tags.label")), QVariantList{str("red")});
    EXPECT_EQ(ann->valueForKeyPath(str("tags.favorite")), QVariantList{QVariant::fromValue(desk)});
    // Follows two links backwards, from the desk to the tag that favors it and on to the tag's
    // owners, though neither was set from this side.
    EXPECT_EQ(desk->valueForKeyPath(str("favoredBy.owners.name")), QVariantList{ann->value(str("name"))});
    EXPECT_TRUE(sideFiles().isEmpty()) << sideFiles().join(u' ').toStdString();
}

TEST_F(Document, SavingWritesOnlyTheChangesAndGivesPermanentIds)
{
    writeSmallDocument();
    auto context = reopen();
    ManagedObject *ann = only(*context, "Owner", "name", str("Ann"));
    ManagedObject *lamp = only(*context, "Item", "title", str("lamp"));
    ASSERT_TRUE(ann && lamp);
    // Kept for the end of the test, where the key has to find the same row in another context.
    const ObjectId lampId = lamp->objectId();
    ann->setValue(str("Anna"), str("name"));
    ManagedObject *bob = context->insertNewObject(str("Owner"));
    bob->setValue(str("Bob"), str("name"));
    lamp->setValue(QVariant::fromValue(bob), str("owner"));
    // Taken before the save, because saving replaces the id held by the object.
    const ObjectId temporary = bob->objectId();
    // Ann's items count as changed although she was not touched directly: giving the lamp to Bob
    // took it off her list. The keys come sorted, as they do from any QMap.
    EXPECT_EQ(ann->changedValues().keys(), (QStringList{str("items"), str("name")}));
    EXPECT_EQ(ann->committedValues({str("name")}).value(str("name")).toString(), str("Ann"));
    SaveResult result;
    Error error;
    ASSERT_TRUE(context->save(&error, &result)) << error.localizedDescription().toStdString();
    EXPECT_FALSE(bob->objectId().isTemporary());
    EXPECT_EQ(context->objectWithId(bob->objectId()), bob);
    // The temporary id must stop working once the permanent one is in place.
    EXPECT_EQ(context->objectWithId(temporary), nullptr);
    EXPECT_EQ(result.inserted.size(), 1);
    EXPECT_EQ(result.inserted.first().temporaryId, temporary);
    // The two updates are Ann, with a new name, and the lamp, with a new owner. Bob is counted
    // among the inserted.
    EXPECT_EQ(result.updated.size(), 2);
    EXPECT_TRUE(ann->changedValues().isEmpty());
    EXPECT_FALSE(context->hasChanges());

    // The lamp belongs to Bob by now, so deleting Ann must leave both the lamp and its link to him
    // in the file.
    context->deleteObject(ann);
    ASSERT_TRUE(context->save(&error));
    auto again = reopen();
    EXPECT_EQ(again->fetch(str("Owner")).size(), 1);
    // An id pairs an entity with a key. The entity is looked up in the new context's model and the
    // key comes from the earlier id.
    ManagedObject *reloadedLamp =
        again->objectWithId(ObjectId(again->model().entity(str("Item")), lampId.key()));
    ASSERT_NE(reloadedLamp, nullptr);
    EXPECT_EQ(reloadedLamp->valueForKeyPath(str("owner.name")).toString(), str("Bob"));
}

TEST_F(Document, ValidationFailuresChainIntoOneErrorAndWriteNothing)
{
    writeSmallDocument();
    const QByteArray before = digest(path);
    auto context = reopen();
    ManagedObject *ann = only(*context, "Owner", "name", str("Ann"));
    // The name bad is one that validation rejects. Two owners carry it, which gives the two
    // detailed errors expected below.
    ann->setValue(str("bad"), str("name"));
    ManagedObject *second = context->insertNewObject(str("Owner"));
    second->setValue(str("bad"), str("name"));
    ManagedObject *nameless = context->insertNewObject(str("Owner")); // validation fills in "Unnamed"
    Error error;
    EXPECT_FALSE(context->save(&error));
    EXPECT_TRUE(error.isCompound());
    EXPECT_EQ(error.detailedErrors().size(), 2);
    EXPECT_EQ(error.code(), Error::ValidationCode);
    EXPECT_EQ(digest(path), before);
    EXPECT_TRUE(second->objectId().isTemporary());
    EXPECT_TRUE(context->hasChanges());
    // The replacement name is not applied while other objects fail, so a refused save leaves this
    // object as it was.
    EXPECT_FALSE(nameless->value(str("name")).isValid()) << "replacements wait for a save that passes";

    // Valid names are enough for the same context to be saved after the refusal; it need not be
    // reopened.
    ann->setValue(str("Ann"), str("name"));
    second->setValue(str("Second"), str("name"));
    ASSERT_TRUE(context->save(&error));
    EXPECT_EQ(nameless->value(str("name")).toString(), str("Unnamed"));
    EXPECT_NE(only(*reopen(), "Owner", "name", str("Unnamed")), nullptr);
}

TEST_F(Document, AFailedWriteLeavesTheFileAndTheContextAsTheyWere)
{
    writeSmallDocument();
    const QByteArray before = digest(path);
    auto context = reopen();
    ManagedObject *ann = only(*context, "Owner", "name", str("Ann"));
    ann->setValue(str("Anna"), str("name"));
    ManagedObject *bob = context->insertNewObject(str("Owner"));
    bob->setValue(str("Bob"), str("name"));
    context->deleteObject(only(*context, "Item", "title", str("lamp")));
    // The disk refuses the first new row, after the deletion already went through.
    int writes = 0;
    // The hook answers true to let a statement run. Anything but an INSERT passes; the first
    // INSERT raises writes to 1, and 1 < 1 is false, so it is refused.
    context->store()->setWriteHook(
        [&](const QString &sql) { return !sql.startsWith(u"INSERT") || ++writes < 1; });
    Error error;
    EXPECT_FALSE(context->save(&error));
    EXPECT_EQ(error.domain(), SqliteStore::ErrorDomain);
    EXPECT_FALSE(error.localizedDescription().isEmpty());
    // The deletion had already run, so equal bytes mean it was rolled back together with the rest.
    EXPECT_EQ(digest(path), before);
    EXPECT_TRUE(sideFiles().isEmpty());
    // Bob must not keep a permanent id for a row that was not stored, and the pending edits have
    // to remain for the next attempt.
    EXPECT_TRUE(bob->objectId().isTemporary());
    EXPECT_TRUE(context->hasChanges());
    EXPECT_EQ(ann->changedValues().value(str("name")).toString(), str("Anna"));

    // An empty hook lifts the refusal. The old one refers to the local counter, so it must not
    // stay behind after the test ends.
    context->store()->setWriteHook({});
    ASSERT_TRUE(context->save(&error)) << error.localizedDescription().toStdString();
    auto again = reopen();
    EXPECT_NE(only(*again, "Owner", "name", str("Bob")), nullptr);
    // The retry must repeat the deletion too, since the first attempt was undone in the file.
    EXPECT_TRUE(again->fetch(str("Item")).isEmpty());
}

TEST_F(Document, AFailedSaveAsLeavesTheExistingFileUntouched)
{
    writeSmallDocument();
    const QByteArray before = digest(path);
    auto context = reopen();
    only(*context, "Owner", "name", str("Ann"))->setValue(str("Anna"), str("name"));
    // This hook is set on the class and not on one store, so it would stay in force for later
    // saves. It turns down rows for Item and lets the other statements through, which makes the
    // new file fail partway.
    SqliteStore::setFreshFileWriteHook(
        [](const QString &sql) { return !sql.startsWith(u"INSERT INTO \"Item\""); });
    Error error;
    EXPECT_FALSE(context->saveAs(path, &error));
    // Cleared straight after the call, before the checks, so the second saveAs below can succeed.
    SqliteStore::setFreshFileWriteHook({});
    EXPECT_EQ(digest(path), before);
    // The partly written file must be gone as well, not just kept apart from the document.
    EXPECT_TRUE(sideFiles().isEmpty()) << sideFiles().join(u' ').toStdString();
    ASSERT_TRUE(context->saveAs(path, &error));
    EXPECT_NE(only(*reopen(), "Owner", "name", str("Anna")), nullptr);
    EXPECT_TRUE(sideFiles().isEmpty());
}

TEST_F(Document, FilesThatAreNotOurDocumentsAreRefusedAndNeverChanged)
{
    writeSmallDocument();
    // Each row produces a file at the given path and names the error code expected when it is
    // opened.
    struct Case
    {
        const char *label;
        std::function<void(const QString &)> make;
        SqliteStore::ErrorCode code;
    } cases[] = {
        {"plain text",
         [](const QString &p) {
             QFile f(p);
             f.open(QIODevice::WriteOnly);
             f.write("hello, not a database\n");
         },
         SqliteStore::NotADocument},
        {"someone else's database",
         [](const QString &p) {
             // A sound SQLite file with a foreign table is not a document, which is a different
             // answer from a damaged one.
             EXPECT_TRUE(runSql(p, "CREATE TABLE notes(x); INSERT INTO notes VALUES (1);"));
         },
         SqliteStore::NotADocument},
        {"newer version",
         [&](const QString &p) {
             // Starts from a good document and raises both places that hold the version, so the
             // number alone causes the refusal.
             QFile::copy(path, p);
             EXPECT_TRUE(runSql(p, "UPDATE \"CorvalenStore\" SET value = 99 WHERE key = 'schemaVersion'; "
                                   "PRAGMA user_version = 99;"));
         },
         SqliteStore::UnknownVersion},
        {"damaged pages",
         [&](const QString &p) {
             QFile::copy(path, p);
             QFile f(p);
             f.open(QIODevice::ReadWrite);
             const qint64 size = f.size();
             // Overwrites the second half and leaves the header in the first half intact. A file
             // of 40960 bytes keeps bytes 0 to 20479, so it still looks like a document at its
             // start.
             f.seek(size / 2);
             f.write(QByteArray(int(size / 2), '\x5a'));
         },
         SqliteStore::Damaged},
        {"missing", [](const QString &) {}, SqliteStore::CannotOpen},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case has its own file, from candidate0 on, so nothing left by one case can affect
        // the next.
        const QString candidate = dir.filePath(QStringLiteral("candidate%1.cvl3").arg(n++));
        c.make(candidate);
        const QByteArray before = digest(candidate);
        Error error;
        EXPECT_EQ(ObjectContext::openDocument(testModel(), candidate, &error), nullptr) << c.label;
        EXPECT_EQ(error.code(), int(c.code)) << c.label << ": " << error.localizedDescription().toStdString();
        EXPECT_FALSE(error.localizedDescription().isEmpty()) << c.label;
        EXPECT_EQ(digest(candidate), before) << c.label;
        // SQLite names its rollback journal after the database with this suffix, so finding one
        // would mean the refused open had begun to write.
        EXPECT_FALSE(QFile::exists(candidate + str("-journal"))) << c.label;
    }
}

TEST_F(Document, TheFileCarriesItsMagicAndVersionAndNoSideFiles)
{
    writeSmallDocument();
    sqlite3 *db = nullptr;
    // Opens the file without going through the store, read-only, so the check itself cannot alter
    // what it inspects.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    // Returns the first column of the first row as text, or an empty string when there is no row.
    // The text is copied into the QString before the statement is finalized, because SQLite frees
    // its buffer then.
    auto scalar = [&](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        QString value;
        if (sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    };
    EXPECT_EQ(scalar("PRAGMA user_version"), QString::number(SqliteStore::SchemaVersion));
    // Write-ahead logging is recorded in the file and would be reported here; it keeps extra files
    // beside the database while in use.
    EXPECT_EQ(scalar("PRAGMA journal_mode"), str("delete"));
    EXPECT_EQ(scalar("SELECT value FROM CorvalenStore WHERE key = 'magic'"), SqliteStore::Magic);
    // Ann was saved without a balance being set, so this is the default value. The type shows that
    // it is kept as text and not as a floating-point number.
    EXPECT_EQ(scalar("SELECT typeof(balance) || ':' || balance FROM Owner"), str("text:0"))
        << "decimals as exact text";
    sqlite3_close(db);
    EXPECT_TRUE(sideFiles().isEmpty());
}

TEST_F(Document, AValueTheArchiveCannotHoldIsRefusedRatherThanLost)
{
    writeSmallDocument();
    const QByteArray before = digest(path);
    auto context = reopen();
    ManagedObject *ann = only(*context, "Owner", "name", str("Ann"));
    // Setting the value succeeds, because extras takes a variant of any type at this point; the
    // refusal comes when the context is saved.
    ann->setValue(QVariant::fromValue(QPoint(1, 2)), str("extras"));
    Error error;
    EXPECT_FALSE(context->save(&error));
    EXPECT_EQ(error.code(), Error::ValidationCode);
    // The message has to name the attribute, so that the reader can tell which value stopped the
    // save.
    EXPECT_TRUE(error.localizedDescription().contains(str("extras")))
        << error.localizedDescription().toStdString();
    EXPECT_EQ(digest(path), before);
}
