#pragma once

#include <QTreeView>

class HeaderSortBinding;
class RowObjectController;

// The styled outline every pane uses: the look of the styled lists (gradient header, solid grid
// lines, our background) over a tree controller's arranged nodes. Header clicks propose a sort
// to the controller, as in the lists. Outlines have no copy of their own.
class CopyableOutlineView : public QTreeView
{
    Q_OBJECT
public:
    explicit CopyableOutlineView(QWidget *parent = nullptr);

    RowObjectController *associatedTreeController() const { return m_controller; }
    void setAssociatedTreeController(RowObjectController *controller);

protected:
    // Draws the solid grid lines under the row, which a tree view has no option for.
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                 const QModelIndex &index) const override;
    virtual void controllerChanged() {}

private:
    RowObjectController *m_controller = nullptr;
    HeaderSortBinding *m_sortBinding;
};
