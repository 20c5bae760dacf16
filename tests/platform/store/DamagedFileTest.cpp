/*
 * Saves a small household document, then damages copies of it or its surroundings and checks what
 * opening makes of them. Faults must give a null context and a precise message, with the file's
 * bytes unchanged. The other tests cover recovery from an interrupted change, files of other
 * programs or newer formats, leftover temporary files, and saving through a symbolic link. The
 * fixture saves the document before each test, and file contents are compared by digest.
 */
#include "StoreTestHelpers.h"
#include "TestModel.h"

#include "platform/store/ObjectContext.h"
#include "platform/store/SqliteStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Files damaged or tampered with after they were saved: each one is refused whole, with a
// message naming the file and the fault, and is left exactly as it was.
namespace {

class DamagedFiles : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path;

    // Ann owns a lamp and a shelf (a sub-item), has a profile and the tag "home", whose favourite
    // is the shelf: every kind of link the store writes.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(str("household.cvl3"));
        ObjectContext context(testModel());
        ManagedObject *ann = context.insertNewObject(str("Owner"));
        ann->setValue(str("Ann"), str("name"));
        ManagedObject *lamp = context.insertNewObject(str("Item"));
        lamp->setValue(str("lamp"), str("title"));
        // Links to other objects are set as pointers wrapped in a QVariant, under the name of the
        // relationship.
        lamp->setValue(QVariant::fromValue(ann), str("owner"));
        ManagedObject *shelf = context.insertNewObject(str("SubItem"));
        shelf->setValue(str("shelf"), str("title"));
        shelf->setValue(QVariant::fromValue(ann), str("owner"));
        ManagedObject *profile = context.insertNewObject(str("Profile"));
        profile->setValue(QVariant::fromValue(ann), str("owner"));
        ManagedObject *tag = context.insertNewObject(str("Tag"));
        tag->setValue(str("home"), str("label"));
        tag->setValue(QVariant::fromValue(shelf), str("favorite"));
        // The to-many link is stored in the join table Owner_tags, which several cases below
        // damage.
        ann->addObjectToMany(tag, str("tags"));
        Error error;
        ASSERT_TRUE(context.saveAs(path, &error)) << error.localizedDescription().toStdString();
    }

    // Includes hidden entries, so that temporary files with a leading dot show up too; sorting by
    // name makes the list comparable.
    QStringList entries() const
    {
        return QDir(dir.path())
            .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Uses EXPECT because the fatal ASSERT macros need a function that returns void.
    QString copyNamed(const QString &name)
    {
        const QString copy = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(path, copy));
        return copy;
    }
};

struct Tampering
{
    const char *label;
    // May hold several statements, as the cases that replace a table with a view do.
    const char *sql;
    const char *mentions; // a word the message must carry
};

} // namespace

