/*
 * Opens the menu supplied by buildMenu on a left press or on Space, Return, Enter or Down. Each
 * opening asks for a menu that is deleted on closing, so buildMenu must return a new one each
 * time, with this button as its parent for shownMenu to find it.
 */
#include "widgets/filters/MenuButton.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

void MenuButton::popUpMenu()
{
    QMenu *menu = buildMenu();
    menu->setObjectName(QStringLiteral("shownMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())));
}

QMenu *MenuButton::shownMenu() const
{
    for (QMenu *menu : findChildren<QMenu *>(QStringLiteral("shownMenu"), Qt::FindDirectChildrenOnly)) {
        // A closed menu can remain a child until its deferred deletion runs, so hidden ones are
        // passed over.
        if (menu->isVisible())
            return menu;
    }
    return nullptr;
}

void MenuButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QPushButton::mousePressEvent(event);
    // The base class is not given the left press, so it does not start a click.
    event->accept();
    popUpMenu();
}

void MenuButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        event->accept();
        popUpMenu();
        return;
    default:
        QPushButton::keyPressEvent(event);
    }
}
