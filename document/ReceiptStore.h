#pragma once

#include "platform/Error.h"

#include <QString>
#include <QStringList>

// The copies of receipt images the program keeps: under the receipts folder (the
// `receiptsDirectory` setting), one folder per document named by the identifier the document
// keeps in its metadata, as backups are, so two documents of the same file name never mix their
// receipts and an unsaved document has a folder too. Folders are made 0700 and copies 0600.
//
// A copy never replaces anything: a name already used in the folder gets a free one ("scan.png",
// then "scan 2.png"). Each folder lists the copies the program made in a manifest, so deleting
// stored receipts removes exactly those copies and the folders they emptied; anything else a user
// put into the receipts folder stays.
class ReceiptStore
{
public:
    // Lists, one file name a line, the copies made in a document folder.
    static inline const QString ManifestName = QStringLiteral(".corvalen-receipts");

    // The receipts folder: the `receiptsDirectory` setting, or the default one when it is empty.
    static QString receiptsRoot();
    // The document's folder, created (private) with any missing parents when missing; empty with
    // *error when the identifier cannot name a folder or the folder cannot be made.
    static QString folderForDocument(const QString &documentIdentifier, Error *error = nullptr);
    // A name no entry of the folder uses: the file's own name, else "<base> 2.<ext>", "<base> 3.<ext>"...
    static QString uniqueName(const QString &folder, const QString &fileName);

    // Copies the file into the document's folder and answers the copy's path. Only a copy that
    // was written whole, read back equal to the original and recorded in the manifest counts;
    // otherwise nothing is left behind and the answer is empty with *error.
    static QString storeCopy(const QString &sourcePath, const QString &documentIdentifier, Error *error);

    // Whether the path is a copy this program made and still lists.
    static bool isStoredCopy(const QString &path);
    // The document folders under the receipts folder that hold a manifest.
    static QStringList documentFolders();
    // The copies listed in a document folder's manifest, as paths, whether or not they still exist.
    static QStringList storedCopies(const QString &folder);

    // "Delete stored receipts": for every document folder, removes the copies its manifest lists,
    // then the manifest, then the folder when that left it empty. False with *error naming what
    // could not be removed (the rest is removed all the same).
    static bool deleteStoredReceipts(Error *error = nullptr);
    // The same for one document's folder.
    static bool deleteStoredReceiptsForDocument(const QString &documentIdentifier, Error *error = nullptr);

private:
    static bool deleteFolderCopies(const QString &folder, QStringList *failures);
    static bool appendToManifest(const QString &folder, const QString &name);
    static QStringList manifestNames(const QString &folder);
};
