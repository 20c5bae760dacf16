/*
 * Copies receipt files into one folder per document and keeps in each folder a manifest naming the
 * copies made. storeCopy finds the folder, picks a free name, writes and verifies the copy, then
 * adds the name to the manifest; if that fails the copy is removed again. Listing, recognising and
 * deleting copies all go by the manifest, so other files in a folder are left alone. The methods
 * share no state in memory, only the receipts root and the manifests on disk.
 */
#include "document/ReceiptStore.h"

#include "document/CorvalenDelegate.h"
#include "document/DocumentMetadata.h"
#include "platform/PrivateFiles.h"
#include "platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr int ReceiptErrorCode = 660;
constexpr QFile::Permissions CopyPermissions = QFile::ReadOwner | QFile::WriteOwner;
// Names taken by someone else between choosing and creating are retried this often.
constexpr int CreationAttempts = 20;

Error receiptError(const QString &message)
{
    return Error::withMessage(message, ReceiptErrorCode);
}

// A manifest line holds one name: a line break in a file name would split it.
QString copyNameFor(const QString &sourcePath)
{
    // A line break becomes a space, and a file named like the manifest is renamed so that the two
    // cannot collide.
    QString name = QFileInfo(sourcePath).fileName();
    name.replace(u'\n', u' ').replace(u'\r', u' ');
    if (name.isEmpty() || name == ReceiptStore::ManifestName)
        name = QStringLiteral("receipt");
    return name;
}

// A name the manifest may list: a plain entry of its own folder, never a path that leads out.
bool isPlainName(const QString &name)
{
    // deleteFolderCopies removes what these names lead to within the folder, so a line such as
    // "../other" must be dropped here.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           name != ReceiptStore::ManifestName;
}

QByteArray hashOfFile(const QString &path, bool *ok)
{
    // *ok becomes true only if the whole file was read; otherwise the hash covers nothing or just
    // a part and must not be compared.
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    *ok = file.open(QIODevice::ReadOnly) && hash.addData(&file) && file.error() == QFileDevice::NoError;
    return hash.result();
}

// Writes the source into a file created new under that name; false (and nothing left) on any
// failure. The hash is of the bytes written.
bool writeNewCopy(QFile &source, const QString &target, QByteArray *hashWritten, bool *nameTaken)
{
    QFile copy(target);
    *nameTaken = false;
    // NewOnly makes opening fail if the file exists, so nothing is overwritten. *nameTaken tells
    // storeCopy whether another name is worth trying.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, CopyPermissions)) {
        *nameTaken = QFileInfo::exists(target);
        return false;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    bool ok = source.seek(0);
    // Reads up to 65536 bytes at a time: 150000 bytes take pieces of 65536, 65536 and 18928. A
    // piece enters the hash only after it was written in full.
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(1 << 16);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            ok = false;
        else if (copy.write(chunk) != chunk.size())
            ok = false;
        else
            hash.addData(chunk);
    }
    // flush hands Qt's buffer to the system first; the fsync below would miss whatever was still
    // buffered.
    ok = ok && source.error() == QFileDevice::NoError && copy.flush();
#ifdef Q_OS_UNIX
    // The copy must survive a crash right after we said it was made.
    ok = ok && ::fsync(copy.handle()) == 0;
#endif
    copy.close();
    ok = ok && copy.error() == QFileDevice::NoError;
    if (!ok) {
        QFile::remove(target);
        return false;
    }
    *hashWritten = hash.result();
    return true;
}

} // namespace

QString ReceiptStore::receiptsRoot()
{
    // Read on each call, so a changed setting redirects storing, finding and deleting at once.
    const QString chosen = UserDefaults::standard().stringValue(QStringLiteral("receiptsDirectory"));
    return chosen.isEmpty() ? CorvalenDelegate::cachedReceiptsFolder() : chosen;
}

