#pragma once

#include "widgets/ColoredTableView.h"

// The ledger's list of planned transactions: a colour-coded list whose cells are edited by a
// double-click, with the cell's whole text selected. A double-click that hits no cell does nothing.
class FutureTransactionsTableView : public ColoredTableView
{
    Q_OBJECT
public:
    explicit FutureTransactionsTableView(QWidget *parent = nullptr);

    // Starts editing that cell; an invalid index does nothing.
    void editor(const QModelIndex &clicked);
};
