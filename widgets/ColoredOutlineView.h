#pragma once

#include "widgets/CopyableOutlineView.h"

class QMenu;

// A styled outline whose unselected rows show their object's status colour as a rounded gradient
// (the object asked as an outline row), with the archive context menu on the row under the pointer.
class ColoredOutlineView : public CopyableOutlineView
{
    Q_OBJECT
public:
    explicit ColoredOutlineView(QWidget *parent = nullptr);

    // The context menu for a right-click there (owned by the caller), or null for none.
    QMenu *menuForEvent(const QPoint &viewportPosition);

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
