#pragma once

#include "panes/DeletionConfirmation.h"
#include "panes/ViewController.h"

#include <QPointer>
#include <functional>

class QFileDialog;
class QLineEdit;
class QPushButton;

// The advanced pane of the preferences window: the folder receipt copies go into and the folder
// of document backups. Each can be opened in the file browser, replaced by another folder, or
// emptied of what the program stored in it, after a confirmation.
class AdvanceViewController : public ViewController
{
    Q_OBJECT
public:
    enum FolderTag { ReceiptsTag = 0, BackupsTag = 1 };
    static inline const QString ReceiptsDirectoryKey = QStringLiteral("receiptsDirectory");
    static inline const QString BackupDirectoryKey = QStringLiteral("backupDirectory");
    static inline const QString &ConfirmDeletionTitle = DeletionConfirmation::Title;
    static inline const QString DeleteReceiptsMessage = QStringLiteral("Really delete stored receipts?");
    static inline const QString DeleteBackupsMessage =
        QStringLiteral("Really delete all backed up data files?");

    explicit AdvanceViewController(PaneHost &host);
    ~AdvanceViewController() override;

    // The setting each open button's tag names: receipts at 0, backups at 1.
    static const QStringList &openDirectories();
    // The folder a setting names; for receipts the default one while the setting is empty.
    static QString folderForKey(const QString &key);

    // How a folder is shown in the file browser; tests put their own here. Answers whether it opened.
    using FolderOpener = std::function<bool(const QString &folder)>;
    static void setFolderOpener(FolderOpener opener);

    void activateView() override;

    // The button actions. The open buttons carry their tag; everything else shows on the
    // preferences window.
    void openDirectory(QObject *sender);
    void chooseStoredReceipts();
    void chooseBackupDirectory();
    void deleteStoredReceipts();
    void deleteBackups();
    // A folder chosen in the panel for the setting: stored when the program can keep files there,
    // else refused with the reason and the setting kept.
    bool folderChosen(const QString &key, const QString &path);

    QPushButton *openButton(int tag) const;
    QPushButton *chooseButton(int tag) const;
    QPushButton *deleteButton(int tag) const;
    QLineEdit *pathField(int tag) const;
    QFileDialog *folderPanel() const { return m_folderPanel; }

private:
    void buildView();
    void refreshPaths();
    void chooseFolder(const QString &key, const QString &title);
    void confirmDeletion(const QString &message, std::function<void()> deletion);
    void deleteStoredReceiptsConfirmed();
    void deleteBackupsConfirmed();
    void showFailure(const QString &title, const QString &message);

    struct FolderRow
    {
        QLineEdit *path = nullptr;
        QPushButton *open = nullptr;
        QPushButton *choose = nullptr;
        QPushButton *remove = nullptr;
    };
    FolderRow m_rows[2];
    QPointer<QFileDialog> m_folderPanel;
};
