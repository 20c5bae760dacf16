/*
 * Tests DocumentBackups by itself, on a small stand-alone file and with no document open: when a
 * backup is due, how a copy is named and protected, which names count as copies, and what deleting
 * them leaves alone. The backup root comes from the settings and the time from the Clock, and both
 * are process-wide, so the fixture replaces them before each test and puts them back afterwards.
 * Each document's copies lie in a folder of their own below the root, named by its identifier.
 */
#include "document/DocumentBackups.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Settings, backups and the document all live in one temporary folder, and the clock stands still,
// so names and times can be compared exactly.
struct BackupFixture : ::testing::Test
{
    BackupFixture()
    {
        // Has to come before the first setValue, or the backup folder would be written to the
        // settings in use before the test.
        UserDefaults::useFile(dir.filePath(QStringLiteral("settings.ini")));
        UserDefaults::standard().setValue(dir.filePath(QStringLiteral("backups")),
                                          QStringLiteral("backupDirectory"));
        Clock::setNowUtc(QDateTime(QDate(2026, 3, 10), QTime(9, 30, 5), Qt::UTC));
        Clock::setToday(QDate(2026, 3, 10));
        document = dir.filePath(QStringLiteral("Home.cvl3"));
        // The file object goes out of scope at the end of the constructor, which flushes and
        // closes it, so the tests find the bytes on disk.
        QFile file(document);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("household bytes");
    }
    // The clock and the settings outlive the fixture, so they are put back here. The members are
    // destroyed after this body, which means the settings file is let go before its folder is
    // deleted.
    ~BackupFixture() override
    {
        Clock::resetNowUtc();
        Clock::resetToday();
        UserDefaults::useFile(QString());
    }
    QTemporaryDir dir;
    QString document;
};

QDateTime at(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
}
} // namespace

