#pragma once

#include "finance/plans/run/RunIncomeDates.h"
#include "finance/plans/run/ValueItem.h"

class ManagedTransferObject;
class RunAccount;

// A transfer between two bank accounts in a value run; its rule decides each occurrence's amount
// from the day's balances.
class ValueTransferItem : public ValueItem
{
public:
    ValueTransferItem(const ManagedTransferObject &stored, RunAccount *from, RunAccount *to,
                      const RunIncomeDates *incomeDates);

    Decimal obligation() const override;
    Decimal amount() const override { return m_amount; }

    void initializeForReport(int plan, const QVariantMap &options) override;
    // The withdrawal row, then the deposit row; both hidden when nothing moves.
    QList<ReportRow> performActionOnDate(const QDate &date, int plan, const EventOptions &options) override;

private:
    int m_rule;
    Decimal m_amount;
    RunAccount *m_from;
    RunAccount *m_to;
    QString m_fromName;
    QString m_toName;
    QStringList m_associatedAccounts;
    const RunIncomeDates *m_incomeDates;
    RunIncomeDates::Memo m_memo;
};
