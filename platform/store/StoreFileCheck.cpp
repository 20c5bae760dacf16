/*
 * Decides whether a path names a document the store may open, and looks after the temporary files
 * through which a fresh copy replaces one. checkDocument() goes from the file system to the raw
 * header, then to recovery, then to a read-only connection for the contents, and each stage relies
 * on the ones before it. TemporaryFile creates and locks a file beside the target, and its
 * replace() renames that file over the target. removeLeftovers() spares files still being written
 * by two signs: a set of paths shared within this process, and a file lock that other processes
 * can see.
 */
#include "platform/store/StoreFileCheck.h"

#include "platform/store/SqliteStore.h"
#include "platform/store/StoreSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Code = SqliteStore::ErrorCode;

// Returns false in every case, so a check can fill in the error and fail in one statement. The
// caller may pass a null error.
bool refuse(Error *error, Code code, const QString &message)
{
    if (error)
        *error = Error(SqliteStore::ErrorDomain, code, {{Error::LocalizedDescriptionKey, message}});
    return false;
}

// Reads errno, so it has to be called straight after the system call that failed, before another
// call can change it.
QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The first 100 bytes of an SQLite file: its magic, then at 18 and 19 the write and read formats
// (1 for a rollback journal, 2 for a write-ahead log).
enum class Header { Rollback, WriteAheadLog, Empty, Foreign, Unreadable };

Header readHeader(const QString &path, QString *reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = file.errorString();
        return Header::Unreadable;
    }
    // A file of no bytes is Empty; one of 1 to 99 bytes is Foreign, because the SQLite header
    // alone takes 100.
    const QByteArray header = file.read(100);
    if (header.isEmpty() && file.atEnd())
        return Header::Empty;
    // The written \0 is part of the comparison: 15 characters and the zero byte make the 16 bytes
    // of the magic.
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return Header::Foreign;
    // One byte set to 2 is enough, so the pair 2 and 1 counts as a write-ahead log. Past this test
    // just 1 and 1 is accepted; 3 and 3, for example, is Foreign.
    if (header[18] == 2 || header[19] == 2)
        return Header::WriteAheadLog;
    return header[18] == 1 && header[19] == 1 ? Header::Rollback : Header::Foreign;
}

// A killed save leaves a hot journal: the pages as they were before the unfinished transaction.
// A connection that may write puts them back and deletes the journal.
bool recoverInterruptedSave(const QString &path, const QString &name, Error *error)
{
    // SQLite names a rollback journal after its database with this suffix. Without one there is
    // nothing to restore, and the document is not opened for writing at all.
    const QString journal = path + QStringLiteral("-journal");
    if (!QFile::exists(journal))
        return true;
    sqlite3 *db = nullptr;
    QString failure;
    bool recovered = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
        SQLITE_OK) {
        // Waits up to five seconds for another connection's lock instead of failing at once.
        sqlite3_busy_timeout(db, 5000);
        // The count itself is not used. Opening does not yet read the file; this first read is
        // what makes SQLite find a hot journal and roll it back.
        recovered = StoreSchema::query(
            db, QStringLiteral("SELECT count(*) FROM sqlite_master"), [](sqlite3_stmt *) { return true; },
            &failure);
        // A journal still there now was not hot (a save killed before it wrote one page of it):
        // once we hold the write lock, so that no save of anyone else can be using it, it goes.
        if (recovered && QFile::exists(journal) &&
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            // The transaction writes nothing of its own, so COMMIT just gives the lock back.
            // Removing the journal after it would leave a gap in which another save could have
            // begun one.
            QFile::remove(journal);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
    } else {
        failure = QString::fromUtf8(sqlite3_errmsg(db));
    }
    // A failed open can still hand back a connection that has to be closed, and closing a null one
    // does nothing. The error text was copied before this, since it belongs to the connection.
    sqlite3_close(db);
    if (recovered)
        return true;
    return refuse(error, SqliteStore::Damaged,
                  QStringLiteral("The document “%1” was left unfinished by an interrupted save and could "
                                 "not be restored to its last saved state: %2")
                      .arg(name, failure));
}

