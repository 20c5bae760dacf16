#pragma once

#include <QString>
#include <QUrl>

struct SaveResult;

// The per-user folder where run results are cached, and their removal when a document changes.
class CachedReports
{
public:
    // Created private to the user (0700) when missing.
    static QString folder();
    // Tests point it elsewhere; an empty path returns to the per-user cache folder.
    static void setFolder(const QString &path);
    // The name the engine builds its cache file names from: the last component of the file's
    // address, percent escapes included.
    static QString documentKey(const QUrl &fileUrl);
    // Removes the cached files of the document; false when a removal failed (later matching
    // files then stay). A document without a file removes nothing.
    static bool deleteForDocument(const QUrl &fileUrl);
    // Whether a save changed anything besides the metadata object.
    static bool saveChangesStoredItems(const SaveResult &result);
};
