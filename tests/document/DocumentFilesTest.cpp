/*
 * Drives real document files through open, save and Save As, and checks both what the model
 * returns and what the file on disk holds. Most tests write a good file with savedDocument, some
 * alter it through runSql without the model's knowledge, and then open it with CorvalenDocument to
 * look at the Error, the repairs or the objects that come back. storedTypes reads rows without the
 * model, so a mistake that loading and saving share cannot cancel itself out. The launch test goes
 * through the fixture's delegate instead and finds its results in message boxes, which openAlerts
 * reads and closeAlerts closes.
 */
#include "DocumentFixture.h"

#include "finance/ManagedTransactionObject.h"
#include "platform/store/SqliteStore.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <sqlite3.h>

// What the document promises about its files: a household that breaks the model's rules is
// refused or repaired and says so, a copy made by Save As is a document of its own, and files
// that cannot be opened are reported whatever the reason.
namespace {

// Writes through a connection of its own, so no rule of the model checks or corrects what goes
// into the file. An ASSERT returns only from the function it stands in, so a file that will not
// open ends this helper and not the calling test.
void runSql(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char *message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "") << " in " << sql.toStdString();
    // SQLite allocates the message, so SQLite must free it; the null that a success leaves is
    // accepted too.
    sqlite3_free(message);
    sqlite3_close(db);
}

// A transaction of the seed account's primary budget, with the given type and cleared mark.
QString transactionSql(qint64 type, int cleared, const QString &name = QStringLiteral("Groceries"))
{
    // The SELECT takes the envelope from the Budget table, so the new row refers to a pk that
    // exists. Without a Budget row the statement would succeed and insert nothing. The arguments
    // are pasted in as text, so a name must not hold a single quote. For (99, 0) the selected row
    // starts 99, '12.5', 0, 'Groceries'.
    return QStringLiteral(
               "INSERT INTO \"Transaction\" (type, amount, cleared, name, envelope_pk, envelope_entity) "
               "SELECT %1, '12.5', %2, '%3', pk, 'Budget' FROM Budget LIMIT 1")
        .arg(type)
        .arg(cleared)
        .arg(name);
}

// Each transaction's name and its type exactly as the file holds it.
QMap<QString, qint64> storedTypes(const QString &file)
{
    // Keyed by name, so the rows need different names: a second row of the same name would replace
    // the first.
    QMap<QString, qint64> types;
    sqlite3 *db = nullptr;
    // Read only, so the check can neither change the file nor create one that is missing.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        ADD_FAILURE() << "cannot read " << file.toStdString();
        // SQLite usually hands back a connection even when opening fails, so it has to be closed
        // on this path as well.
        sqlite3_close(db);
        return types;
    }
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, type FROM \"Transaction\"", -1, &statement, nullptr);
    // If the statement cannot be prepared it stays null, the loop is skipped and the map comes
    // back empty.
    while (statement && sqlite3_step(statement) == SQLITE_ROW)
        types.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))),
                     sqlite3_column_int64(statement, 1));
    // Finalized before closing, because sqlite3_close refuses a connection that still has a
    // statement.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return types;
}

// Goes by the object name, so other message boxes do not count, and by visibility, so an alert
// that is already closed does not either.
QStringList openAlerts()
{
    QStringList texts;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget);
            box && box->objectName() == QStringLiteral("OpenErrorAlert") && box->isVisible())
            texts.append(box->informativeText());
    return texts;
}

// Closes alerts by object name whether they are visible or not.
void closeAlerts()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget);
            box && box->objectName() == QStringLiteral("OpenErrorAlert"))
            box->close();
    // Deferred deletions normally wait for an event loop, which these tests do not run, so they
    // are delivered by hand. A box that deletes itself on closing is then gone before the caller
    // goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

using DocumentFiles = DocumentFixture;

