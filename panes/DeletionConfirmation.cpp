/*
 * Asks the user to confirm a deletion in a warning box and hands the answer to a callback, not to
 * a return value. The shorter form wraps the longer one with the standard message and passes on
 * only a confirmation, so a cancelled deletion goes unreported there. A box with a window goes
 * through that window's sheet queue; without one it opens by itself.
 */
#include "panes/DeletionConfirmation.h"

#include "document/PaneHost.h"
#include "document/SheetQueue.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

void DeletionConfirmation::ask(PaneHost *document, QObject *receiver, std::function<void()> confirmed)
{
    ask(document, receiver, Message, [confirmed = std::move(confirmed)](bool deleting) {
        if (deleting)
            confirmed();
    });
}

void DeletionConfirmation::ask(PaneHost *document, QObject *receiver, const QString &message,
                               std::function<void(bool deleting)> answered)
{
    QWidget *window = document ? document->window() : nullptr;
    auto *box = new QMessageBox(window);
    box->setObjectName(SheetName);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(Title);
    box->setText(Title);
    box->setInformativeText(message);
    QPushButton *deleteButton = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(deleteButton);
    // The receiver is the connection's context, so no answer arrives once it is destroyed.
    // Anything but a click on Delete, such as Cancel or Escape, counts as false.
    QObject::connect(box, &QMessageBox::finished, receiver,
                     [box, deleteButton, answered = std::move(answered)] {
                         answered(box->clickedButton() == deleteButton);
                     });
    if (window)
        SheetQueue::forWindow(window)->present(box);
    else
        box->open();
}