// The order of the checks decides which reason the user is given: not a database, then damaged,
// then another program's database, then an unknown format. The first query also shows whether the
// metadata table exists.
bool checkContents(sqlite3 *db, const QString &name, Error *error)
{
    QString failure;
    int code = SQLITE_OK;
    bool hasMetadata = false;
    // The result code is judged here, not the returned bool, because it tells a file that is no
    // database from one that broke off while being read. SQLITE_DONE means the rows were read to
    // the end.
    StoreSchema::query(
        db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"),
        [&](sqlite3_stmt *row) {
            hasMetadata = hasMetadata || StoreSchema::columnText(row, 0) == StoreSchema::MetadataTable;
            return true;
        },
        &failure, &code);
    if (code == SQLITE_NOTADB)
        return refuse(error, SqliteStore::NotADocument,
                      QStringLiteral("“%1” is not a Corvalen document.").arg(name));
    if (code != SQLITE_DONE)
        return refuse(error, SqliteStore::Damaged,
                      QStringLiteral("The document “%1” is damaged (%2).").arg(name, failure));
    QStringList problems;
    // A sound database answers with the single row "ok"; a damaged one answers with a row for each
    // problem found. The list must therefore equal exactly one "ok", and an empty list is refused
    // too.
    const bool checked = StoreSchema::query(
        db, QStringLiteral("PRAGMA integrity_check"),
        [&](sqlite3_stmt *row) {
            problems.append(StoreSchema::columnText(row, 0));
            return true;
        },
        &failure);
    if (!checked || problems != QStringList{QStringLiteral("ok")})
        return refuse(error, SqliteStore::Damaged,
                      QStringLiteral("The document “%1” is damaged and cannot be opened.").arg(name));
    // Without a metadata table the query below is skipped and magic stays empty, so the file is
    // judged by the magic comparison and not reported as a failed read.
    QString magic;
    QVariant version;
    if (hasMetadata &&
        !StoreSchema::query(
            db,
            QStringLiteral("SELECT key, value FROM %1").arg(StoreSchema::quote(StoreSchema::MetadataTable)),
            [&](sqlite3_stmt *row) {
                const QString key = StoreSchema::columnText(row, 0);
                if (key == QLatin1String("magic"))
                    magic = StoreSchema::columnText(row, 1);
                else if (key == QLatin1String("schemaVersion"))
                    version = StoreSchema::columnText(row, 1);
                return true;
            },
            &failure))
        return refuse(error, SqliteStore::Damaged,
                      QStringLiteral("The document “%1” could not be read: %2").arg(name, failure));
    if (magic != SqliteStore::Magic)
        return refuse(error, SqliteStore::NotADocument,
                      QStringLiteral("“%1” is not a Corvalen document.").arg(name));
    int userVersion = -1;
    if (!StoreSchema::query(
            db, QStringLiteral("PRAGMA user_version"),
            [&](sqlite3_stmt *row) {
                userVersion = sqlite3_column_int(row, 0);
                return true;
            },
            &failure))
        return refuse(error, SqliteStore::Damaged,
                      QStringLiteral("The document “%1” could not be read: %2").arg(name, failure));
    // The format named is the one that does not match, whichever of the two records it is.
    const QString expected = QString::number(SqliteStore::SchemaVersion);
    // The format is recorded twice, in the metadata table and in user_version, and both must
    // match. If the supported format were 3, a recorded "2" would be named as 2, a missing row as
    // "unknown", and a recorded "3" with a user_version of 2 again as 2.
    const QString recorded = version.toString();
    QString wrong;
    if (recorded != expected)
        wrong = recorded.isEmpty() ? QStringLiteral("unknown") : recorded;
    else if (userVersion != SqliteStore::SchemaVersion)
        wrong = QString::number(userVersion);
    if (!wrong.isEmpty())
        return refuse(error, SqliteStore::UnknownVersion,
                      QStringLiteral("The document “%1” was made by a version of Corvalen this one does "
                                     "not know (format %2).")
                          .arg(name, wrong));
    return true;
}

} // namespace

bool StoreFileCheck::checkDocument(const QString &path, Error *error)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // These tests follow symbolic links, so a link whose target is gone is reported as not found.
    // The last of the three turns away what exists but is neither folder nor regular file, such as
    // a pipe or a device.
    if (info.isDir())
        return refuse(error, SqliteStore::CannotOpen,
                      QStringLiteral("“%1” is a folder, not a Corvalen document.").arg(name));
    if (!info.exists())
        return refuse(error, SqliteStore::CannotOpen,
                      QStringLiteral("The document “%1” could not be found.").arg(name));
    if (!info.isFile())
        return refuse(error, SqliteStore::CannotOpen,
                      QStringLiteral("“%1” is not a file that Corvalen can open.").arg(name));
    QString reason;
    // The header is read as plain bytes, before SQLite is given the path.
    switch (readHeader(path, &reason)) {
    case Header::Unreadable:
        return refuse(error, SqliteStore::CannotOpen,
                      QStringLiteral("The document “%1” could not be opened: %2").arg(name, reason));
    case Header::Empty:
    case Header::Foreign:
        return refuse(error, SqliteStore::NotADocument,
                      QStringLiteral("“%1” is not a Corvalen document.").arg(name));
    case Header::WriteAheadLog:
        // Even a read-only connection to such a file leaves -wal and -shm files beside it.
        return refuse(error, SqliteStore::NotADocument,
                      QStringLiteral("“%1” is not a Corvalen document: it is a database kept with a "
                                     "write-ahead log, which Corvalen documents never are.")
                          .arg(name));
    case Header::Rollback:
        break;
    }
    // This comes before the read-only connection below, which could not roll back a hot journal
    // itself.
    if (!recoverInterruptedSave(path, name, error))
        return false;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        const QString failure = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return refuse(error, SqliteStore::CannotOpen,
                      QStringLiteral("The document “%1” could not be opened: %2").arg(name, failure));
    }
    sqlite3_busy_timeout(db, 5000);
    const bool ok = checkContents(db, name, error);
    sqlite3_close(db);
    return ok;
}

