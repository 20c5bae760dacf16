/*
 * Exercises ReceiptStore on real files below the paths that DocumentFixture hands out. The fixture
 * first points the receiptsDirectory default at root(), so copies made by the tests land there.
 * From there most tests follow one path: write() makes a source file, storeCopy returns the path
 * of its copy, and the checks look at names, contents, permissions or what a deletion leaves. A
 * failed storeCopy returns an empty string and fills in the error, so both are tested together.
 */
#include "document/ReceiptStore.h"
#include "DocumentFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The six permission bits outside the owner's. Masking a file's permissions with this and
// comparing with no flags at all proves that group and others have nothing, while leaving the
// owner's own bits unchecked.
constexpr QFile::Permissions GroupAndOther = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                             QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

struct ReceiptStoreTest : DocumentFixture
{
    // UserDefaults takes the value first and the key second. The two source folders must be made
    // here because opening a file for writing does not create its parent folders. The receipts
    // folder is not made here, so that is left to the first storeCopy.
    ReceiptStoreTest()
    {
        UserDefaults::standard().setValue(root(), QStringLiteral("receiptsDirectory"));
        QDir().mkpath(path(QStringLiteral("scans")));
        QDir().mkpath(path(QStringLiteral("other scans")));
    }
    QString root() const { return path(QStringLiteral("receipts")); }
    // Puts bytes into a file named relative to path() and returns its full path; an existing file
    // is truncated. The check is EXPECT because ASSERT cannot be used in a function that returns a
    // value. The QFile closes as it leaves scope, so the bytes are on disk before the caller uses
    // the path.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString file = path(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }
    // Each identifier becomes the name of a folder under root(). Tests about one document leaving
    // another alone use both.
    const QString identifier = QStringLiteral("4f6c1a2e-90b1-4d7e-8a55-3c2b1d0e9f10");
    const QString otherIdentifier = QStringLiteral("0b7d3c44-1e2f-4a6b-9c8d-7e6f5a4b3c2d");
};

} // namespace

TEST_F(ReceiptStoreTest, CopiesIntoAPrivateFolderNamedByTheDocumentIdentifier)
{
    const QString source = write(QStringLiteral("scans/scan.png"), QByteArray("first receipt"));
    Error error;
    const QString copy = ReceiptStore::storeCopy(source, identifier, &error);
    // Stops the test on failure, since the later checks take the folder and the file from this
    // path.
    ASSERT_FALSE(copy.isEmpty()) << error.localizedDescription().toStdString();
    EXPECT_EQ(copy, QDir(root()).filePath(identifier + QStringLiteral("/scan.png")));
    EXPECT_EQ(bytesOf(copy), QByteArray("first receipt"));
    EXPECT_EQ(bytesOf(source), QByteArray("first receipt")) << "the original stays where it was";
    // The path of the copy's file info is the document folder, so the folder is held to the same
    // rule as the file inside it.
    EXPECT_EQ(QFileInfo(QFileInfo(copy).path()).permissions() & GroupAndOther, QFile::Permissions());
    EXPECT_EQ(QFileInfo(copy).permissions() & GroupAndOther, QFile::Permissions());
    EXPECT_TRUE(ReceiptStore::isStoredCopy(copy));
    EXPECT_FALSE(ReceiptStore::isStoredCopy(source));
}

