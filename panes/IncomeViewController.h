#pragma once

#include "panes/MonthlyItemViewController.h"

// The recurring incomes, with the income and the free cash of the coming days.
class IncomeViewController : public MonthlyItemViewController
{
    Q_OBJECT
public:
    explicit IncomeViewController(CorvalenDocument &document);

    QString incomeSnapshotString() const;
    QString combinedIncomeSnapshotString() const;
    QString freeCashSnapshotString() const;
    // Every income of the document due in the coming days, less every expense and every debt's
    // minimum payments due then (archived items included); zero while the list shows no income.
    Decimal freeCashValue() const;
    QString combinedFreeCashSnapshotString() const;

    void refreshSnapshot() override { refreshFreeCashValue(); }
    void refreshFreeCashValue();

protected:
    // Only deposits count as an income's past amounts.
    bool countsTransaction(const ManagedTransactionObject *transaction) const override;

private:
    QLabel *m_incomeLabel;
    QLabel *m_freeCashLabel;
};
