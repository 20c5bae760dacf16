/*
 * Finds the path of a named resource by trying each search folder in the order it was added, the
 * first existing file winning. The folder list is shared by the whole process, and one mutex
 * guards its reads and changes.
 */
#include "document/Resources.h"

#include <QFileInfo>
#include <mutex>

namespace {
std::mutex folderMutex;
QStringList &folders()
{
    // Qt's resource root comes first, so "gear" of type "svg" is tried as ":/gear.svg".
    static QStringList list{QStringLiteral(":")};
    return list;
}
} // namespace

QString Resources::path(const QString &name, const QString &type)
{
    // Only plain names: a name from a toolbar file never walks out of the resource folders.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.'))
        return {};
    const QString fileName = type.isEmpty() ? name : name + u'.' + type;
    for (const QString &folder : searchFolders()) {
        const QString candidate = folder + u'/' + fileName;
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

void Resources::addSearchFolder(const QString &folder)
{
    std::lock_guard lock(folderMutex);
    if (!folders().contains(folder))
        folders().append(folder);
}

QStringList Resources::searchFolders()
{
    std::lock_guard lock(folderMutex);
    return folders();
}
