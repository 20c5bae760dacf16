#pragma once

#include "finance/plans/run/RunIncomeDates.h"
#include "finance/plans/run/ValueItem.h"
#include "platform/CurrencyFormatter.h"

#include <optional>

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
    // The rows' texts that do not change from one occurrence to the next.
    QString m_withdrawalEvent;
    QString m_depositEvent;
    QString m_calendarText;
    // Taken on the run's own thread as the run sets up, for the calendar text of each amount.
    std::optional<CurrencyFormatter> m_currency;
    const RunIncomeDates *m_incomeDates;
    RunIncomeDates::Memo m_memo;
};
