/*
 * Creates folders that only their owner can enter and narrows files to owner access. Both folder
 * calls share one helper that fills in absent levels and leaves existing ones alone; makeFolder
 * then also resets the target's own permissions.
 */
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

constexpr QFile::Permissions FolderPermissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions FilePermissions = QFile::ReadOwner | QFile::WriteOwner;

bool createMissing(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    // Walks up to the nearest existing ancestor, prepending so that parents are made first: with
    // only /a present, /a/b/c yields /a/b, then /a/b/c.
    for (QString at = absolute; !QFileInfo::exists(at) && !at.isEmpty() && at != QStringLiteral("/");
         at = QFileInfo(at).path())
        missing.prepend(at);
    for (const QString &folder : std::as_const(missing)) {
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            return false; // another thread may have just made it, which is as good
        QFile::setPermissions(folder, FolderPermissions);
    }
    return QFileInfo(absolute).isDir();
}

} // namespace

bool PrivateFiles::makeFolder(const QString &path)
{
    return createMissing(path) && QFile::setPermissions(path, FolderPermissions);
}

bool PrivateFiles::makeFolderKeepingExisting(const QString &path)
{
    return createMissing(path);
}

bool PrivateFiles::restrictFile(const QString &path)
{
    return QFile::setPermissions(path, FilePermissions);
}
