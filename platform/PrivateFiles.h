#pragma once

#include <QString>

// Folders and files that hold a household's money (backups, receipts, cached runs) are the
// user's alone: folders 0700, files 0600.
class PrivateFiles
{
public:
    // Creates the folder and any missing parents, the ones it creates private; the folder itself
    // is made private even when it was there already. False when it could not be made.
    static bool makeFolder(const QString &path);
    // Leaves a folder the user chose alone except for creating it (privately) when missing.
    static bool makeFolderKeepingExisting(const QString &path);
    static bool restrictFile(const QString &path);
};
