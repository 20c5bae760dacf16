#pragma once

#include "panes/MonthlyItemViewController.h"

// The recurring expenses, with what falls due over the coming days.
class ExpenseViewController : public MonthlyItemViewController
{
    Q_OBJECT
public:
    explicit ExpenseViewController(CorvalenDocument &document);

    QString expensesSnapshotString() const;
    QString combinedExpensesSnapshotString() const;

    void refreshSnapshot() override { refreshExpensesSnapshotValue(); }
    void refreshExpensesSnapshotValue();

private:
    QLabel *m_expensesLabel;
};
