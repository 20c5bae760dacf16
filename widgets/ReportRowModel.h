#pragma once

#include "finance/plans/ReportRow.h"
#include "widgets/ReportColumns.h"

#include <QAbstractTableModel>
#include <memory>

// The report table's rows: the run's own typed rows, read in place, of which only the ones the
// row choices keep are shown. Columns are every column of the list, shown or not; the table
// hides and orders them.
class ReportRowModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The row's index among the run's rows.
    static constexpr int RunRowRole = Qt::UserRole + 1;

    explicit ReportRowModel(QObject *parent = nullptr);

    void setColumns(QList<ReportColumn> columns);
    const QList<ReportColumn> &columns() const { return m_columns; }
    int columnOf(const QString &identifier) const;

    // `shown` holds indexes into `rows`, in order.
    void setRows(std::shared_ptr<const ReportRows> rows, QList<qsizetype> shown);
    const std::shared_ptr<const ReportRows> &rows() const { return m_rows; }
    const QList<qsizetype> &shownRows() const { return m_shown; }
    // The shown row at a table row; null outside.
    const ReportRow *rowAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<ReportColumn> m_columns;
    QList<QString> m_colorKeys;
    std::shared_ptr<const ReportRows> m_rows;
    QList<qsizetype> m_shown;
};
