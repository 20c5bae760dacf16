/*
 * Paints each cell's share of a gradient spanning its row, then lets the standard delegate draw
 * the content over it. The colour is looked up again for each cell through the object the model
 * supplies under ObjectRole.
 */
#include "widgets/ColoredRowDelegate.h"

#include "foundation/ManagedCorvalenObject.h"
#include "widgets/ObjectItemRoles.h"
#include "widgets/RowGradient.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>

ColoredRowDelegate::ColoredRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void ColoredRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    if (!(option.state & QStyle::State_Selected)) {
        const auto *object = dynamic_cast<const ManagedCorvalenObject *>(
            index.data(ObjectItemRoles::ObjectRole).value<ManagedObject *>());
        const std::optional<QColor> color =
            object ? object->rowColorAtIndex(index.row(), false) : std::nullopt;
        if (color) {
            // The shape is the whole row's; each cell paints its own part of it.
            QRect row = option.rect;
            if (const auto *table = qobject_cast<const QTableView *>(option.widget)) {
                // With the header scrolled by 40 and 600 long, each cell gets a shape from -40,
                // 600 wide, so the parts join up. setLeft() keeps the right edge and so alters the
                // width, which is why setWidth() comes second.
                row.setLeft(-table->horizontalHeader()->offset());
                row.setWidth(table->horizontalHeader()->length());
            }
            painter->save();
            painter->setClipRect(option.rect, Qt::IntersectClip);
            RowGradient::paint(*painter, row, *color);
            painter->restore();
        }
    }
    QStyledItemDelegate::paint(painter, option, index);
}
