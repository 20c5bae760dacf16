/*
 * Performs a stored debt's event by wrapping the debt in a StoredDebtSubject for the shared step.
 */
#include "finance/plans/StoredDebtItem.h"

#include "finance/ManagedDebtObject.h"
#include "finance/plans/DebtSimulationStep.h"
#include "finance/plans/StoredDebtSubject.h"

StoredDebtItem::StoredDebtItem(ManagedDebtObject *debt, OverpaymentRule allowOverpayment)
    : ActionObjectItem(debt), m_debt(debt), m_allowOverpayment(std::move(allowOverpayment))
{
}

QList<ReportRow> StoredDebtItem::performActionOnDate(const QDate &date, int plan, const EventOptions &options)
{
    // The subject lasts for this call only, while the key cache belongs to the item. An unset rule
    // means no overpayment.
    StoredDebtSubject subject(
        *m_debt, [this](int asked) { return m_allowOverpayment && m_allowOverpayment(*this, asked); },
        &m_lineItemKeys);
    QList<ReportRow> rows = DebtSimulationStep::perform(subject, date, plan, options);
    shareTexts(rows);
    return rows;
}
