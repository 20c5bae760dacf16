#pragma once

#include "platform/Observable.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>

class CorvalenDocument;
class ManagedTransactionObject;
class QMimeData;
class QToolButton;

// The receipt of the selected transaction in the ledger: shows the image, takes a new one dropped
// on it or chosen in a file chooser, opens it in the desktop's viewer when clicked, and forgets it
// through the small delete button in its corner. The document keeps only the image's path in the
// transaction's `receipt`; with the `copyReceipts` setting on, the image is first copied into the
// document's receipts folder (ReceiptStore) and the copy's path is kept. Only local files that
// QImageReader can read are taken, whatever their extension.
//
// With no transaction, or several, selected, the well shows its prompt and takes nothing.
class ReceiptWell : public QWidget, public Observer
{
    Q_OBJECT
public:
    static inline const QString CopyFailedTitle = QStringLiteral("Could not cache receipt");
    static inline const QString CopyFailedMessage = QStringLiteral(
        "A system error occurred and this receipt could not be copied into the Application Support folder");
    static inline const QString InvalidImageTitle = QStringLiteral("Invalid image");
    static inline const QString InvalidImageMessage =
        QStringLiteral("Could not create an image from %1.\nPlease select a different file");
    static inline const QString ConfirmDeletionTitle = QStringLiteral("Confirm Deletion");
    static inline const QString ConfirmDeletionMessage = QStringLiteral("Really delete associated receipt?");
    static inline const QString MissingReceiptText = QStringLiteral("Could not find receipt\n%1");

    explicit ReceiptWell(QWidget *parent = nullptr);
    ~ReceiptWell() override;

    // The document whose receipts folder copies go to and whose window shows the sheets.
    void setDocument(CorvalenDocument *document);
    // The selection of the transaction list: the one selected transaction, or null.
    void setTransaction(ManagedTransactionObject *transaction);
    ManagedTransactionObject *transaction() const { return m_transaction; }

    // The path the well shows; empty when none (or once drawing found the file unreadable).
    QString value() const { return m_shownPath; }
    // Stores a receipt for the transaction: a copy when the setting asks for one (its own path
    // when the copy fails, with a sheet saying so), undoable as any edit.
    void setNewReceipt(const QString &path);
    // Asks first; "Delete" forgets the transaction's receipt. No file is ever deleted.
    void deleteReceipt();
    // A click: opens the shown receipt, or without one the file chooser.
    void activate();
    // Whether a drag's data is exactly one local file that reads as an image.
    static bool acceptsDrop(const QMimeData *data);
    // The local image file a path or dropped URL names, when it reads as an image.
    static bool isReadableImage(const QString &path);
    // The image formats this build reads, for the user's help text.
    static QStringList readableFormats();

    QToolButton *deleteButton() const { return m_deleteButton; }
    // Opening goes through the desktop; tests put a recorder in its place.
    using Opener = std::function<bool(const QUrl &)>;
    static void setOpener(Opener opener);

    void observeValueForKeyPath(const QString &keyPath, Observable *object,
                                const ValueChange &change) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Re-reads the transaction's receipt and redraws.
    void refreshValue();
    void openFileChooser();
    void showSheet(const QString &title, const QString &message) const;
    QWidget *sheetWindow() const;
    void placeDeleteButton();
    static QString localFileOf(const QMimeData *data);

    QPointer<CorvalenDocument> m_document;
    ManagedTransactionObject *m_transaction = nullptr;
    QString m_shownPath;
    QToolButton *m_deleteButton;
};
