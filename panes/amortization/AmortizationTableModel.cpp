/*
 * Feeds the debt pane's table view from the list of rows held in m_rows. setRows swaps the whole
 * list inside a model reset, and the view then asks for the counts, headers and cell values anew.
 * Amounts and dates are turned into text on request, so the rows keep their unformatted values.
 */
#include "panes/amortization/AmortizationTableModel.h"

#include "platform/CurrencyFormatter.h"
#include "platform/ShortDateFormatter.h"

#include <QColor>

void AmortizationTableModel::setRows(QList<AmortizationRow> rows)
{
    // The list may change length, so the reset brackets the swap: views drop their old indexes,
    // selection included, and read again.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int AmortizationTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells in a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AmortizationTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AmortizationTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const AmortizationRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        const CurrencyFormatter &currency = CurrencyFormatter::shared();
        switch (index.column()) {
        case Date:
            return ShortDateFormatter::shared().format(row.date);
        case Payment:
            return currency.format(row.payment);
        case Interest:
            return currency.format(row.interest);
        case Balance:
            return currency.format(row.balance);
        case TotalInterest:
            return currency.format(row.totalInterest);
        default:
            return {};
        }
    }
    case Qt::ForegroundRole:
        // Only the balance cell is coloured; for other columns the empty value leaves the view its
        // default colour.
        if (index.column() == Balance)
            return QColor(row.balanceNotLowered ? Qt::red : Qt::black);
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == Date ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                      : int(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant AmortizationTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titles[ColumnCount] = {"Date", "Payment", "Interest", "Balance",
                                                    "Total interest"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(titles[section]) : QVariant();
}
