/*
 * Drives the preferences pane that shows, opens, changes and empties the receipts and backup
 * folders. The fixture points process-wide state at a temporary folder: settings file, clock and
 * the function that opens folders. It then shows the real preferences window. Tests press buttons,
 * answer the sheets attached to that window, and check settings, files on disk and the text of
 * alerts. Deletion is tested with files of the user's own placed beside the program's copies,
 * which have to survive.
 */
#include "PaneAnswers.h"

#include "document/CachedReports.h"
#include "document/CorvalenDelegate.h"
#include "document/DocumentBackups.h"
#include "document/ReceiptStore.h"
#include "document/Resources.h"
#include "document/SheetQueue.h"
#include "document/preferences/PreferencesController.h"
#include "panes/AdvanceViewController.h"
#include "panes/PaneRegistration.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A file that cannot be read gives empty bytes, so comparing with "kept" also fails when the file
// is gone.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes missing parent folders and returns the path, so a call can stand where a path is wanted.
// The default content is what the deletion tests look for later.
QString writeFile(const QString &path, const QByteArray &bytes = "kept")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

// The preferences window over settings of the test's own: receipts and backups in folders of a
// temporary folder, and a file browser that only notes what it was asked to show.
struct AdvancePane : ::testing::Test
{
    // The settings file is switched before defaults are registered and values set, so the user's
    // own settings are not written. Folder settings, clock and opener are in place before the
    // window is built, and the panes are registered before the controller is asked for one.
    AdvancePane()
    {
        QStandardPaths::setTestModeEnabled(true);
        Resources::addSearchFolder(QStringLiteral(CORVALEN_FIXTURES "/../../resources"));
        UserDefaults::useFile(dir.filePath(QStringLiteral("settings.ini")));
        CorvalenDelegate::registerDefaults();
        UserDefaults::standard().setValue(path("receipts"), AdvanceViewController::ReceiptsDirectoryKey);
        UserDefaults::standard().setValue(path("backups"), AdvanceViewController::BackupDirectoryKey);
        // The clock stands still, so backups made in one test all carry the same time.
        Clock::setNowUtc(QDateTime(QDate(2026, 3, 10), QTime(9, 30, 5), Qt::UTC));
        // Holds a pointer to this fixture, which is why the destructor has to put an empty opener
        // back.
        AdvanceViewController::setFolderOpener([this](const QString &folder) {
            opened.append(folder);
            return openerWorks;
        });
        registerPanes();
        preferences = std::make_unique<PreferencesController>();
        // Null if the controller returns another kind of pane; the first test checks for that.
        pane = dynamic_cast<AdvanceViewController *>(preferences->advanceViewController());
        preferences->showWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(preferences->window()));
    }
    // The window goes first, while the settings, clock and opener it was built with are still
    // there. Then the process-wide state is put back for the next test.
    ~AdvancePane() override
    {
        preferences.reset();
        AdvanceViewController::setFolderOpener({});
        Clock::resetNowUtc();
        UserDefaults::useFile(QString());
    }

    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    QString setting(const QString &key) const { return UserDefaults::standard().stringValue(key); }

    // Null when no sheet is up, and also when the current sheet is not a message box.
    QMessageBox *sheet() const
    {
        return qobject_cast<QMessageBox *>(SheetQueue::forWindow(preferences->window())->currentSheet());
    }
    // Presses the sheet's button of that text.
    void answer(const QString &button)
    {
        QMessageBox *box = sheet();
        // ASSERT_NE and FAIL leave this helper only. The calling test goes on, so its later checks
        // may fail as well.
        ASSERT_NE(box, nullptr);
        if (!pressSheetButton(box, button))
            FAIL() << "no button " << button.toStdString();
    }
    // The alert a failure shows: its title and its message.
    std::pair<QString, QString> alert() const
    {
        QMessageBox *box = sheet();
        // An empty pair unless the sheet is an alert, so a confirmation sheet is not taken for a
        // failure message.
        if (!box || box->objectName() != u"AlertSheet")
            return {};
        // The message is turned from HTML into plain text; otherwise markup or escaped characters
        // could keep a path from being found in it.
        return {box->text(), QTextDocumentFragment::fromHtml(box->informativeText()).toPlainText()};
    }
    // Chooses the folder in the panel the choose button opened.
    void choose(int tag, const QString &folder)
    {
        QTest::mouseClick(pane->chooseButton(tag), Qt::LeftButton);
        QFileDialog *panel = pane->folderPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(panel->testOption(QFileDialog::ShowDirsOnly));
        EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
        EXPECT_EQ(panel->parentWidget(), preferences->window());
        // The panel is put in the parent folder and the folder itself selected, so accepting
        // returns that folder and not something inside it.
        panel->setDirectory(QFileInfo(folder).path());
        panel->selectFile(folder);
        // QFileDialog declares accept() protected, while it is public in QDialog. The cast makes
        // the call possible, and being virtual it still runs the file dialog's version.
        static_cast<QDialog *>(panel)->accept();
        QCoreApplication::processEvents();
    }

    // Declared first and so destroyed last, after the controller and the other members.
    QTemporaryDir dir;
    std::unique_ptr<PreferencesController> preferences;
    // Points into what preferences holds and must not be used once that is reset.
    AdvanceViewController *pane = nullptr;
    QStringList opened;
    // Read each time the opener is called, so a test can change it after the fixture is built.
    bool openerWorks = true;
};

} // namespace

