/*
 * Builds a pane with one box for receipts and one for backups, each with a path field and buttons
 * to open, choose or delete. The tag 0 or 1 ties everything together: it indexes the box texts,
 * the widget rows and the list of setting keys, so these must keep the same order. Paths are read
 * from the settings whenever they are shown or opened, not kept here. Choosing goes through a
 * panel to folderChosen, which checks the folder before storing it; deleting goes through a
 * confirmation before anything is removed. Failures end in an alert on the window.
 */
#include "panes/AdvanceViewController.h"

#include "document/DocumentBackups.h"
#include "document/PaneHost.h"
#include "document/ReceiptStore.h"
#include "document/SheetQueue.h"
#include "platform/Error.h"
#include "platform/PrivateFiles.h"
#include "platform/ThreadCache.h"
#include "platform/UserDefaults.h"
#include "widgets/GrayBox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString ClassName = QStringLiteral("AdvanceViewController");
const QString TagProperty = QStringLiteral("tag");

bool openInFileBrowser(const QString &folder)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// The opener lives in a function's static variable, so it is shared by all panes and is set up on
// first use.
AdvanceViewController::FolderOpener &folderOpener()
{
    static AdvanceViewController::FolderOpener opener = openInFileBrowser;
    return opener;
}
} // namespace

// The rows must be built before the paths are refreshed, since refreshPaths writes through the
// field pointers that buildView fills in.
AdvanceViewController::AdvanceViewController(PaneHost &host) : ViewController(host, ClassName)
{
    buildView();
    refreshPaths();
}

AdvanceViewController::~AdvanceViewController() = default;

const QStringList &AdvanceViewController::openDirectories()
{
    // The order follows FolderTag, as callers look up a key with at(tag).
    return ThreadCache::object<QStringList>(ClassName, QStringLiteral("openDirectories"), [] {
        return QStringList{ReceiptsDirectoryKey, BackupDirectoryKey};
    });
}

QString AdvanceViewController::folderForKey(const QString &key)
{
    // Receipts are asked of the store instead of the settings, so that the folder shown is the one
    // in use even when none was chosen. Any other key gives the plain setting, which may be empty.
    if (key == ReceiptsDirectoryKey)
        return ReceiptStore::receiptsRoot();
    return UserDefaults::standard().stringValue(key);
}

// An empty opener puts the system's file browser back, so a test can undo its replacement.
void AdvanceViewController::setFolderOpener(FolderOpener opener)
{
    folderOpener() = opener ? std::move(opener) : openInFileBrowser;
}

void AdvanceViewController::buildView()
{
    // The unique pointer owns the view, and through it the child widgets, until setView takes it
    // over at the end; the pointers kept in m_rows own nothing.
    auto view = std::make_unique<QWidget>();
    view->setObjectName(QStringLiteral("AdvancedView"));
    auto *layout = new QVBoxLayout(view.get());
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    struct Section
    {
        const char *title;
        const char *explanation;
        const char *deleteTitle;
    };
    // Indexed by tag: receipts must stay first and backups second, or a box would show one
    // folder's text above the other's buttons.
    const Section sections[] = {
        {"Receipts", "Copies of the receipt images added in the ledger are kept in this folder.",
         "Delete Stored Receipts..."},
        {"Backups", "Backup copies of your documents are kept in this folder, one folder per document.",
         "Delete Backups..."},
    };
    for (int tag : {ReceiptsTag, BackupsTag}) {
        const Section &section = sections[tag];
        auto *box = new GrayBox(QString::fromLatin1(section.title), view.get());
        auto *grid = new QGridLayout(box);
        // The box's own margins keep its title clear.
        grid->setContentsMargins(6, 4, 6, 4);
        auto *explanation = new QLabel(QString::fromLatin1(section.explanation), box);
        explanation->setWordWrap(true);
        grid->addWidget(explanation, 0, 0, 1, 4);

        FolderRow &row = m_rows[tag];
        row.path = new QLineEdit(box);
        row.path->setReadOnly(true);
        row.path->setObjectName(QString::fromLatin1(section.title) + QStringLiteral("Path"));
        grid->addWidget(row.path, 1, 0, 1, 4);

        row.open = new QPushButton(QStringLiteral("Open"), box);
        // The tag travels on the button as a dynamic property, which openDirectory reads back to
        // find the setting.
        row.open->setProperty(qPrintable(TagProperty), tag);
        row.open->setToolTip(QStringLiteral("Show the folder in the file browser"));
        // The button is captured by value, because row is a reference local to this loop and is
        // gone when the click comes.
        connect(row.open, &QPushButton::clicked, this, [this, button = row.open] { openDirectory(button); });
        row.choose = new QPushButton(QStringLiteral("Choose..."), box);
        row.choose->setToolTip(QStringLiteral("Keep these files in another folder from now on"));
        connect(row.choose, &QPushButton::clicked, this,
                tag == ReceiptsTag ? &AdvanceViewController::chooseStoredReceipts
                                   : &AdvanceViewController::chooseBackupDirectory);
        row.remove = new QPushButton(QString::fromLatin1(section.deleteTitle), box);
        connect(row.remove, &QPushButton::clicked, this,
                tag == ReceiptsTag ? &AdvanceViewController::deleteStoredReceipts
                                   : &AdvanceViewController::deleteBackups);
        grid->addWidget(row.open, 2, 0);
        grid->addWidget(row.choose, 2, 1);
        // The empty column 2 takes up the spare width, which pushes the delete button to the right
        // edge, away from the other two.
        grid->setColumnStretch(2, 1);
        grid->addWidget(row.remove, 2, 3);
        layout->addWidget(box);
    }
    layout->addStretch(1);
    // The height is taken only now, when both boxes are in the layout and count in the size hint.
    view->resize(QSize(560, view->sizeHint().height()));
    setView(std::move(view));
}

