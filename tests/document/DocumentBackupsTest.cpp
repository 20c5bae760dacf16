#include "document/DocumentBackups.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct BackupFixture : ::testing::Test
{
    BackupFixture()
    {
        UserDefaults::useFile(dir.filePath(QStringLiteral("settings.ini")));
        UserDefaults::standard().setValue(dir.filePath(QStringLiteral("backups")),
                                          QStringLiteral("backupDirectory"));
        Clock::setNowUtc(QDateTime(QDate(2026, 3, 10), QTime(9, 30, 5), Qt::UTC));
        Clock::setToday(QDate(2026, 3, 10));
        document = dir.filePath(QStringLiteral("Home.cvl3"));
        QFile file(document);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("household bytes");
    }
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

TEST(DocumentBackupsDue, FollowsTheFrequencyMeasuredToTodaysStart)
{
    const QDate today(2026, 3, 10);
    struct Case
    {
        int frequency;
        QDateTime newest;
        bool due;
    };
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
    ASSERT_EQ(names, QStringList{QStringLiteral("Home-2026-03-10 09:30:05 +0000.cvl3")});
    QFile copy(
        QDir(DocumentBackups::backupDirectoryForName(QStringLiteral("abc-123"))).filePath(names.first()));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("household bytes"));
    EXPECT_EQ(DocumentBackups::newestBackupTime(QStringLiteral("abc-123")), Clock::nowUtc());
    // Another document of the same file name keeps its own folder.
    EXPECT_TRUE(DocumentBackups::backUps(QStringLiteral("other-id")).isEmpty());
}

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
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const QString &made : {root, folder, QDir(folder).filePath(copies.first())})
        EXPECT_EQ(QFileInfo(made).permissions() & others, QFile::Permissions()) << made.toStdString();
    EXPECT_EQ(QFileInfo(QDir(folder).filePath(copies.first())).permissions() & QFile::ExeOwner,
              QFile::Permissions());
}

TEST_F(DocumentBackupsCopy, ARefusedBackupNameSaysSoNotThatNoFolderIsSet)
{
    for (const char *name : {"../elsewhere", ".hidden", "", ".", "..", ".-"}) {
        Error error;
        EXPECT_FALSE(DocumentBackups::backupFromPath(document, QString::fromLatin1(name), &error)) << name;
        EXPECT_FALSE(error.localizedDescription().contains(QStringLiteral("No backup folder is set")))
            << name;
        EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("cannot be used"))) << name;
    }
    UserDefaults::standard().setValue(QString(), QStringLiteral("backupDirectory"));
    Error error;
    EXPECT_FALSE(DocumentBackups::backupFromPath(document, QStringLiteral("home-id"), &error));
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("No backup folder is set")));
}
