#pragma once

#include <QDialog>
#include <functional>

class QTableWidget;
class QTableWidgetItem;

// The table sheet of the opening passes: a heading, rows whose money and date cells may be
// edited (and are checked as they are committed), and two buttons. The button tagged 1 passes the
// step over; the other goes ahead.
class RowsSheet : public QDialog
{
    Q_OBJECT
public:
    enum class CellKind { Text, Money, Date, Check };
    struct Column
    {
        QString title;
        CellKind kind = CellKind::Text;
    };
    // A committed edit: row, column and the value (Decimal, QDate or bool); answer false to refuse it.
    using EditHandler = std::function<bool(int row, int column, const QVariant &value)>;

    RowsSheet(QWidget *parent, const QString &heading, const QList<Column> &columns, const QString &goTitle,
              const QString &skipTitle);

    // Cells come as Decimal, QDate, bool or text; an editable cell may be changed by the user.
    void addRow(const QVariantList &cells, const QList<bool> &editable, const QColor &color = {});
    void setEditHandler(EditHandler handler) { m_onEdit = std::move(handler); }
    // Called once with the button's tag when a button (or Escape, as tag 1) closes the sheet.
    void setCloseHandler(std::function<void(int tag)> handler) { m_onClose = std::move(handler); }
    QTableWidget *table() const { return m_table; }
    // Closes as that button would.
    void finish(int tag);
    // Widens the sheet so that every column shows whole, within the screen; done when it shows.
    void fitColumns();

    static QString textOf(const QVariant &value, CellKind kind);

protected:
    void reject() override { finish(1); }
    void showEvent(QShowEvent *event) override;

private:
    void commit(QTableWidgetItem *item);

    QList<Column> m_columns;
    QTableWidget *m_table;
    EditHandler m_onEdit;
    std::function<void(int)> m_onClose;
    bool m_filling = false;
    bool m_finished = false;
};
