/*
 * Presents the controller's content rows sorted and filtered, leaving both decisions to the
 * controller, and turns row drags into moves. A drag packs arranged row numbers with the
 * controller's address; on a drop they are unpacked, checked and handed back to the controller.
 * Comparisons and filtering work in content rows, while drags work in arranged rows, and the two
 * must not be mixed.
 */
#include "panes/ArrangedObjectsProxy.h"

#include "panes/ArrayController.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>
#include <algorithm>

ArrangedObjectsProxy::ArrangedObjectsProxy(ArrayController &controller) : m_controller(controller)
{
    setDynamicSortFilter(true);
    setSourceModel(&controller);
}

void ArrangedObjectsProxy::rearrange()
{
    // Drops the current mapping first, so the filter is asked again even when the sort column
    // stays the same.
    invalidate();
    // Column 0 carries the sort; the descriptors decide what it means. No descriptors: content order.
    if (m_controller.sortDescriptors().isEmpty())
        sort(-1);
    else
        sort(0, Qt::AscendingOrder);
}

bool ArrangedObjectsProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // The sort always runs ascending, so a descending descriptor has to be reflected in the sign
    // of this result.
    const int order = m_controller.compareContentRows(left.row(), right.row());
    if (order != 0)
        return order < 0;
    return left.row() < right.row();
}

bool ArrangedObjectsProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    return !sourceParent.isValid() && m_controller.acceptsContentRow(sourceRow);
}

QStringList ArrangedObjectsProxy::mimeTypes() const
{
    return {RowsMimeType};
}

QMimeData *ArrangedObjectsProxy::mimeData(const QModelIndexList &indexes) const
{
    // The indexes come per cell, so rows are gathered once and then sorted: cells (4,0), (4,1) and
    // (2,0) give 2, 4.
    QList<int> rows;
    for (const QModelIndex &index : indexes)
        if (!rows.contains(index.row()))
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() || !m_controller.canStartRowDrag(true))
        return nullptr;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Which list the rows belong to, so that a drop elsewhere is never read as ours.
    stream << quintptr(&m_controller) << rows;
    auto *data = new QMimeData;
    data->setData(RowsMimeType, bytes);
    return data;
}

QList<int> ArrangedObjectsProxy::draggedRows(const QMimeData *data) const
{
    if (!data || !data->hasFormat(RowsMimeType))
        return {};
    QDataStream stream(data->data(RowsMimeType));
    quintptr source = 0;
    QList<int> rows;
    stream >> source >> rows;
    // The address is only compared, never followed, so a value from another list does no harm.
    if (stream.status() != QDataStream::Ok || source != quintptr(&m_controller))
        return {};
    // One row out of range, as when the list shrank during the drag, refuses the whole drag
    // instead of moving part of it.
    for (int row : rows)
        if (row < 0 || row >= rowCount())
            return {};
    return rows;
}

bool ArrangedObjectsProxy::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                           const QModelIndex &parent) const
{
    return action == Qt::MoveAction && !draggedRows(data).isEmpty() &&
           (!parent.isValid() || parent.model() == this);
}

bool ArrangedObjectsProxy::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                        const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, 0, parent))
        return false;
    // A drop onto a row goes above it; a drop below the last row goes to the end.
    const int insertion = parent.isValid() ? parent.row() : row < 0 ? rowCount() : row;
    // The insertion point counts the rows before the move: in a list of four, dropping row 1 below
    // the last gives 4, not 3.
    return m_controller.moveArrangedRows(draggedRows(data), insertion);
}
