/*
 * Passes a main window's move, resize and close events to optional callbacks; the first two run
 * after Qt's own handling, and without a close callback the window simply closes.
 */
#include "document/DocumentWindow.h"

#include <QCloseEvent>

DocumentWindow::DocumentWindow(QWidget *parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void DocumentWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    if (onMove)
        onMove();
}

void DocumentWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (onResize)
        onResize();
}

void DocumentWindow::closeEvent(QCloseEvent *event)
{
    if (onClose && !onClose()) {
        event->ignore();
        return;
    }
    event->accept();
}