TEST_F(AdvancePane, TheWindowShowsThePaneWithBothFolders)
{
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(preferences->window()->centralWidget(), pane->view());
    EXPECT_EQ(AdvanceViewController::openDirectories(),
              (QStringList{QStringLiteral("receiptsDirectory"), QStringLiteral("backupDirectory")}));
    EXPECT_EQ(pane->pathField(AdvanceViewController::ReceiptsTag)->text(),
              QDir::toNativeSeparators(path("receipts")));
    EXPECT_EQ(pane->pathField(AdvanceViewController::BackupsTag)->text(),
              QDir::toNativeSeparators(path("backups")));
    EXPECT_TRUE(pane->pathField(AdvanceViewController::BackupsTag)->isReadOnly());
    EXPECT_TRUE(preferences->window()->grab().save(dir.filePath(QStringLiteral("prefs-advanced-pane.png"))));
}

TEST_F(AdvancePane, EachOpenButtonOpensTheFolderItsSettingNamesAndMakesAMissingOne)
{
    struct Case
    {
        int tag;
        const char *folder;
    };
    // The fixture stores these two paths in the settings but makes no folders itself; the click
    // has to leave one behind.
    const Case cases[] = {{AdvanceViewController::ReceiptsTag, "receipts"},
                          {AdvanceViewController::BackupsTag, "backups"}};
    for (const Case &c : cases) {
        opened.clear();
        QTest::mouseClick(pane->openButton(c.tag), Qt::LeftButton);
        EXPECT_EQ(opened, QStringList{path(c.folder)}) << c.folder;
        EXPECT_TRUE(QFileInfo(path(c.folder)).isDir()) << c.folder;
        EXPECT_EQ(sheet(), nullptr);
    }
    // A folder chosen earlier is the one opened.
    QDir().mkpath(path("elsewhere"));
    // Goes through the panel, so the open button must read the setting afresh and not the path
    // known when the window was built.
    choose(AdvanceViewController::BackupsTag, path("elsewhere"));
    opened.clear();
    QTest::mouseClick(pane->openButton(AdvanceViewController::BackupsTag), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{path("elsewhere")});
}

TEST_F(AdvancePane, AFolderThatCannotBeOpenedSaysSo)
{
    // The opener still notes the folder but reports failure, as a desktop without a file browser
    // might.
    openerWorks = false;
    QTest::mouseClick(pane->openButton(AdvanceViewController::ReceiptsTag), Qt::LeftButton);
    const auto [title, message] = alert();
    EXPECT_EQ(title, QStringLiteral("The folder could not be opened"));
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(path("receipts")))) << message.toStdString();
}

TEST_F(AdvancePane, ChoosingAFolderStoresItsSettingAndShowsIt)
{
    struct Case
    {
        int tag;
        QString key;
        const char *folder;
    };
    const Case cases[] = {
        {AdvanceViewController::ReceiptsTag, AdvanceViewController::ReceiptsDirectoryKey, "my receipts"},
        {AdvanceViewController::BackupsTag, AdvanceViewController::BackupDirectoryKey, "my backups"},
    };
    for (const Case &c : cases) {
        QDir().mkpath(path(c.folder));
        choose(c.tag, path(c.folder));
        EXPECT_EQ(setting(c.key), path(c.folder)) << c.folder;
        EXPECT_EQ(pane->pathField(c.tag)->text(), QDir::toNativeSeparators(path(c.folder)));
    }
    // It takes effect at once: the next backup goes there, and nothing stored is moved.
    writeFile(path("Home.cvl3"), "household");
    Error error;
    // The backup lands in a folder named by the identifier below the newly chosen one, without the
    // window being closed first.
    ASSERT_TRUE(DocumentBackups::backupFromPath(path("Home.cvl3"), QStringLiteral("home-id"), &error));
    EXPECT_TRUE(QFileInfo(path("my backups/home-id")).isDir());
    EXPECT_EQ(CorvalenDelegate::cachedReceiptsFolder(), path("my receipts"));
    // Read back after a relaunch.
    UserDefaults::useFile(dir.filePath(QStringLiteral("settings.ini")));
    EXPECT_EQ(setting(AdvanceViewController::BackupDirectoryKey), path("my backups"));
}

