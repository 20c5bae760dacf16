/*
 * Serves a table from a shared row list and a list of indexes into it: a table row is first mapped
 * through m_shown, then looked up in m_rows. Columns and rows are each replaced whole inside a
 * model reset, so indexes a view held before are no longer valid. Cell text is looked up by the
 * column's identifier, and its colour under a key derived from that.
 */
#include "widgets/ReportRowModel.h"

#include <QColor>

ReportRowModel::ReportRowModel(QObject *parent) : QAbstractTableModel(parent) {}

void ReportRowModel::setColumns(QList<ReportColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    m_colorKeys.clear();
    // Kept in step with m_columns, one key per column, so data() need not build a string on each
    // call. A column "x" has its colour under "xColor".
    for (const ReportColumn &column : m_columns)
        m_colorKeys.append(column.identifier + QStringLiteral("Color"));
    endResetModel();
}

int ReportRowModel::columnOf(const QString &identifier) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].identifier == identifier)
            return i;
    return -1;
}

void ReportRowModel::setRows(std::shared_ptr<const ReportRows> rows, QList<qsizetype> shown)
{
    beginResetModel();
    m_rows = std::move(rows);
    // Without rows the indexes are dropped too, so rowCount() becomes 0.
    m_shown = m_rows ? std::move(shown) : QList<qsizetype>();
    endResetModel();
}

const ReportRow *ReportRowModel::rowAt(int row) const
{
    if (!m_rows || row < 0 || row >= m_shown.size())
        return nullptr;
    // Relies on setRows() having been given indexes that are valid for its rows.
    return &m_rows->at(m_shown.at(row));
}

int ReportRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int ReportRowModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ReportRowModel::data(const QModelIndex &index, int role) const
{
    const ReportRow *row = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!row || index.column() >= m_columns.size())
        return {};
    const ReportColumn &column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return column.text(row->value(column.identifier));
    case Qt::ForegroundRole: {
        const QVariant color = row->value(m_colorKeys[index.column()]);
        // Anything but a valid colour is answered as no value, which leaves the cell its palette
        // colour.
        return color.canConvert<QColor>() && color.value<QColor>().isValid() ? color : QVariant();
    }
    case Qt::TextAlignmentRole:
        return column.formatter == ReportColumn::Formatter::Currency
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case RunRowRole:
        // With m_shown {0, 3, 7}, table row 1 answers 3.
        return QVariant::fromValue(m_shown.at(index.row()));
    default:
        return {};
    }
}

QVariant ReportRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    return {};
}