QString ReceiptStore::folderForDocument(const QString &documentIdentifier, Error *error)
{
    // The identifier becomes part of a path, so it is checked before the path is built or a folder
    // made.
    if (!DocumentMetadata::isUsableIdentifier(documentIdentifier)) {
        if (error)
            *error =
                receiptError(QStringLiteral("The document's identifier \"%1\" cannot name a receipts folder.")
                                 .arg(documentIdentifier));
        return {};
    }
    const QString root = receiptsRoot();
    const QString folder = QDir(root).filePath(documentIdentifier);
    // A receipts folder the user chose keeps its own permissions; what we make in it is private.
    if (root.isEmpty() || !PrivateFiles::makeFolderKeepingExisting(root) ||
        !PrivateFiles::makeFolder(folder)) {
        if (error)
            *error =
                receiptError(QStringLiteral("The receipts folder \"%1\" could not be created.").arg(folder));
        return {};
    }
    return folder;
}

QString ReceiptStore::uniqueName(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    // QFileInfo::exists follows links: a dangling link still takes its name.
    const auto taken = [&dir](const QString &name) {
        const QFileInfo info(dir.filePath(name));
        return info.exists() || info.isSymLink() || name == ManifestName;
    };
    if (!taken(fileName))
        return fileName;
    // Numbers start at 2 and go before the last suffix: "bill.pdf" becomes "bill 2.pdf", then
    // "bill 3.pdf", and "a.tar.gz" becomes "a.tar 2.gz". A name like ".bill" has an empty base, so
    // the whole name is used and gives ".bill 2".
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName().isEmpty() ? fileName : info.completeBaseName();
    const QString suffix =
        info.completeBaseName().isEmpty() || info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int counter = 2;; ++counter) {
        const QString candidate = QStringLiteral("%1 %2%3").arg(base).arg(counter).arg(suffix);
        if (!taken(candidate))
            return candidate;
    }
}

QString ReceiptStore::storeCopy(const QString &sourcePath, const QString &documentIdentifier, Error *error)
{
    QFile source(sourcePath);
    if (!QFileInfo(sourcePath).isFile() || !source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = receiptError(QStringLiteral("The receipt \"%1\" could not be read.").arg(sourcePath));
        return {};
    }
    const QString folder = folderForDocument(documentIdentifier, error);
    if (folder.isEmpty())
        return {};
    const QString wanted = copyNameFor(sourcePath);
    for (int attempt = 0; attempt < CreationAttempts; ++attempt) {
        const QString name = uniqueName(folder, wanted);
        const QString target = QDir(folder).filePath(name);
        QByteArray written;
        bool nameTaken = false;
        if (!writeNewCopy(source, target, &written, &nameTaken)) {
            // Only a lost race for the name is worth another round; uniqueName then sees the new
            // file and moves on.
            if (nameTaken)
                continue;
            break;
        }
        // Both files are read again and compared with the hash of the bytes written: a different
        // original means the source changed meanwhile, a different copy means it was stored
        // wrongly. The manifest entry comes last, so it is not made for a copy that failed the
        // check.
        bool readBack = false;
        const QByteArray original = hashOfFile(sourcePath, &readBack);
        bool copyRead = false;
        const QByteArray copied = hashOfFile(target, &copyRead);
        if (!readBack || !copyRead || original != written || copied != written ||
            !appendToManifest(folder, name)) {
            // A copy missing from the manifest would not be found by the deleting methods, so it
            // must not stay.
            QFile::remove(target);
            break;
        }
        return target;
    }
    if (error)
        *error = receiptError(QStringLiteral("The receipt \"%1\" could not be copied into \"%2\".")
                                  .arg(QFileInfo(sourcePath).fileName(), folder));
    return {};
}