// The age runs from the newest copy to the start of today, not to the present moment. For
// frequency 2, from 8 March 23:00 to the start of 10 March is 25 hours and a backup is due; from 9
// March 15:00 it is 9 hours and none is.
TEST(DocumentBackupsDue, FollowsTheFrequencyMeasuredToTodaysStart)
{
    const QDate today(2026, 3, 10);
    struct Case
    {
        int frequency;
        QDateTime newest;
        bool due;
    };
    // For frequency 4, 7 February is 31 days back and due, while 9 February is 29 days back and
    // not. An invalid time means that there is no copy yet, which makes 2 and 4 due but not 1 or
    // 5. Frequency 0 stays off even with a copy from the year 2000.
    const Case cases[] = {
        {3, at(2026, 3, 2), true},      // eight days
        {3, at(2026, 3, 10, 8), false}, // made this morning
        {3, at(2026, 3, 3), false},     // exactly seven days is not more than seven
        {2, at(2026, 3, 9, 15), false}, // yesterday afternoon: less than a day before midnight
        {2, at(2026, 3, 8, 23), true},  {4, at(2026, 2, 7), true},
        {4, at(2026, 2, 9), false},     {2, QDateTime(), true},  // never backed up
        {4, QDateTime(), true},         {1, QDateTime(), false}, // backups happen at save time instead
        {5, QDateTime(), false},        {0, at(2000, 1, 1), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DocumentBackups::isBackupDue(c.frequency, c.newest, today), c.due)
            << c.frequency << " " << c.newest.toString(Qt::ISODate).toStdString();
}

using DocumentBackupsCopy = BackupFixture;

TEST_F(DocumentBackupsCopy, CopiesIntoTheIdentifiersFolderWithTheTime)
{
    Error error;
    ASSERT_TRUE(DocumentBackups::backupFromPath(document, QStringLiteral("abc-123"), &error));
    const QStringList names = DocumentBackups::backUps(QStringLiteral("abc-123"));
    // The name is the document's base name, a hyphen, the time in UTC and the extension. The time
    // keeps the copies of one document apart.
    ASSERT_EQ(names, QStringList{QStringLiteral("Home-2026-03-10 09:30:05 +0000.cvl3")});
    QFile copy(
        QDir(DocumentBackups::backupDirectoryForName(QStringLiteral("abc-123"))).filePath(names.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("household bytes"));
    // The clock has not moved since the copy was made, so the time read back must equal it to the
    // second.
    EXPECT_EQ(DocumentBackups::newestBackupTime(QStringLiteral("abc-123")), Clock::nowUtc());
    // Another document of the same file name keeps its own folder.
    EXPECT_TRUE(DocumentBackups::backUps(QStringLiteral("other-id")).isEmpty());
}

// The frozen clock gives both copies the same stamp. The second has to get a number after the time
// instead of replacing the first or failing.
TEST_F(DocumentBackupsCopy, TwoBackupsInOneSecondKeepBoth)
{
    Error error;
    ASSERT_TRUE(DocumentBackups::backupFromPath(document, QStringLiteral("id"), &error));
    ASSERT_TRUE(DocumentBackups::backupFromPath(document, QStringLiteral("id"), &error));
    EXPECT_EQ(DocumentBackups::backUps(QStringLiteral("id")).size(), 2);
}

TEST_F(DocumentBackupsCopy, AFailedBackupSaysSo)
{
    Error error;
    EXPECT_FALSE(DocumentBackups::backupFromPath(dir.filePath(QStringLiteral("missing.cvl3")), "id", &error));
    EXPECT_FALSE(error.isNull());

    // A backup root that is a file cannot hold folders.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UserDefaults::standard().setValue(blocker.fileName(), QStringLiteral("backupDirectory"));
    // Cleared so that the last check cannot pass on the message left by the first failure.
    error = Error();
    EXPECT_FALSE(DocumentBackups::backupFromPath(document, QStringLiteral("id"), &error));
    EXPECT_FALSE(error.isNull());
}

TEST_F(DocumentBackupsCopy, BackupsArePrivateToTheUser)
{
    Error error;
    ASSERT_TRUE(DocumentBackups::backupFromPath(document, QStringLiteral("home-id"), &error))
        << error.localizedDescription().toStdString();
    const QString root = dir.filePath(QStringLiteral("backups"));
    const QString folder = QDir(root).filePath(QStringLiteral("home-id"));
    const QStringList copies = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    // All the bits for group and others; none of them may be set on anything a backup creates.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The root and the identifier's folder are checked too, since the backup makes them as well
    // and an open folder would reveal the names inside.
    for (const QString &made : {root, folder, QDir(folder).filePath(copies.first())})
        EXPECT_EQ(QFileInfo(made).permissions() & others, QFile::Permissions()) << made.toStdString();
    // The copy is not executable even for its owner. Folders are left out here, because they need
    // that bit to be entered.
    EXPECT_EQ(QFileInfo(QDir(folder).filePath(copies.first())).permissions() & QFile::ExeOwner,
              QFile::Permissions());
}

TEST_F(DocumentBackupsCopy, ARefusedBackupNameSaysSoNotThatNoFolderIsSet)
{
    // The identifier becomes a folder name below the root, so names that climb out of it, are
    // empty or start with a dot are refused.
    for (const char *name : {"../elsewhere", ".hidden", "", ".", "..", ".-"}) {
        Error error;
        EXPECT_FALSE(DocumentBackups::backupFromPath(document, QString::fromLatin1(name), &error)) << name;
        EXPECT_FALSE(error.localizedDescription().contains(QStringLiteral("No backup folder is set")))
            << name;
        EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("cannot be used"))) << name;
    }
    // With a name that can be used, the other message has to come instead, so the user learns
    // which of the two causes it was.
    UserDefaults::standard().setValue(QString(), QStringLiteral("backupDirectory"));
    Error error;
    EXPECT_FALSE(DocumentBackups::backupFromPath(document, QStringLiteral("home-id"), &error));
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("No backup folder is set")));
}

// The name helps to tell a copy from a file of the user's own when backups are deleted, so
// accepting too much could cost the user a file.
TEST(DocumentBackupsNames, OnlyTheNamesBackupsAreMadeUnderAreBackupCopies)
{
    struct Case
    {
        const char *name;
        bool copy;
    };
    // A copy needs some text before the hyphen, a full date and time, and the offset +0000. A
    // number may follow, but from 2 upwards, as the first copy has none. At most one extension
    // comes after that, so .cvl3.txt is refused.
    const Case cases[] = {
        {"Home-2026-03-10 09:30:05 +0000.cvl3", true},
        {"Home-2026-03-10 09:30:05 +0000 2.cvl3", true}, // a second copy in the same second
        {"my.house-2026-03-10 09:30:05 +0000.cvl3", true},
        {"Home-2026-03-10 09:30:05 +0000", true}, // a document without an extension
        {"Home 2026-03-10 09:30:05 +0000.cvl3", false},
        {"-2026-03-10 09:30:05 +0000.cvl3", false},
        {"Home-2026-03-10.cvl3", false},
        {"Home-2026-03-10 09:30:05.cvl3", false},
        {"Home-2026-03-10 09:30:05 +0100.cvl3", false},
        {"Home-2026-03-10 09:30:05 +0000 1.cvl3", false},
        {"Home-2026-03-10 09:30:05 +0000.cvl3.txt", false},
        {"notes.txt", false},
        {"Home.cvl3", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DocumentBackups::isBackupCopyName(QString::fromUtf8(c.name)), c.copy) << c.name;
}

namespace {
// A file that cannot be opened gives empty bytes, so a deleted file fails a comparison with its
// expected contents.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes missing parent folders first. A failed ASSERT leaves just this helper, not the test that
// called it, and it requires the helper to return void.
void writeFile(const QString &path, const QByteArray &bytes = "kept")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}
} // namespace

