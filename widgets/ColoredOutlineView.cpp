#include "widgets/ColoredOutlineView.h"

#include "foundation/ManagedCorvalenObject.h"
#include "widgets/ArchiveMenu.h"
#include "widgets/RowGradient.h"
#include "widgets/RowObjectController.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>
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
    CopyableOutlineView::drawRow(painter, option, index);
}

QMenu *ColoredOutlineView::menuForEvent(const QPoint &viewportPosition)
{
    RowObjectController *controller = associatedTreeController();
    if (!controller)
        return nullptr;
    const QModelIndex index = indexAt(viewportPosition);
    QList<ManagedCorvalenObject *> objects;
    if (index.isValid()) {
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        objects = controller->selectedRowObjects();
    }
    return ArchiveMenu::menuForObjects(objects, controller->document(), this);
}

void ColoredOutlineView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = menuForEvent(viewport()->mapFrom(this, event->pos()));
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