bool ReceiptStore::appendToManifest(const QString &folder, const QString &name)
{
    // Rewritten whole and moved into place, so a crash never leaves a manifest cut in half.
    QStringList names = manifestNames(folder);
    names.append(name);
    const QString path = QDir(folder).filePath(ManifestName);
    QSaveFile manifest(path);
    if (!manifest.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = (names.join(u'\n') + u'\n').toUtf8();
    if (manifest.write(bytes) != bytes.size() || !manifest.commit())
        return false;
    PrivateFiles::restrictFile(path);
    return true;
}

QStringList ReceiptStore::manifestNames(const QString &folder)
{
    QFile manifest(QDir(folder).filePath(ManifestName));
    if (!manifest.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    // The final line break yields an empty last piece, which isPlainName rejects: two stored names
    // split into three pieces.
    for (const QString &line : QString::fromUtf8(manifest.readAll()).split(u'\n'))
        if (isPlainName(line) && !names.contains(line))
            names.append(line);
    return names;
}

bool ReceiptStore::isStoredCopy(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // With root /r, /r/D/bill.pdf counts if D is a usable identifier and its manifest lists
    // bill.pdf; /r/D/sub/bill.pdf does not, because its folder's parent is not /r. Paths are
    // compared as cleaned text without resolving links, and the file itself need not exist.
    return DocumentMetadata::isUsableIdentifier(QFileInfo(folder).fileName()) &&
           QDir::cleanPath(QFileInfo(folder).absolutePath()) ==
               QDir::cleanPath(QFileInfo(receiptsRoot()).absoluteFilePath()) &&
           manifestNames(folder).contains(info.fileName());
}

QStringList ReceiptStore::documentFolders()
{
    const QDir root(receiptsRoot());
    QStringList folders;
    // The root may be a folder the user chose and hold other things, so a folder counts only with
    // a usable name and a manifest. Linked folders are passed over, so their contents are not
    // deleted.
    for (const QFileInfo &entry :
         root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        if (!entry.isSymLink() && DocumentMetadata::isUsableIdentifier(entry.fileName()) &&
            QFileInfo(QDir(entry.filePath()).filePath(ManifestName)).isFile())
            folders.append(entry.filePath());
    return folders;
}

QStringList ReceiptStore::storedCopies(const QString &folder)
{
    QStringList paths;
    for (const QString &name : manifestNames(folder))
        paths.append(QDir(folder).filePath(name));
    return paths;
}

bool ReceiptStore::deleteFolderCopies(const QString &folder, QStringList *failures)
{
    bool ok = true;
    // Copies already gone count as deleted. If one of three cannot be removed, it is reported and
    // the manifest stays; the next attempt passes over the other two and tries that one again.
    for (const QString &path : storedCopies(folder)) {
        const QFileInfo info(path);
        // A link is removed as a link; what it points to is not ours.
        if ((info.exists() || info.isSymLink()) && !info.isDir() && !QFile::remove(path)) {
            failures->append(path);
            ok = false;
        }
    }
    // The manifest goes only once every copy it lists has gone, so a retry still finds them.
    if (ok && !QFile::remove(QDir(folder).filePath(ManifestName))) {
        failures->append(QDir(folder).filePath(ManifestName));
        ok = false;
    }
    if (ok)
        QDir().rmdir(folder); // only when empty: a user's own files keep their folder
    return ok;
}

bool ReceiptStore::deleteStoredReceipts(Error *error)
{
    QStringList failures;
    bool ok = true;
    // The call stands before && so that a failure in one folder does not keep the others from
    // being emptied.
    for (const QString &folder : documentFolders())
        ok = deleteFolderCopies(folder, &failures) && ok;
    if (!ok && error)
        *error = receiptError(
            QStringLiteral("These stored receipts could not be deleted:\n%1").arg(failures.join(u'\n')));
    return ok;
}

bool ReceiptStore::deleteStoredReceiptsForDocument(const QString &documentIdentifier, Error *error)
{
    // storeCopy refuses such an identifier, so there is nothing to delete.
    if (!DocumentMetadata::isUsableIdentifier(documentIdentifier))
        return true;
    const QString folder = QDir(receiptsRoot()).filePath(documentIdentifier);
    const QFileInfo info(folder);
    // Same conditions as in documentFolders: a link, or a folder without a manifest, is left alone
    // and counts as done.
    if (!info.isDir() || info.isSymLink() || !QFileInfo(QDir(folder).filePath(ManifestName)).isFile())
        return true;
    QStringList failures;
    if (deleteFolderCopies(folder, &failures))
        return true;
    if (error)
        *error = receiptError(
            QStringLiteral("These stored receipts could not be deleted:\n%1").arg(failures.join(u'\n')));
    return false;
}