TEST_F(ReceiptStoreTest, ANameAlreadyUsedGetsAFreeOneAndNothingIsOverwritten)
{
    const QString first = write(QStringLiteral("scans/scan.png"), QByteArray("first"));
    const QString second = write(QStringLiteral("other scans/scan.png"), QByteArray("second"));
    const QString third = write(QStringLiteral("scan.png"), QByteArray("third"));
    Error error;
    // All three calls share an identifier, so three files called scan.png compete for one folder.
    // The order of the calls decides the numbers: the first keeps its name, and counting starts at
    // 2, placed before the extension.
    const QString a = ReceiptStore::storeCopy(first, identifier, &error);
    const QString b = ReceiptStore::storeCopy(second, identifier, &error);
    const QString c = ReceiptStore::storeCopy(third, identifier, &error);
    EXPECT_EQ(QFileInfo(a).fileName(), QStringLiteral("scan.png"));
    EXPECT_EQ(QFileInfo(b).fileName(), QStringLiteral("scan 2.png"));
    EXPECT_EQ(QFileInfo(c).fileName(), QStringLiteral("scan 3.png"));
    EXPECT_EQ(bytesOf(a), QByteArray("first"));
    EXPECT_EQ(bytesOf(b), QByteArray("second"));
    EXPECT_EQ(bytesOf(c), QByteArray("third"));

    // Another document's scan.png lives in its own folder under its own name.
    const QString d = ReceiptStore::storeCopy(first, otherIdentifier, &error);
    EXPECT_EQ(d, QDir(root()).filePath(otherIdentifier + QStringLiteral("/scan.png")));
}

