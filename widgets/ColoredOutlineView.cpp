/*
 * Paints an unselected row's status gradient beneath the normal outline drawing, and turns a right
 * click into the archive menu. Both need the associated tree controller: without one, rows are
 * drawn plain and no menu appears.
 */
#include "widgets/ColoredOutlineView.h"

#include "foundation/ManagedCorvalenObject.h"
#include "widgets/ArchiveMenu.h"
#include "widgets/RowGradient.h"
#include "widgets/RowObjectController.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QPainter>

ColoredOutlineView::ColoredOutlineView(QWidget *parent) : CopyableOutlineView(parent) {}

void ColoredOutlineView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    RowObjectController *controller = associatedTreeController();
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    if (controller && !selected)
        if (const ManagedCorvalenObject *object = controller->rowObject(index))
            if (const std::optional<QColor> color = object->rowColorAtIndex(index.row(), true))
                RowGradient::paint(*painter, option.rect, *color);
    // Called last so that text and branches are drawn over the gradient.
    CopyableOutlineView::drawRow(painter, option, index);
}

QMenu *ColoredOutlineView::menuForEvent(const QPoint &viewportPosition)
{
    // Beside the rows indexAt() gives an invalid index, which leads to a menu without objects.
    return ArchiveMenu::menuForClickOn(this, associatedTreeController(), indexAt(viewportPosition));
}

void ColoredOutlineView::contextMenuEvent(QContextMenuEvent *event)
{
    // Finding the row needs viewport coordinates, while showing the menu needs the global
    // position.
    ArchiveMenu::popUp(menuForEvent(viewport()->mapFromGlobal(event->globalPos())), event->globalPos());
}
