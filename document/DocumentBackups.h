#pragma once

#include "platform/Error.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Plain copies of document files, one folder per document under the backup root. The folder is
// named by the document's identifier, so two documents with the same file name never share one
// and a renamed document keeps its history.
class DocumentBackups
{
public:
    enum Frequency { BeforeEverySave = 1, Daily = 2, Weekly = 3, Monthly = 4 };

    // The `backupDirectory` setting.
    static QString backupRoot();
    // Creates the root and the folder when missing; empty with *error when that fails.
    static QString backupDirectoryForName(const QString &identifier, Error *error = nullptr);
    static QStringList backUps(const QString &identifier);
    // The latest modification time among the folder's entries; null when there are none.
    static QDateTime newestBackupTime(const QString &identifier);
    // Whether a backup is due at opening for this frequency, newest backup and day.
    static bool isBackupDue(int frequency, const QDateTime &newest, const QDate &today);
    // "<name>-<yyyy-MM-dd HH:mm:ss +0000>.<ext>", with a counter when that name is taken.
    static QString backupName(const QString &folder, const QString &fileName, const QDateTime &now);
    // Copies the file into its backup folder; false with *error when nothing was backed up.
    static bool backupFromPath(const QString &path, const QString &identifier, Error *error);

    // Whether a file name is one that backupName makes.
    static bool isBackupCopyName(const QString &fileName);
    // "Delete backups": removes every backup copy from every document's folder under the root.
    // The folders stay, and so does anything else in them or in the root, which may be a folder
    // the user keeps other files in. False with *error naming what could not be removed (the
    // rest is removed all the same); a missing root removes nothing and is no failure.
    static bool deleteAllBackups(Error *error = nullptr);
};