// Every case starts from a fresh copy of the same good file, so the rule it breaks is the only
// difference. Opening has to return no document, give the code Damaged, name both the file and the
// broken rule, and leave the file's bytes alone.
TEST_F(DocumentFiles, AHouseholdBreakingTheModelsRulesIsRefusedAndNamed)
{
    // The returned pointer is dropped at once, so the test holds no document on this file while it
    // is copied.
    savedDocument(QStringLiteral("Good.cvl3"));
    struct Case
    {
        const char *label;
        QString sql;
        // Words the message has to contain, kept as UTF-8 because one of them has curly quotes.
        const char *says;
    };
    // The third type is 2^32 + 2 = 4294967298. Cut to 32 bits it would be 2 and pass for a
    // transfer, so the message must show the whole number.
    const Case cases[] = {
        {"a transaction type no transaction has", transactionSql(99, 0), "the type 99"},
        {"a negative transaction type", transactionSql(-1, 0), "the type -1"},
        {"a transaction type past the integers, whose low bits say transfer",
         transactionSql((qint64(1) << 32) + 2, 0), "the type 4294967298"},
        {"the side type of a transfer", transactionSql(5, 0), "the type 5"},
        {"a negative repeat count", QStringLiteral("UPDATE Account SET repeatTimes = -3"), "repeatTimes -3"},
        {"a repeat rule that does not exist", QStringLiteral("UPDATE Account SET ends = 7"), "ends 7"},
        {"two primary budgets",
         QStringLiteral(
             "INSERT INTO Budget (name, primaryEnvelope, account_pk) SELECT 'Second', 1, pk FROM Account"),
         "two primary budgets"},
        {"a budget of no account",
         QStringLiteral("INSERT INTO Budget (name, primaryEnvelope) VALUES ('Lost', 0)"),
         "Budget “Lost” belongs to no account"},
        {"an account funding itself", QStringLiteral("UPDATE Account SET secondaryFunding_pk = pk"),
         "reaches itself"},
    };
    int n = 0;
    for (const Case &c : cases) {
        // QFile::copy does not overwrite, so each case needs a name of its own: Broken 0.cvl3,
        // Broken 1.cvl3 and so on.
        const QString name = QStringLiteral("Broken %1.cvl3").arg(n++);
        ASSERT_TRUE(QFile::copy(path(QStringLiteral("Good.cvl3")), path(name)));
        runSql(path(name), c.sql);
        // Read after the SQL has run, so the comparison at the end covers what opening did and not
        // the breaking itself.
        const QByteArray before = bytesOf(path(name));
        Error error;
        EXPECT_EQ(CorvalenDocument::openDocument(path(name), &error), nullptr) << c.label;
        const QString message = error.localizedDescription();
        EXPECT_EQ(error.code(), int(SqliteStore::Damaged)) << c.label;
        EXPECT_TRUE(message.contains(name)) << c.label << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << c.label << ": " << message.toStdString();
        EXPECT_EQ(bytesOf(path(name)), before) << c.label;
    }
}

// A cleared mark of -9 is not a stored form the model uses, but it can only mean cleared. It is
// therefore loaded as 1 and listed as a repair that names the transaction, where the cases above
// are refused.
TEST_F(DocumentFiles, AValueWithOneMeaningIsRepairedAndReported)
{
    savedDocument(QStringLiteral("Home.cvl3"));
    runSql(path(QStringLiteral("Home.cvl3")), transactionSql(1, -9));
    Error error;
    auto document = CorvalenDocument::openDocument(path(QStringLiteral("Home.cvl3")), &error);
    ASSERT_NE(document, nullptr) << error.localizedDescription().toStdString();
    const QList<ManagedObject *> found = objects(*document, QStringLiteral("Transaction"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first()->value(QStringLiteral("cleared")).toInt(), 1);
    ASSERT_EQ(document->loadRepairs().size(), 1);
    EXPECT_TRUE(document->loadRepairs().first().contains(QStringLiteral("Groceries")));
    EXPECT_FALSE(document->isDocumentEdited()) << "the program's repair is not the user's edit";
    // The save has to write although the document does not count as edited. Otherwise the next
    // open would meet -9 again and report the same repair a second time.
    ASSERT_TRUE(document->saveDocument(&error));
    // Lets go of the first document, so the check that follows rests on what was saved to the
    // file.
    document.reset();
    auto reopened = CorvalenDocument::openDocument(path(QStringLiteral("Home.cvl3")), &error);
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->loadRepairs().isEmpty()) << "a saved repair stays made";
}

// The rows go in by SQL, are read through the model, and after one change and a save are read from
// the file again. A type that was loaded or written as some other integer shows up at one of the
// two ends.
TEST_F(DocumentFiles, EveryStoredTransactionTypeComesBackAsTheSameIntegerThroughOpenAndSave)
{
    savedDocument(QStringLiteral("Types.cvl3"));
    const QString file = path(QStringLiteral("Types.cvl3"));
    const std::pair<const char *, TransactionType> written[] = {
        {"deposit", TransactionType::Deposit},     {"withdrawal", TransactionType::Withdrawal},
        {"transfer", TransactionType::Transfer},   {"payment", TransactionType::Payment},
        {"charge", TransactionType::Charge},       {"interest", TransactionType::Interest},
        {"bonus", TransactionType::CashbackBonus},
    };
    QMap<QString, qint64> expected;
    for (const auto &[name, type] : written) {
        runSql(file, transactionSql(TransactionTypes::stored(type), 1, QString::fromLatin1(name)));
        expected.insert(QString::fromLatin1(name), TransactionTypes::stored(type));
    }
    // Confirms the starting point before the model touches the file, so a later difference must
    // come from opening or saving.
    ASSERT_EQ(storedTypes(file), expected);

    Error error;
    auto document = CorvalenDocument::openDocument(file, &error);
    ASSERT_NE(document, nullptr) << error.localizedDescription().toStdString();
    QMap<QString, ManagedTransactionObject *> byName;
    // An object of another class is left out here, and its name then gives null in the loop below,
    // which fails with that name.
    for (ManagedObject *object : objects(*document, QStringLiteral("Transaction")))
        if (auto *transaction = dynamic_cast<ManagedTransactionObject *>(object))
            byName.insert(transaction->name(), transaction);
    for (const auto &[name, type] : written) {
        ManagedTransactionObject *read = byName.value(QString::fromLatin1(name));
        ASSERT_NE(read, nullptr) << name;
        EXPECT_EQ(read->type(), type) << name;
        // type() gives the enum, while the value under the key still has to be the stored integer.
        EXPECT_EQ(read->value(QStringLiteral("type")), QVariant(TransactionTypes::stored(type))) << name;
    }

    // A type set through the model is written as its integer; the others stay as they were.
    byName.value(QStringLiteral("withdrawal"))->setType(TransactionType::Deposit);
    ASSERT_TRUE(document->saveDocument(&error)) << error.localizedDescription().toStdString();
    // Written as a plain 0 and not through TransactionTypes::stored, so this check does not depend
    // on the mapping it tests.
    expected[QStringLiteral("withdrawal")] = 0;
    EXPECT_EQ(storedTypes(file), expected);
}

