#pragma once

#include "finance/plans/ActionObjectItem.h"

#include <QHash>
#include <functional>

class ManagedDebtObject;
class ManagedLineItem;

// A stored debt in a run: its step is the shared debt step over the stored debt, so the stored
// model and the plain test households pay debts by the same rules.
class StoredDebtItem : public ActionObjectItem
{
public:
    using OverpaymentRule = std::function<bool(const StoredDebtItem &item, int plan)>;

    StoredDebtItem(ManagedDebtObject *debt, OverpaymentRule allowOverpayment);

    ManagedDebtObject *debt() const { return m_debt; }
    QList<ReportRow> performActionOnDate(const QDate &date, int plan, const EventOptions &options) override;

private:
    ManagedDebtObject *m_debt;
    OverpaymentRule m_allowOverpayment;
    QHash<const ManagedLineItem *, QString> m_lineItemKeys;
};
