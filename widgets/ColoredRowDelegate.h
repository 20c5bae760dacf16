#pragma once

#include <QStyledItemDelegate>

// The cell delegate of colour-coded lists: under each cell of an unselected row it paints that
// cell's part of the row's status gradient (RowGradient), the colour coming from the row object
// (rowColorAtIndex, as a list asks it); selected rows show the selection instead.
class ColoredRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ColoredRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
