#include "document/CachedReports.h"

#include "platform/PrivateFiles.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/SaveResult.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <mutex>

namespace {
std::mutex folderMutex;
QString folderOverride;
} // namespace

void CachedReports::setFolder(const QString &path)
{
    std::lock_guard lock(folderMutex);
    folderOverride = path;
}

QString CachedReports::folder()
{
    QString path;
    {
        std::lock_guard lock(folderMutex);
        path = folderOverride;
    }
    if (path.isEmpty())
        path = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath("Reports");
    // Another worker may have just made it; mkpath answers true then as well.
    PrivateFiles::makeFolder(path);
    return path;
}

bool CachedReports::deleteForDocument(const QString &documentIdentifier)
{
    if (documentIdentifier.isEmpty())
        return true;
    // By the identifier the document keeps in its metadata, never by its file name: two documents
    // of the same name in different folders must not drop each other's runs.
    const QString prefix = documentIdentifier + u'.';
    const QDir dir(folder());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(prefix) && !QFile::remove(dir.filePath(name)))
            return false;
    }
    return true;
}

bool CachedReports::saveChangesStoredItems(const SaveResult &result)
{
    auto isMetadata = [](const ObjectId &id) { return id.entity() && id.entity()->name() == u"MetaData"; };
    for (const SaveResult::Row &row : result.inserted)
        if (!isMetadata(row.id))
            return true;
    for (const SaveResult::Row &row : result.updated)
        if (!isMetadata(row.id))
            return true;
    for (const ObjectId &id : result.deleted)
        if (!isMetadata(id))
            return true;
    return false;
}