TEST_F(AdvancePane, AFolderTheProgramCannotUseIsRefusedAndTheSettingKept)
{
    writeFile(path("a file"));
    // Called directly, because the panel offers only folders and could not pass a file. The call
    // has to refuse it, keep the old setting and show an alert.
    EXPECT_FALSE(pane->folderChosen(AdvanceViewController::BackupDirectoryKey, path("a file")));
    EXPECT_EQ(setting(AdvanceViewController::BackupDirectoryKey), path("backups"));
    const auto [title, message] = alert();
    EXPECT_EQ(title, QStringLiteral("This folder cannot be used"));
    EXPECT_TRUE(message.contains(QStringLiteral("is not a folder"))) << message.toStdString();
}

TEST_F(AdvancePane, AFolderTheProgramCannotWriteToIsRefused)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not stop the superuser";
    QDir().mkpath(path("read only"));
    // Read and enter, but not write. The folder stays empty, so the temporary folder can still be
    // removed with it.
    QFile::setPermissions(path("read only"), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(pane->folderChosen(AdvanceViewController::ReceiptsDirectoryKey, path("read only")));
    EXPECT_EQ(setting(AdvanceViewController::ReceiptsDirectoryKey), path("receipts"));
    const auto [title, message] = alert();
    EXPECT_EQ(title, QStringLiteral("This folder cannot be used"));
    EXPECT_TRUE(message.contains(QStringLiteral("cannot be written to"))) << message.toStdString();
}

TEST_F(AdvancePane, DeletingBackupsAsksFirstAndLeavesTheUsersFiles)
{
    writeFile(path("Home.cvl3"), "household");
    Error error;
    // home-id is backed up twice at the same frozen time, so the second backup must not replace
    // the first.
    for (const char *identifier : {"home-id", "home-id", "other-id"})
        ASSERT_TRUE(
            DocumentBackups::backupFromPath(path("Home.cvl3"), QString::fromLatin1(identifier), &error));
    // One file lies inside a backup folder, the other beside the backup folders. Neither is a
    // backup, so both must survive.
    const QString foreign = writeFile(path("backups/home-id/read me.txt"));
    const QString beside = writeFile(path("backups/notes.txt"));

    QTest::mouseClick(pane->deleteButton(AdvanceViewController::BackupsTag), Qt::LeftButton);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->windowTitle(), AdvanceViewController::ConfirmDeletionTitle);
    EXPECT_EQ(sheet()->informativeText(), QStringLiteral("Really delete all backed up data files?"));
    EXPECT_EQ(sheet()->defaultButton()->text(), QStringLiteral("Delete"));
    answer(QStringLiteral("Cancel"));
    // Two backups and "read me.txt", which backUps() lists too. Cancel has removed none of them.
    EXPECT_EQ(DocumentBackups::backUps(QStringLiteral("home-id")).size(), 3);

    QTest::mouseClick(pane->deleteButton(AdvanceViewController::BackupsTag), Qt::LeftButton);
    answer(QStringLiteral("Delete"));
    // The user's file is all that remains for home-id.
    EXPECT_EQ(DocumentBackups::backUps(QStringLiteral("home-id")),
              QStringList{QStringLiteral("read me.txt")});
    EXPECT_TRUE(DocumentBackups::backUps(QStringLiteral("other-id")).isEmpty());
    EXPECT_EQ(bytesOf(foreign), QByteArray("kept"));
    EXPECT_EQ(bytesOf(beside), QByteArray("kept"));
    EXPECT_EQ(sheet(), nullptr) << "nothing failed, so nothing to say";
}