// Follows links one at a time, so a link to a link to a file ends at the file after two hops. The
// limit of 40 ends a circle of links. A broken link yields the path of its missing target.
QString StoreFileCheck::resolvedTarget(const QString &path)
{
    QFileInfo info(path);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

// ---- temporary files ----

namespace {

// Matches the names TemporaryFile makes; QUuid::Id128 writes 32 hexadecimal digits without dashes.
// The first capture is the target's file name, the second "-journal" or nothing.
const QRegularExpression &leftoverPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\.(.+)\\.[0-9a-f]{32}\\.tmp(-journal)?$"));
    return pattern;
}

// Temporary files this process is writing. Their locks cannot speak for them here: opening and
// closing one of them again would drop the fcntl locks SQLite holds on it in this process.
struct OwnFiles
{
    // Guards paths, which saves on several threads may change at once.
    std::mutex mutex;
    QSet<QString> paths;
};

OwnFiles &ownFiles()
{
    static OwnFiles files;
    return files;
}

} // namespace

StoreFileCheck::TemporaryFile::TemporaryFile(const QString &target)
{
    const QFileInfo info(target);
    // The file lies in the target's own folder because a rename is one step only within a single
    // file system.
    m_path = info.absoluteDir().filePath(
        QStringLiteral(".%1.%2.tmp").arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    // O_EXCL makes the call fail if the name exists, so no other file is ever opened and
    // overwritten here. O_CLOEXEC drops the descriptor when a child process starts another
    // program, which would otherwise keep the lock alive. The umask narrows the mode 0666.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_failure = systemReason();
        return;
    }
    // The lock says "a save is writing this"; it is not SQLite's own (those are fcntl locks).
    ::flock(m_fd, LOCK_EX);
    std::lock_guard lock(ownFiles().mutex);
    ownFiles().paths.insert(m_path);
}

// Closing the descriptor releases the lock, but the file itself stays unless replace() or remove()
// has dealt with it. Closing also drops this process's fcntl locks on the file, so an SQLite
// connection to it must be finished by then.
StoreFileCheck::TemporaryFile::~TemporaryFile()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    std::lock_guard lock(ownFiles().mutex);
    ownFiles().paths.remove(m_path);
}

bool StoreFileCheck::TemporaryFile::replace(const QString &target)
{
    struct stat existing;
    // The mode is set before the rename, so the target does not appear under its name with other
    // permissions. The mask drops the file type: 0100640 becomes 0640. With no existing target,
    // stat() fails and the file keeps the mode it was created with.
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0 &&
        ::fchmod(m_fd, existing.st_mode & 07777) != 0) {
        m_failure = systemReason();
        return false;
    }
    // rename(2) replaces the target in one step: readers see the old file or the new, never half.
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0) {
        m_failure = systemReason();
        return false;
    }
    // The new name is on disk once its folder is.
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename is already done, so a folder that cannot be opened does not turn the result into
    // a failure. Just the folder is flushed here; the file's contents have to be on disk before
    // replace() is called.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// Leaves the descriptor and the entry in the shared set to the destructor.
void StoreFileCheck::TemporaryFile::remove()
{
    QFile::remove(m_path);
    QFile::remove(m_path + QStringLiteral("-journal"));
}

void StoreFileCheck::removeLeftovers(const QString &path)
{
    // Links are resolved first, since temporary files lie beside the file really written and not
    // beside the link.
    const QFileInfo target(resolvedTarget(path));
    const QDir folder = target.absoluteDir();
    const QString prefix = u'.' + target.fileName() + u'.';
    // The names start with a dot, so they are listed only because QDir::Hidden is given.
    for (const QString &entry :
         folder.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System)) {
        // The wildcard is a rough filter, and the captured name decides. For a target "a", the
        // entry ".a.b.<id>.tmp" passes the wildcard but captures "a.b", so it belongs to another
        // document and is left alone.
        const QRegularExpressionMatch match = leftoverPattern().match(entry);
        if (!match.hasMatch() || match.captured(1) != target.fileName())
            continue;
        const QString file = folder.filePath(entry);
        // Chopping the 8 characters of "-journal" gives the temporary file's name. While that file
        // exists, its journal is left to the lock test below, which removes both or neither.
        if (!match.captured(2).isEmpty()) {
            // A journal goes with its temporary file; alone, it belongs to nothing.
            if (!QFileInfo::exists(file.chopped(8)))
                QFile::remove(file);
            continue;
        }
        {
            // This has to come before the open below, since closing that descriptor is what would
            // drop the locks. The inner block frees the mutex before the file work begins.
            std::lock_guard lock(ownFiles().mutex);
            if (ownFiles().paths.contains(file))
                continue;
        }
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A save in another process still holds its lock, so the attempt fails at once and the
        // file stays. When it succeeds, the lock is kept until both files have been removed.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            QFile::remove(file + QStringLiteral("-journal"));
            QFile::remove(file);
        }
        ::close(fd);
    }
}
