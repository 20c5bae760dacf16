#pragma once

#include <QSortFilterProxyModel>

class ArrayController;

// The arranged rows of a list controller: its content sorted by the controller's sort descriptors
// (ties keep the content order) and filtered by the controller's filter. Drags of rows (row
// reordering) are carried out here, in arranged rows, and handed to the controller.
class ArrangedObjectsProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    static inline const QString RowsMimeType = QStringLiteral("application/x-corvalen-rows");

    explicit ArrangedObjectsProxy(ArrayController &controller);

    // Sorts again by the controller's descriptors and filters again.
    void rearrange();

    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // The arranged rows a drag carries; empty when the data is not a drag of this list.
    QList<int> draggedRows(const QMimeData *data) const;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    ArrayController &m_controller;
};