void AdvanceViewController::refreshPaths()
{
    for (int tag : {ReceiptsTag, BackupsTag}) {
        const QString folder = QDir::toNativeSeparators(folderForKey(openDirectories().at(tag)));
        m_rows[tag].path->setText(folder);
        m_rows[tag].path->setToolTip(folder);
        // The cursor goes to the start so that a path too long for the field shows its beginning;
        // the tooltip has it whole.
        m_rows[tag].path->setCursorPosition(0);
    }
}

void AdvanceViewController::activateView()
{
    refreshPaths();
}

// Here and in the accessors below, the tag indexes m_rows directly, so it must be ReceiptsTag or
// BackupsTag.
QPushButton *AdvanceViewController::openButton(int tag) const
{
    return m_rows[tag].open;
}

QPushButton *AdvanceViewController::chooseButton(int tag) const
{
    return m_rows[tag].choose;
}

QPushButton *AdvanceViewController::deleteButton(int tag) const
{
    return m_rows[tag].remove;
}

QLineEdit *AdvanceViewController::pathField(int tag) const
{
    return m_rows[tag].path;
}

// ---- opening ----

void AdvanceViewController::openDirectory(QObject *sender)
{
    // A null sender gives -1, which the range check below turns into no action.
    const int tag = sender ? sender->property(qPrintable(TagProperty)).toInt() : -1;
    if (tag < 0 || tag >= openDirectories().size())
        return;
    const QString folder = folderForKey(openDirectories().at(tag));
    // Tested before the folder is made or opened, because an empty path names no folder; the user
    // is sent to the choose button instead.
    if (folder.isEmpty()) {
        showFailure(QStringLiteral("No folder is set"),
                    QStringLiteral("Choose a folder first with \"Choose...\"."));
        return;
    }
    // The backup folder is made with the first backup; opening it before then should still work.
    if (!QFileInfo(folder).isDir() && !PrivateFiles::makeFolderKeepingExisting(folder)) {
        // Reached only when the folder is missing and could not be made either; a folder that
        // exists skips the creation.
        showFailure(QStringLiteral("The folder could not be opened"),
                    QStringLiteral("The folder \"%1\" does not exist and could not be created.")
                        .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    if (!folderOpener()(folder))
        showFailure(QStringLiteral("The folder could not be opened"),
                    QStringLiteral("No file browser could show the folder \"%1\".")
                        .arg(QDir::toNativeSeparators(folder)));
}

// ---- choosing ----

void AdvanceViewController::chooseStoredReceipts()
{
    chooseFolder(ReceiptsDirectoryKey, QStringLiteral("Choose the folder for receipt copies"));
}

void AdvanceViewController::chooseBackupDirectory()
{
    chooseFolder(BackupDirectoryKey, QStringLiteral("Choose the folder for backups"));
}

void AdvanceViewController::chooseFolder(const QString &key, const QString &title)
{
    // One panel serves both settings, so a click on either choose button is ignored while it is
    // open. The QPointer turns null once the closed panel is deleted, which allows the next one.
    if (m_folderPanel)
        return;
    QWidget *window = document().window();
    auto *panel = new QFileDialog(window, title);
    panel->setObjectName(QStringLiteral("ChooseFolderPanel"));
    panel->setFileMode(QFileDialog::Directory);
    panel->setOption(QFileDialog::ShowDirsOnly, true);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    const QFileInfo current(folderForKey(key));
    // Starts in the folder in use if it exists, else in the home folder, for instance when the
    // backup folder is not made yet.
    panel->setDirectory(current.isDir() ? current.absoluteFilePath() : QDir::homePath());
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The key is copied into the handler because open() returns at once and the choice arrives
    // later. A cancelled panel selects no file, so the setting stays.
    connect(panel, &QFileDialog::fileSelected, this, [this, key](const QString &path) {
        if (!path.isEmpty())
            folderChosen(key, path);
    });
    m_folderPanel = panel;
    panel->open();
}

// Returns true only after the setting is stored. Each refusal shows its reason and returns before
// the settings are touched.
bool AdvanceViewController::folderChosen(const QString &key, const QString &path)
{
    const QFileInfo chosen(path);
    // Stored absolute and tidied, so it does not depend on the working directory:
    // "/data/./old/../keep" becomes "/data/keep".
    const QString folder = QDir::cleanPath(chosen.absoluteFilePath());
    // Stays empty when the folder passes. A folder needs the execute permission as well as the
    // write one, since without it files inside cannot be reached.
    QString reason;
    if (!chosen.isDir())
        reason = QStringLiteral("\"%1\" is not a folder.");
    else if (!chosen.isWritable() || !chosen.isExecutable())
        reason = QStringLiteral("The folder \"%1\" cannot be written to.");
    if (!reason.isEmpty()) {
        showFailure(QStringLiteral("This folder cannot be used"),
                    reason.arg(QDir::toNativeSeparators(folder)) +
                        QStringLiteral(" The folder in use stays as it was."));
        return false;
    }
    // Takes effect for the next copy; nothing already stored is moved.
    UserDefaults::standard().setValue(folder, key);
    UserDefaults::standard().synchronize();
    // Reads the settings back into both fields, so the pane shows what was stored and not merely
    // what was picked.
    refreshPaths();
    return true;
}

// ---- deleting ----

void AdvanceViewController::deleteStoredReceipts()
{
    confirmDeletion(DeleteReceiptsMessage, [this] { deleteStoredReceiptsConfirmed(); });
}

void AdvanceViewController::deleteBackups()
{
    confirmDeletion(DeleteBackupsMessage, [this] { deleteBackupsConfirmed(); });
}

void AdvanceViewController::confirmDeletion(const QString &message, std::function<void()> deletion)
{
    // The deletion moves into the callback, so it remains valid if the answer comes after this
    // function has returned; any answer but yes drops it unrun.
    DeletionConfirmation::ask(&document(), this, message, [deletion = std::move(deletion)](bool deleting) {
        if (deleting)
            deletion();
    });
}

void AdvanceViewController::deleteStoredReceiptsConfirmed()
{
    // Only the copies the program made and the folders they emptied: the receipts folder may be
    // one the user keeps other files in.
    Error error;
    // The store reports through the error why it failed; success shows nothing.
    if (!ReceiptStore::deleteStoredReceipts(&error))
        showFailure(QStringLiteral("Some stored receipts could not be deleted"),
                    error.localizedDescription());
}

void AdvanceViewController::deleteBackupsConfirmed()
{
    Error error;
    if (!DocumentBackups::deleteAllBackups(&error))
        showFailure(QStringLiteral("Some backups could not be deleted"), error.localizedDescription());
}

// Every failure of this pane passes through here, so alerts are queued as sheets on the document's
// window.
void AdvanceViewController::showFailure(const QString &title, const QString &message)
{
    SheetQueue::showAlert(document().window(), title, message);
}
