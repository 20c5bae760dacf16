/*
 * Shows a controller's arranged nodes in a tree and lets the header sort them through the sort
 * binding. The tree paints a row first; the grid lines are then drawn over it.
 */
#include "widgets/CopyableOutlineView.h"

#include "widgets/GradientHeaderView.h"
#include "widgets/HeaderSortBinding.h"
#include "widgets/RowObjectController.h"
#include "widgets/TableLook.h"

#include <QPainter>

CopyableOutlineView::CopyableOutlineView(QWidget *parent) : QTreeView(parent)
{
    setHeader(new GradientHeaderView(Qt::Horizontal, this));
    header()->setStretchLastSection(true);
    TableLook::apply(*this);
    setUniformRowHeights(true);
    m_sortBinding = new HeaderSortBinding(header());
}

void CopyableOutlineView::setAssociatedTreeController(RowObjectController *controller)
{
    m_controller = controller;
    // The binding lets go before the model changes and returns once model and selection are in
    // place. setModel() installs a selection model of its own, so the shared one has to follow it.
    m_sortBinding->setController(nullptr);
    setModel(controller ? controller->arrangedModel() : nullptr);
    if (controller)
        setSelectionModel(controller->arrangedSelectionModel());
    m_sortBinding->setController(controller);
    controllerChanged();
}

void CopyableOutlineView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    QTreeView::drawRow(painter, option, index);
    painter->save();
    painter->setPen(TableLook::gridColor());
    const QRect row = option.rect;
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    for (int section = 0; section < header()->count(); ++section) {
        if (header()->isSectionHidden(section))
            continue;
        // The line takes the section's last pixel: one at 0 that is 100 wide gets it at x = 99.
        const int x = header()->sectionViewportPosition(section) + header()->sectionSize(section) - 1;
        painter->drawLine(x, row.top(), x, row.bottom());
    }
    painter->restore();
}
