#pragma once

#include <QTableView>

class HeaderSortBinding;
class RowObjectController;

// The styled list every pane uses: gradient header, solid grid, our background. A click on a
// column header proposes a sort to the controller (which runs its sort cycle); Copy puts the
// selected rows on the clipboard as tab-separated text; hovering a row shows its object's tooltip.
//
// Copy format: the header titles of every column in column order (hidden ones too), then one line
// per selected row in row order, fields joined by tabs, lines by LF, no LF after the last line. A
// field is the model's CopyTextRole text (the formatter's text, or the value's description); a tab
// or line break inside a field becomes a space so that every row stays one line.
class CopyableTableView : public QTableView
{
    Q_OBJECT
public:
    explicit CopyableTableView(QWidget *parent = nullptr);

    RowObjectController *associatedArrayController() const { return m_controller; }
    // Shows the controller's arranged rows with its selection.
    void setAssociatedArrayController(RowObjectController *controller);

    // The text Copy writes; empty without a controller.
    QString copyText() const;
    // Writes copyText() to the clipboard as plain text; nothing without a controller.
    void copy();
    // The row object's tooltip; empty when it has none.
    QString tooltipAtRow(int row) const;

    // Lets the user reorder rows by dragging them within this table. A drop is taken only from
    // this very table; the controller's arranged model decides whether a drag may start.
    void setRowReorderingEnabled(bool enabled);
    // Whether a drag event comes from this table (and so may drop here).
    bool acceptsDragFrom(const QObject *source) const { return source == this; }

    // One copied field: tabs and line breaks become spaces.
    static QString copyField(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    virtual void controllerChanged() {}
    // Whether a copy holds this column (a model column); every column does here.
    virtual bool copiesColumn(int) const { return true; }

private:
    RowObjectController *m_controller = nullptr;
    HeaderSortBinding *m_sortBinding;
};