// Takes one document through three kinds of Save As: into a folder that does not exist, to a new
// file, and over its own file. Only the second may change the identifier. Cached runs are found by
// that identifier, so it decides which of them survive.
TEST_F(DocumentFiles, SaveAsMakesADocumentOfItsOwnAndDropsStaleRuns)
{
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    const QString original = document->metadata().documentIdentifier();
    // An empty file is enough to stand for a cached run, since only its name, which begins with
    // the identifier, and its existence are looked at.
    auto makeRun = [&](const QString &identifier) {
        QFile run(QDir(CachedReports::folder()).filePath(identifier + QStringLiteral(".3.rpt")));
        ASSERT_TRUE(run.open(QIODevice::WriteOnly));
    };
    auto hasRun = [&](const QString &identifier) {
        return QFile::exists(QDir(CachedReports::folder()).filePath(identifier + QStringLiteral(".3.rpt")));
    };
    Error error;

    // A failed Save As leaves the document as it was, identifier included.
    EXPECT_FALSE(document->saveDocumentAs(path(QStringLiteral("no such folder/Copy.cvl3")), &error));
    EXPECT_EQ(document->metadata().documentIdentifier(), original);

    // Made before the edit and the copy, so there is a run of the original that Save As could
    // wrongly remove.
    makeRun(original);
    objects(*document, QStringLiteral("Account"))
        .first()
        ->setValue(QStringLiteral("Renamed"), QStringLiteral("name"));
    ASSERT_TRUE(document->saveDocumentAs(path(QStringLiteral("Copy.cvl3")), &error))
        << error.localizedDescription().toStdString();
    const QString copy = document->metadata().documentIdentifier();
    EXPECT_NE(copy, original);
    EXPECT_TRUE(hasRun(original)) << "the original file did not change, so neither did its runs";
    // Read from disk while the copy is still open, which shows that the new identifier went into
    // the copy alone.
    auto reopenedOriginal = CorvalenDocument::openDocument(path(QStringLiteral("Home.cvl3")), &error);
    ASSERT_NE(reopenedOriginal, nullptr);
    EXPECT_EQ(reopenedOriginal->metadata().documentIdentifier(), original);

    // Saved over its own file after an edit, it keeps its identifier and drops its runs.
    makeRun(copy);
    objects(*document, QStringLiteral("Account"))
        .first()
        ->setValue(QStringLiteral("Again"), QStringLiteral("name"));
    ASSERT_TRUE(document->saveDocumentAs(path(QStringLiteral("Copy.cvl3")), &error));
    EXPECT_EQ(document->metadata().documentIdentifier(), copy);
    EXPECT_FALSE(hasRun(copy));
}

TEST_F(DocumentFiles, FilesGivenAtLaunchThatCannotBeOpenedAreReported)
{
    // A folder with a document's name, so the two paths fail for different reasons and each needs
    // its own wording.
    QDir().mkpath(path(QStringLiteral("Folder.cvl3")));
    delegate.applicationDidFinishLaunching(
        {path(QStringLiteral("Missing.cvl3")), path(QStringLiteral("Folder.cvl3"))});
    EXPECT_TRUE(delegate.documents().empty());
    const QStringList alerts = openAlerts();
    // 0xa0 is the no-break space; it becomes a plain space so that the phrases below can be found.
    const QString all = alerts.join(QStringLiteral(" | ")).replace(QChar(0xa0), u' '); // shown as rich text
    ASSERT_EQ(alerts.size(), 2) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("“Missing.cvl3” could not be found"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("“Folder.cvl3” is a folder"))) << all.toStdString();
    // Closed here so the boxes are not among the top-level widgets that later tests in the same
    // run look through.
    closeAlerts();
}

TEST_F(DocumentFiles, TheReceiptsFolderIsPrivateToTheUser)
{
    UserDefaults::standard().setValue(QString(), QStringLiteral("receiptsDirectory"));
    const QString folder = CorvalenDelegate::cachedReceiptsFolder();
    ASSERT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    // The mask keeps the six group and other bits, and none may be left. In Unix terms 0700
    // passes, while 0750 leaves group read and execute and fails.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                 QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
}