TEST_F(AdvancePane, ABackupThatCannotBeDeletedIsNamed)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not stop the superuser";
    writeFile(path("Home.cvl3"), "household");
    Error error;
    ASSERT_TRUE(DocumentBackups::backupFromPath(path("Home.cvl3"), QStringLiteral("home-id"), &error));
    // Removing a file takes write permission on its folder, so the backup inside cannot be
    // deleted.
    QFile::setPermissions(path("backups/home-id"), QFile::ReadOwner | QFile::ExeOwner);
    // Brings up the same confirmation as the button, without the click.
    pane->deleteBackups();
    answer(QStringLiteral("Delete"));
    // Restored before anything is checked, so the temporary folder can be cleared even when a
    // check fails.
    QFile::setPermissions(path("backups/home-id"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto [title, message] = alert();
    EXPECT_EQ(title, QStringLiteral("Some backups could not be deleted"));
    EXPECT_TRUE(message.contains(path("backups/home-id"))) << message.toStdString();
}

TEST_F(AdvancePane, DeletingStoredReceiptsRemovesOnlyTheCopiesMadeAndLeavesTheChosenFolder)
{
    // Lies outside the receipts folder: it is the original, and the copies made from it are what
    // gets deleted.
    const QString scan = writeFile(path("scans/scan.png"), "receipt");
    Error error;
    // Two identifiers give two document folders, so the deletion has to go through more than one.
    const QString first =
        ReceiptStore::storeCopy(scan, QStringLiteral("4f6c1a2e-90b1-4d7e-8a55-3c2b1d0e9f10"), &error);
    const QString second =
        ReceiptStore::storeCopy(scan, QStringLiteral("0b7d3c44-1e2f-4a6b-9c8d-7e6f5a4b3c2d"), &error);
    ASSERT_FALSE(first.isEmpty()) << error.localizedDescription().toStdString();
    ASSERT_FALSE(second.isEmpty());
    // The receipts folder is one the user chose: what else they keep there stays.
    const QStringList foreign{writeFile(path("receipts/tax letter.pdf")),
                              writeFile(path("receipts/Taxes/2025.pdf"))};

    QTest::mouseClick(pane->deleteButton(AdvanceViewController::ReceiptsTag), Qt::LeftButton);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->windowTitle(), AdvanceViewController::ConfirmDeletionTitle);
    EXPECT_EQ(sheet()->informativeText(), QStringLiteral("Really delete stored receipts?"));
    answer(QStringLiteral("Cancel"));
    EXPECT_TRUE(QFileInfo::exists(first));

    // The earlier Cancel left the copy in place; this second request is the one that deletes.
    QTest::mouseClick(pane->deleteButton(AdvanceViewController::ReceiptsTag), Qt::LeftButton);
    answer(QStringLiteral("Delete"));
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).path())) << "the emptied document folder goes";
    // The chosen folder itself stays, even though the document folders inside it go.
    EXPECT_TRUE(QFileInfo(path("receipts")).isDir());
    // One of these lies in a subfolder, so a folder below the receipts folder is not taken for the
    // program's own merely by its place.
    for (const QString &file : foreign)
        EXPECT_EQ(bytesOf(file), QByteArray("kept")) << file.toStdString();
    EXPECT_EQ(sheet(), nullptr);
    // The next receipt makes its folder again.
    EXPECT_FALSE(ReceiptStore::storeCopy(scan, QStringLiteral("4f6c1a2e-90b1-4d7e-8a55-3c2b1d0e9f10"), &error)
                     .isEmpty());
}

TEST_F(AdvancePane, AReceiptThatCannotBeDeletedIsNamed)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not stop the superuser";
    Error error;
    const QString copy =
        ReceiptStore::storeCopy(writeFile(path("scan.png"), "receipt"),
                                QStringLiteral("4f6c1a2e-90b1-4d7e-8a55-3c2b1d0e9f10"), &error);
    ASSERT_FALSE(copy.isEmpty()) << error.localizedDescription().toStdString();
    // The copy's own document folder loses write permission, not the whole receipts folder, so
    // only the removal of the copy is blocked.
    const QString folder = QFileInfo(copy).path();
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    pane->deleteStoredReceipts();
    answer(QStringLiteral("Delete"));
    // Write permission comes back before the checks, for the sake of the temporary folder's
    // removal.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto [title, message] = alert();
    EXPECT_EQ(title, QStringLiteral("Some stored receipts could not be deleted"));
    EXPECT_TRUE(message.contains(copy)) << message.toStdString();
    // The alert has to match the disk: the copy it names is still there.
    EXPECT_TRUE(QFileInfo::exists(copy));
}
