#pragma once

#include "panes/amortization/AmortizationRow.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the debt pane's amortization table: date, payment, interest, balance and the
// interest paid so far. A balance that a day did not lower shows in red.
class AmortizationTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Date, Payment, Interest, Balance, TotalInterest, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    const QList<AmortizationRow> &rows() const { return m_rows; }
    void setRows(QList<AmortizationRow> rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<AmortizationRow> m_rows;
};