TEST_F(ReceiptStoreTest, FreeNamesKeepTheExtensionAndSkipWhatIsTaken)
{
    const QString folder = path(QStringLiteral("names"));
    QDir().mkpath(folder);
    for (const char *name : {"scan.png", "scan 2.png", "archive.tar.gz", "README", ".hidden"})
        write(QStringLiteral("names/") + name, "x");
    // A link to a target that does not exist. QFileInfo::exists follows links and reports false
    // for it, so a test of existence alone would hand out gone.png although the folder already has
    // an entry of that name.
    QFile::link(path(QStringLiteral("nowhere")), QDir(folder).filePath(QStringLiteral("gone.png")));
    // Only the part after the last dot counts as the extension, so the number in archive.tar.gz
    // goes before .gz, and a leading dot starts a name rather than an extension. With scan.png and
    // scan 2.png both taken, the next is scan 3.png. No file called .corvalen-receipts is created
    // here, yet it still gets a number: that name is held back even in a folder without it.
    const struct
    {
        const char *wanted, *expected;
    } cases[] = {
        {"scan.png", "scan 3.png"},
        {"new.png", "new.png"},
        {"archive.tar.gz", "archive.tar 2.gz"},
        {"README", "README 2"},
        {".hidden", ".hidden 2"},
        {"gone.png", "gone 2.png"},
        {".corvalen-receipts", ".corvalen-receipts 2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReceiptStore::uniqueName(folder, QString::fromUtf8(c.wanted)),
                  QString::fromUtf8(c.expected))
            << c.wanted;
}

TEST_F(ReceiptStoreTest, AFailedCopyLeavesNothingBehindAndSaysWhy)
{
    Error error;
    EXPECT_TRUE(ReceiptStore::storeCopy(path(QStringLiteral("missing.png")), identifier, &error).isEmpty());
    EXPECT_FALSE(error.localizedDescription().isEmpty());

    const QString source = write(QStringLiteral("scans/scan.png"), QByteArray("bytes"));
    // Starts from an empty error, so the text left by the previous failure cannot satisfy the next
    // check.
    error = Error();
    EXPECT_TRUE(ReceiptStore::storeCopy(source, QStringLiteral("../escape"), &error).isEmpty())
        << "an identifier never leads out of the receipts folder";
    EXPECT_FALSE(error.localizedDescription().isEmpty());
    // Joined to root(), the identifier ../escape would resolve to this sibling of the receipts
    // folder.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("escape"))));

    // A receipts folder that cannot be made: a file stands where it should be.
    write(QStringLiteral("blocked"), "not a folder");
    // Changes the default in the middle of the test, so storeCopy has to read it at call time.
    // With the earlier value it would succeed under root() and the next expectation would fail.
    UserDefaults::standard().setValue(path(QStringLiteral("blocked")), QStringLiteral("receiptsDirectory"));
    error = Error();
    EXPECT_TRUE(ReceiptStore::storeCopy(source, identifier, &error).isEmpty());
    EXPECT_FALSE(error.localizedDescription().isEmpty());
}

TEST_F(ReceiptStoreTest, DeletingStoredReceiptsRemovesOnlyTheCopiesTheProgramMade)
{
    const QString source = write(QStringLiteral("scans/scan.png"), QByteArray("bytes"));
    Error error;
    const QString mine = ReceiptStore::storeCopy(source, identifier, &error);
    const QString theirs = ReceiptStore::storeCopy(source, otherIdentifier, &error);
    // What the user keeps in the receipts folder is theirs: a file of their own inside a document
    // folder, a folder of their own that looks like one, and a file beside the folders.
    const QString ownFile = QDir(root()).filePath(identifier + QStringLiteral("/my notes.txt"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(ownFile).open(QIODevice::WriteOnly);
    const QString lookalike = QDir(root()).filePath(QStringLiteral("1234-5678"));
    QDir().mkpath(lookalike);
    QFile(QDir(lookalike).filePath(QStringLiteral("photo.png"))).open(QIODevice::WriteOnly);
    const QString loose = QDir(root()).filePath(QStringLiteral("loose.png"));
    QFile(loose).open(QIODevice::WriteOnly);

    // Only the two folders made by storeCopy count, not the lookalike or the loose file.
    EXPECT_EQ(ReceiptStore::documentFolders().size(), 2);
    ASSERT_TRUE(ReceiptStore::deleteStoredReceipts(&error)) << error.localizedDescription().toStdString();
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_FALSE(QFileInfo::exists(theirs));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(theirs).path())) << "an emptied folder goes";
    EXPECT_TRUE(QFileInfo::exists(ownFile));
    EXPECT_TRUE(QFileInfo::exists(QDir(lookalike).filePath(QStringLiteral("photo.png"))));
    EXPECT_TRUE(QFileInfo::exists(loose));
    EXPECT_TRUE(QFileInfo::exists(source));
    // The first document's folder is still on disk, because my notes.txt is in it. It is no longer
    // listed once its stored copies are gone, so a folder's name alone does not make it a document
    // folder.
    EXPECT_TRUE(ReceiptStore::documentFolders().isEmpty());
}

TEST_F(ReceiptStoreTest, AManifestNeverLeadsOutOfItsFolder)
{
    const QString source = write(QStringLiteral("scans/scan.png"), QByteArray("bytes"));
    Error error;
    const QString copy = ReceiptStore::storeCopy(source, identifier, &error);
    // The manifest sits beside the copies and holds one name per line. Appending keeps the genuine
    // entry, so the test can tell that it alone is accepted.
    QFile manifest(QDir(QFileInfo(copy).path()).filePath(ReceiptStore::ManifestName));
    ASSERT_TRUE(manifest.open(QIODevice::Append));
    // From the document folder, the first line resolves to the source file itself, which exists;
    // the second is the receipts folder, and the third is an absolute path. Following the first
    // would delete the user's original, which the later check on source would reveal.
    manifest.write("../../scans/scan.png\n..\n/etc/passwd\n");
    manifest.close();
    EXPECT_EQ(ReceiptStore::storedCopies(QFileInfo(copy).path()), QStringList{copy});
    EXPECT_TRUE(ReceiptStore::deleteStoredReceiptsForDocument(identifier, &error));
    EXPECT_TRUE(QFileInfo::exists(source));
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(ReceiptStoreTest, DeletingOneDocumentsReceiptsLeavesTheOthers)
{
    const QString source = write(QStringLiteral("scans/scan.png"), QByteArray("bytes"));
    Error error;
    const QString mine = ReceiptStore::storeCopy(source, identifier, &error);
    const QString theirs = ReceiptStore::storeCopy(source, otherIdentifier, &error);
    EXPECT_TRUE(ReceiptStore::deleteStoredReceiptsForDocument(identifier, &error));
    EXPECT_FALSE(QFileInfo::exists(mine));
    EXPECT_TRUE(QFileInfo::exists(theirs));
    // Under root() this identifier resolves back to root() itself. The call reports success but
    // must leave the other document's copy alone.
    EXPECT_TRUE(ReceiptStore::deleteStoredReceiptsForDocument(QStringLiteral("../receipts"), &error));
    EXPECT_TRUE(QFileInfo::exists(theirs));
}