using DocumentBackupsDeletion = BackupFixture;

TEST_F(DocumentBackupsDeletion, RemovesEveryCopyAndLeavesTheUsersFilesAndTheFolders)
{
    Error error;
    // Backed up twice within the same second, so that deletion also has to recognise the numbered
    // copy.
    ASSERT_TRUE(DocumentBackups::backupFromPath(document, QStringLiteral("first-id"), &error));
    ASSERT_TRUE(DocumentBackups::backupFromPath(document, QStringLiteral("first-id"), &error));
    ASSERT_TRUE(DocumentBackups::backupFromPath(document, QStringLiteral("second-id"), &error));
    const QDir root(dir.filePath(QStringLiteral("backups")));
    // What the user keeps in the folder they chose, beside and inside the backup folders.
    const QStringList foreign{
        root.filePath(QStringLiteral("notes.txt")),
        root.filePath(QStringLiteral("Home-2026-03-10 09:30:05 +0000.cvl3")), // not in a document's folder
        root.filePath(QStringLiteral("first-id/my notes.txt")),
        root.filePath(QStringLiteral("Tax papers/Return-2025-04-01 10:00:00 +0000.pdf")),
    };
    for (const QString &file : foreign)
        writeFile(file);
    // backUps lists every file in the folder: two copies and the user's notes make three.
    ASSERT_EQ(DocumentBackups::backUps(QStringLiteral("first-id")).size(), 3);

    EXPECT_TRUE(DocumentBackups::deleteAllBackups(&error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(DocumentBackups::backUps(QStringLiteral("first-id")),
              QStringList{QStringLiteral("my notes.txt")});
    EXPECT_TRUE(DocumentBackups::backUps(QStringLiteral("second-id")).isEmpty());
    // The emptied folder stays, as deletion takes away copies and not folders.
    EXPECT_TRUE(root.exists(QStringLiteral("second-id")));
    for (const QString &file : foreign)
        EXPECT_EQ(bytesOf(file), QByteArray("kept")) << file.toStdString();
    // With its copies gone, the next opening backs the document up again.
    EXPECT_FALSE(DocumentBackups::newestBackupTime(QStringLiteral("second-id")).isValid());
    // An empty folder gives an invalid newest time, and that counts as never backed up, so the
    // weekly frequency is due at once.
    EXPECT_TRUE(DocumentBackups::isBackupDue(DocumentBackups::Weekly, {}, QDate(2026, 3, 10)));
}

TEST_F(DocumentBackupsDeletion, AMissingRootRemovesNothingAndIsNoFailure)
{
    UserDefaults::standard().setValue(dir.filePath(QStringLiteral("never made")),
                                      QStringLiteral("backupDirectory"));
    Error error;
    // Nothing to delete is a success, so the error must stay null too, and looking for the root
    // must not create it.
    EXPECT_TRUE(DocumentBackups::deleteAllBackups(&error));
    EXPECT_TRUE(error.isNull());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("never made"))));
}

TEST_F(DocumentBackupsDeletion, ACopyThatCannotBeRemovedIsNamedAndTheRestAreRemoved)
{
    // The superuser may delete in spite of folder permissions, so the failure this test relies on
    // would not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not stop the superuser";
    Error error;
    ASSERT_TRUE(DocumentBackups::backupFromPath(document, QStringLiteral("locked-id"), &error));
    ASSERT_TRUE(DocumentBackups::backupFromPath(document, QStringLiteral("open-id"), &error));
    const QString locked = DocumentBackups::backupDirectoryForName(QStringLiteral("locked-id"));
    // Deleting a file needs write permission on its folder, not on the file. Reading and entering
    // stay allowed, so the copy is still found and only its removal fails.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    // Expected and not asserted, so that the next line still runs on a failure and gives the
    // permission back; otherwise the temporary folder could not be cleaned up.
    EXPECT_FALSE(DocumentBackups::deleteAllBackups(&error));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(error.localizedDescription().contains(locked)) << error.localizedDescription().toStdString();
    // One folder keeps its copy and the other is emptied, so a failure in one place does not end
    // the whole run, in whichever order the folders are visited.
    EXPECT_EQ(DocumentBackups::backUps(QStringLiteral("locked-id")).size(), 1);
    EXPECT_TRUE(DocumentBackups::backUps(QStringLiteral("open-id")).isEmpty());
}
