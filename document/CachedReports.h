#pragma once

#include <QString>

struct SaveResult;

// The per-user folder where run results are cached, and their removal when a document changes.
class CachedReports
{
public:
    // Created private to the user (0700) when missing.
    static QString folder();
    // Tests point it elsewhere; an empty path returns to the per-user cache folder.
    static void setFolder(const QString &path);
    // Removes the cached runs of the document with this identifier (the engine names them
    // "<identifier>.<plan>.rpt"); false when a removal failed (later matching files then stay).
    static bool deleteForDocument(const QString &documentIdentifier);
    // Whether a save changed anything besides the metadata object.
    static bool saveChangesStoredItems(const SaveResult &result);
};