TEST_F(DamagedFiles, EveryTamperedFileIsRefusedWithItsFaultAndLeftAsItWas)
{
    // SQLite lets most columns hold a value of any type, so text can be written into an integer
    // column without an error and only the reader can object. A favourite may be an Item or a
    // SubItem, so its key means nothing without the entity stored beside it. A view over a table
    // that does not exist can be created, but fails when it is read, which gives the "could not be
    // read" cases.
    const Tampering cases[] = {
        {"a link naming the wrong entity", "UPDATE Tag SET favorite_entity = 'Owner'", "favorite"},
        {"a link naming an unknown entity", "UPDATE Tag SET favorite_entity = 'Nobody'", "Nobody"},
        {"a link into a family of entities without the entity named", "UPDATE Tag SET favorite_entity = NULL",
         "favorite"},
        {"a link to a missing row", "UPDATE Item SET owner_pk = 999 WHERE title = 'lamp'", "Owner 999"},
        {"a link to a missing sub-entity row", "UPDATE Tag SET favorite_pk = 999", "999"},
        {"a link key that is text", "UPDATE Item SET owner_pk = 'abc' WHERE title = 'lamp'", "owner"},
        {"an entity name without a key", "UPDATE Tag SET favorite_pk = NULL", "favorite"},
        {"an integer column holding text", "UPDATE Owner SET count = 'abc'", "count"},
        {"an integer column holding a huge real", "UPDATE Owner SET count = 1e300", "count"},
        {"an integer column holding a fraction", "UPDATE Owner SET count = 2.5", "count"},
        {"a boolean that is neither 0 nor 1", "UPDATE Owner SET active = 2", "active"},
        {"a boolean holding text", "UPDATE Owner SET active = 'yes'", "active"},
        {"a decimal that is not a number", "UPDATE Owner SET balance = 'lots'", "balance"},
        {"a decimal stored as bytes", "UPDATE Owner SET balance = X'01'", "balance"},
        {"a date that is no day", "UPDATE Owner SET opened = '2020-13-45'", "opened"},
        {"text stored as bytes", "UPDATE Owner SET name = X'416E6E'", "name"},
        {"data stored as text", "UPDATE Owner SET photo = 'abc'", "photo"},
        {"a missing table", "DROP TABLE Profile", "Profile"},
        {"a missing column", "ALTER TABLE Item DROP COLUMN due", "due"},
        {"a missing join table", "DROP TABLE Owner_tags", "Owner_tags"},
        {"a join row to a missing row", "INSERT INTO Owner_tags VALUES ('Owner', 1, 'Tag', 99)",
         "Owner_tags"},
        {"a join row to the wrong entity", "INSERT INTO Owner_tags VALUES ('Owner', 1, 'Item', 1)",
         "Owner_tags"},
        {"one side of a one-to-one cleared", "UPDATE Profile SET owner_pk = NULL", "do not agree"},
        {"a table that cannot be read", "DROP TABLE Item; CREATE VIEW Item AS SELECT * FROM Gone",
         "could not be read"},
        {"a join table that cannot be read",
         "DROP TABLE Owner_tags; CREATE VIEW Owner_tags AS SELECT * FROM Gone", "could not be read"},
    };
    int n = 0;
    for (const Tampering &c : cases) {
        // Each case gets its own file name, so the check that the message names the file cannot
        // pass on a name from another case.
        const QString name = QStringLiteral("tampered %1.cvl3").arg(n++);
        const QString candidate = copyNamed(name);
        QString sqlError;
        ASSERT_TRUE(runSql(candidate, c.sql, &sqlError)) << c.label << ": " << sqlError.toStdString();
        // Taken after the damage is done, so the later comparison covers exactly the bytes that
        // were opened.
        const QByteArray before = digest(candidate);
        Error error;
        std::unique_ptr<ObjectContext> opened;
        // Damage has to come back as a null context with an error; an exception here would also
        // fail the test.
        EXPECT_NO_THROW(opened = ObjectContext::openDocument(testModel(), candidate, &error)) << c.label;
        EXPECT_EQ(opened, nullptr) << c.label;
        const QString message = error.localizedDescription();
        EXPECT_EQ(error.code(), int(SqliteStore::Damaged)) << c.label << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(name)) << c.label << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(str(c.mentions))) << c.label << ": " << message.toStdString();
        EXPECT_EQ(digest(candidate), before) << c.label;
        // A journal left behind would mean that opening had begun to write to the file.
        EXPECT_FALSE(QFile::exists(candidate + str("-journal"))) << c.label;
    }
}

TEST_F(DamagedFiles, AHotJournalIsRolledBackSoTheLastSaveOpens)
{
    // Another connection is halfway through a large change with its pages spilled to the file; a
    // copy of the file and its journal taken now is what a killed save leaves.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // With a cache of one page, SQLite has to write changed pages to the file before the commit.
    // The 2000 rows of 800 hex characters each are far more than fits, so the file holds half a
    // change and the journal holds the old pages.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA cache_size = 1; BEGIN; UPDATE Owner SET name = 'Zed'; "
                           "INSERT INTO Item (title) SELECT hex(randomblob(400)) FROM "
                           "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                           "SELECT i FROM n);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const QString killed = dir.filePath(str("killed.cvl3"));
    ASSERT_TRUE(QFile::copy(path, killed));
    // SQLite finds a journal by name, so the copy needs its own under the new name. Without it the
    // half-made change could not be taken back.
    ASSERT_TRUE(QFile::copy(path + str("-journal"), killed + str("-journal")));
    // Ends the change in the original only; the copies were taken while it was open and stay half
    // done.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    Error error;
    auto context = ObjectContext::openDocument(testModel(), killed, &error);
    ASSERT_NE(context, nullptr) << error.localizedDescription().toStdString();
    const QList<ManagedObject *> owners = context->fetch(str("Owner"));
    ASSERT_EQ(owners.size(), 1);
    // The name is back to Ann and not Zed, and only lamp and shelf are left of the items, since
    // fetching Item includes its sub-entity.
    EXPECT_EQ(owners.first()->value(str("name")).toString(), str("Ann"));
    EXPECT_EQ(context->fetch(str("Item")).size(), 2);
    // The document is closed first, so the check below sees the folder as a finished session
    // leaves it.
    context.reset();
    EXPECT_FALSE(QFile::exists(killed + str("-journal")));
}

TEST_F(DamagedFiles, AnotherProgramsWriteAheadLogDatabaseIsRefusedWithoutSideFiles)
{
    const QString foreign = dir.filePath(str("notes.cvl3"));
    // The journal mode is recorded in the file itself, so it still applies when the file is opened
    // later.
    ASSERT_TRUE(
        runSql(foreign, "PRAGMA journal_mode = WAL; CREATE TABLE notes (x); INSERT INTO notes VALUES (1);"));
    // Both side files are removed, so one found at the end can only have been made by opening the
    // document.
    QFile::remove(foreign + str("-wal"));
    QFile::remove(foreign + str("-shm"));
    const QByteArray before = digest(foreign);
    Error error;
    EXPECT_EQ(ObjectContext::openDocument(testModel(), foreign, &error), nullptr);
    // A sound database with foreign contents is reported as not being a document, which is a
    // different code from damage.
    EXPECT_EQ(error.code(), int(SqliteStore::NotADocument));
    EXPECT_TRUE(error.localizedDescription().contains(str("notes.cvl3")));
    EXPECT_EQ(digest(foreign), before);
    EXPECT_FALSE(QFile::exists(foreign + str("-wal")));
    EXPECT_FALSE(QFile::exists(foreign + str("-shm")));
}

