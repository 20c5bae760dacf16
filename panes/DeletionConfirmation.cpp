#include "panes/DeletionConfirmation.h"

#include "document/PaneHost.h"
#include "document/SheetQueue.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

void DeletionConfirmation::ask(PaneHost *document, QObject *receiver, std::function<void()> confirmed)
{
    QWidget *window = document ? document->window() : nullptr;
    auto *box = new QMessageBox(window);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(Title);
    box->setText(Title);
    box->setInformativeText(Message);
    QPushButton *deleteButton = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(deleteButton);
    QObject::connect(box, &QMessageBox::finished, receiver,
                     [box, deleteButton, confirmed = std::move(confirmed)] {
                         if (box->clickedButton() == deleteButton)
                             confirmed();
                     });
    if (window)
        SheetQueue::forWindow(window)->present(box);
    else
        box->open();
}
