/*
 * Shows a window's dialogs one at a time. present() puts a dialog at the back of the queue,
 * showNext() opens the front one, and that dialog's finished signal brings on the next. Alerts
 * take the same path, so they too wait their turn.
 */
#include "document/SheetQueue.h"

#include "platform/MainThread.h"

#include <QDialog>
#include <QMessageBox>
#include <QTextDocument>
#include <QWidget>

SheetQueue::SheetQueue(QWidget *window) : QObject(window)
{
    setObjectName(QStringLiteral("SheetQueue"));
}

SheetQueue *SheetQueue::forWindow(QWidget *window)
{
    static SheetQueue *windowless = nullptr;
    if (!window) {
        if (!windowless)
            windowless = new SheetQueue(nullptr);
        return windowless;
    }
    // Found by the object name the constructor sets, so the two must match. Only direct children
    // count, or a child window's queue could be taken for this one's.
    if (auto *queue =
            window->findChild<SheetQueue *>(QStringLiteral("SheetQueue"), Qt::FindDirectChildrenOnly))
        return queue;
    return new SheetQueue(window);
}

void SheetQueue::present(QDialog *dialog)
{
    if (auto *window = qobject_cast<QWidget *>(parent())) {
        // The flags are passed along because setParent() without them would make the dialog an
        // embedded child widget.
        dialog->setParent(window, dialog->windowFlags() | Qt::Sheet);
        dialog->setWindowModality(Qt::WindowModal);
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    m_pending.emplace_back(dialog);
    if (!m_current)
        showNext();
}

void SheetQueue::showNext()
{
    // A dialog deleted while it waited reads as null here and is skipped.
    while (!m_pending.empty() && !m_pending.front())
        m_pending.pop_front();
    if (m_pending.empty())
        return;
    QDialog *dialog = m_pending.front();
    m_pending.pop_front();
    m_current = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // The dialog is still emitting finished here, so its deletion waits for the event loop.
        dialog->deleteLater();
        if (m_current == dialog)
            m_current = nullptr;
        showNext();
    });
    dialog->open();
    emit sheetShown(dialog);
}

void SheetQueue::showAlert(QWidget *window, const QString &title, const QString &message)
{
    if (!MainThread::isMainThread()) {
        // If the window is gone when this runs, the target is null and the alert joins the
        // windowless queue.
        QPointer<QWidget> target(window);
        MainThread::perform([target, title, message] { showAlert(target, title, message); }, false);
        return;
    }
    auto *box = new QMessageBox;
    box->setIcon(QMessageBox::NoIcon);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    // Plain text made into escaped markup: the message is shown exactly as it stands.
    if (!message.isEmpty())
        box->setInformativeText(Qt::convertFromPlainText(message, Qt::WhiteSpacePre));
    box->setStandardButtons(QMessageBox::Ok);
    box->setObjectName(QStringLiteral("AlertSheet"));
    forWindow(window)->present(box);
}