TEST_F(DamagedFiles, MessagesSayWhatReallyHappened)
{
    struct Case
    {
        const char *label;
        QString name;
        // Prepares whatever should be at the given path; for the missing file it does nothing.
        std::function<void(const QString &)> make;
        const char *says;
    };
    // The name with %1 matters because a message built with QString::arg could take it for a place
    // to fill in. The format is recorded twice, in the CorvalenStore table and in user_version:
    // one case raises both to 7, the other only user_version to 9, and each must be noticed.
    const Case cases[] = {
        {"a folder", str("Folder.cvl3"), [](const QString &p) { QDir().mkpath(p); }, "is a folder"},
        {"a newer format, with %1 in its name", str("100%1 sure.cvl3"),
         [&](const QString &p) {
             QFile::copy(path, p);
             runSql(
                 p,
                 "UPDATE CorvalenStore SET value = 7 WHERE key = 'schemaVersion'; PRAGMA user_version = 7;");
         },
         "(format 7)"},
        {"a mismatched user version", str("odd.cvl3"),
         [&](const QString &p) {
             QFile::copy(path, p);
             runSql(p, "PRAGMA user_version = 9;");
         },
         "(format 9)"},
        {"nothing there", str("gone.cvl3"), [](const QString &) {}, "could not be found"},
    };
    for (const Case &c : cases) {
        const QString candidate = dir.filePath(c.name);
        c.make(candidate);
        Error error;
        EXPECT_EQ(ObjectContext::openDocument(testModel(), candidate, &error), nullptr) << c.label;
        const QString message = error.localizedDescription();
        // The name must appear unchanged between curly quotes, which also catches a %1 that was
        // replaced.
        EXPECT_TRUE(message.contains(u'“' + c.name + u'”')) << c.label << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(str(c.says))) << c.label << ": " << message.toStdString();
    }
}

TEST_F(DamagedFiles, LeftoversOfInterruptedSavesGoAtTheNextOpenButNotOneBeingWritten)
{
    // Temporary files of a save are hidden and named after the document, followed by 32 hex digits
    // and .tmp. That is how the leftovers of one document are told from those of another.
    const QString stale = dir.filePath(str(".household.cvl3.0123456789abcdef0123456789abcdef.tmp"));
    const QString live = dir.filePath(str(".household.cvl3.fedcba9876543210fedcba9876543210.tmp"));
    // A journal whose temporary file is already gone has to be cleared away as well.
    const QString orphan = dir.filePath(str(".household.cvl3.00000000000000000000000000000000.tmp-journal"));
    const QString someoneElses = dir.filePath(str(".other.cvl3.0123456789abcdef0123456789abcdef.tmp"));
    for (const QString &file : {stale, stale + str("-journal"), live, orphan, someoneElses}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A save in another program still writes this one and holds its lock.
    const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY);
    // A flock lock belongs to the open file, not to the process, so opening the same file again in
    // this program meets the lock just as another program would.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    Error error;
    ASSERT_NE(ObjectContext::openDocument(testModel(), path, &error), nullptr)
        << error.localizedDescription().toStdString();
    ::close(held);
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_FALSE(QFile::exists(stale + str("-journal")));
    EXPECT_FALSE(QFile::exists(orphan));
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_TRUE(QFile::exists(someoneElses));
}

TEST_F(DamagedFiles, SaveAsKeepsTheTargetsPermissionsAndWritesThroughALink)
{
    // Readable by the owner only, which differs from what a newly created file usually gets, so
    // lost permissions would show.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    const QString link = dir.filePath(str("shortcut.cvl3"));
    ASSERT_TRUE(QFile::link(path, link));
    Error error;
    auto context = ObjectContext::openDocument(testModel(), link, &error);
    ASSERT_NE(context, nullptr) << error.localizedDescription().toStdString();
    context->fetch(str("Owner")).first()->setValue(str("Anna"), str("name"));
    // Saves to the path of the link: the document behind it has to change while the link itself
    // stays a link.
    ASSERT_TRUE(context->saveAs(link, &error)) << error.localizedDescription().toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type and leaves the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Opens the real path, not the link, to show that the new name reached the target.
    auto reopened = ObjectContext::openDocument(testModel(), path, &error);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->fetch(str("Owner")).first()->value(str("name")).toString(), str("Anna"));
    // Exactly the document and the link remain, so the save left no hidden temporary file or
    // journal behind.
    EXPECT_EQ(entries(), (QStringList{str("household.cvl3"), str("shortcut.cvl3")}));
}
