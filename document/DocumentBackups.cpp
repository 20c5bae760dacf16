/*
 * Copies document files into a folder per document under the backup root, decides from the newest
 * entry there whether another copy is due, and deletes the copies on request. Reading, listing and
 * copying go through backupDirectoryForName, which checks the identifier and creates what is
 * missing. The names written by backupName are the ones isBackupCopyName recognises, and deletion
 * depends on that match, so the two must change together. Nothing is kept in memory between calls:
 * the state is the setting and the folders on disk.
 */
#include "document/DocumentBackups.h"

#include "document/DocumentMetadata.h"
#include "platform/Clock.h"
#include "platform/PrivateFiles.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

namespace {
// The failures reported here share one code, so only the message tells them apart.
Error backupError(const QString &message)
{
    return Error::withMessage(message, 640);
}
} // namespace

QString DocumentBackups::backupRoot()
{
    return UserDefaults::standard().stringValue(QStringLiteral("backupDirectory"));
}

// Creates folders even when called just to look, as backUps and newestBackupTime do. An empty
// result means failure, and error may be null when the caller needs no reason.
QString DocumentBackups::backupDirectoryForName(const QString &identifier, Error *error)
{
    const QString root = backupRoot();
    if (root.isEmpty()) {
        if (error)
            *error = backupError(QStringLiteral("No backup folder is set."));
        return {};
    }
    // Checked before the path is built, because the identifier becomes part of it.
    if (!DocumentMetadata::isUsableIdentifier(identifier)) {
        if (error)
            *error = backupError(QStringLiteral("The document's backup name “%1” cannot be used as a folder "
                                                "name, so no backup was made.")
                                     .arg(identifier));
        return {};
    }
    const QString folder = QDir(root).filePath(identifier);
    // A root the user chose keeps its own permissions; what we create for backups is private.
    if (!PrivateFiles::makeFolderKeepingExisting(root) || !PrivateFiles::makeFolder(folder)) {
        if (error)
            *error =
                backupError(QStringLiteral("The backup folder \"%1\" could not be created.").arg(folder));
        return {};
    }
    return folder;
}

// Lists whatever the folder holds, hidden entries and subfolders included, not just names made by
// backupName. An unusable folder looks the same as an empty one.
QStringList DocumentBackups::backUps(const QString &identifier)
{
    const QString folder = backupDirectoryForName(identifier);
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Goes by modification time, not by the stamp in the name, which is why backupFromPath sets that
// time on each copy.
QDateTime DocumentBackups::newestBackupTime(const QString &identifier)
{
    const QString folder = backupDirectoryForName(identifier);
    QDateTime newest;
    for (const QString &name : backUps(identifier)) {
        const QDateTime modified = QFileInfo(QDir(folder).filePath(name)).lastModified().toUTC();
        if (modified.isValid() && (!newest.isValid() || modified > newest))
            newest = modified;
    }
    return newest;
}

// The answer is false for BeforeEverySave and for unknown values, even when no backup exists yet;
// otherwise a missing backup is always due.
bool DocumentBackups::isBackupDue(int frequency, const QDateTime &newest, const QDate &today)
{
    qint64 threshold;
    switch (frequency) {
    case Daily:
        threshold = 86400;
        break;
    case Weekly:
        threshold = 604800;
        break;
    case Monthly:
        // A month counts as 30 days.
        threshold = 2592000;
        break;
    default:
        return false;
    }
    if (!newest.isValid())
        return true;
    // Measured to the start of today, so a backup made during yesterday counts as recent.
    const QDateTime midnight(today, QTime(0, 0), Qt::UTC);
    // Daily, with the newest copy from 1 May at 10:00 UTC: on 2 May the distance to midnight is
    // 50400 seconds and nothing is due; on 3 May it is 136800, above 86400, so a backup is due. A
    // distance equal to the threshold is not yet due.
    return newest.secsTo(midnight) > threshold;
}

QString DocumentBackups::backupName(const QString &folder, const QString &fileName, const QDateTime &now)
{
    const QFileInfo info(fileName);
    // Only the last extension is split off, so the stamp goes before it: "a.b.txt" gives the base
    // "a.b" and the suffix ".txt".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString stamp =
        now.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
    QString name = QStringLiteral("%1-%2%3").arg(base, stamp, suffix);
    // The first copy has no counter, so the second one within the same second gets " 2", as in
    // "Home-2024-05-01 09:30:00 +0000 2.txt".
    for (int counter = 2; QFileInfo::exists(QDir(folder).filePath(name)); ++counter)
        name = QStringLiteral("%1-%2 %3%4").arg(base, stamp).arg(counter).arg(suffix);
    return name;
}

bool DocumentBackups::backupFromPath(const QString &path, const QString &identifier, Error *error)
{
    const QString folder = backupDirectoryForName(identifier, error);
    if (folder.isEmpty())
        return false;
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = backupError(QStringLiteral("There is no file at \"%1\" to back up.").arg(path));
        return false;
    }
    const QString target =
        QDir(folder).filePath(backupName(folder, QFileInfo(path).fileName(), Clock::nowUtc()));
    // QFile::copy refuses to overwrite, so an existing backup is not replaced even if the name was
    // taken after backupName checked it.
    if (!QFile::copy(path, target)) {
        if (error)
            *error = backupError(QStringLiteral("The backup of \"%1\" could not be written to \"%2\".")
                                     .arg(QFileInfo(path).fileName(), folder));
        return false;
    }
    // Done after the copy, since QFile::copy gives the target the permissions of the source.
    PrivateFiles::restrictFile(target);
    // The copy keeps the source's time; the folder's newest entry must say when the backup was made.
    QFile copy(target);
    if (copy.open(QIODevice::ReadWrite))
        copy.setFileTime(Clock::nowUtc(), QFileDevice::FileModificationTime);
    return true;
}

bool DocumentBackups::isBackupCopyName(const QString &fileName)
{
    // The name, the instant of the copy, the counter of a second copy in the same second, the
    // extension: exactly what backupName writes, so a file of the user's is never taken for one.
    static const QRegularExpression pattern(
        QStringLiteral("^.+-\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} \\+0000( [2-9]|"
                       " [1-9]\\d+)?(\\.[^.]+)?$"));
    return pattern.match(fileName).hasMatch();
}

// Carries on after a failed removal and collects the paths, so one stubborn file does not keep the
// others from being deleted.
bool DocumentBackups::deleteAllBackups(Error *error)
{
    const QString root = backupRoot();
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return true;
    QStringList failures;
    const QFileInfoList folders = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &folder : folders) {
        // Only the folders backups are made in; a linked folder may lead anywhere.
        if (folder.isSymLink() || !DocumentMetadata::isUsableIdentifier(folder.fileName()))
            continue;
        const QFileInfoList entries =
            QDir(folder.filePath()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &entry : entries)
            if (isBackupCopyName(entry.fileName()) && !QFile::remove(entry.filePath()))
                failures.append(entry.filePath());
    }
    if (failures.isEmpty())
        return true;
    if (error)
        *error =
            backupError(QStringLiteral("These backups could not be deleted:\n%1").arg(failures.join(u'\n')));
    return false;
}
