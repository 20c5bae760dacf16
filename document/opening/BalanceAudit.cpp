/*
 * Finds envelopes whose stored balance disagrees with the ledger and books the adjustments that
 * settle the difference. rowsToAudit compares the two balances and returns rows prefilled with the
 * stored one; the caller may change the suggested balance and date before passing the rows to
 * applyRows. The rows hold plain envelope pointers, so those objects must outlive them.
 */
#include "document/opening/BalanceAudit.h"

#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/UndoGroup.h"
#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "platform/store/ObjectContext.h"

#include <algorithm>

namespace {

// The result stays invalid for an envelope without transactions, which the callers read as "no
// first day".
QDate earliestTransactionDate(const ManagedEnvelopeObject &envelope)
{
    QDate earliest;
    for (const ManagedTransactionObject *transaction : envelope.associatedTransactions())
        if (!earliest.isValid() || transaction->date() < earliest)
            earliest = transaction->date();
    return earliest;
}

// The stored balance has a different getter in each class, so the caller passes it as a member
// pointer; sorting happens within one call, which keeps budgets ahead of line items.
template <class Envelope>
void appendRows(QList<BalanceAudit::Row> &rows, ObjectContext &context, const QString &entity,
                std::optional<Decimal> (Envelope::*stored)() const)
{
    QList<Envelope *> envelopes;
    for (ManagedObject *object : ActionObject::retrieveEntitiesNamed(entity, context))
        if (auto *envelope = dynamic_cast<Envelope *>(object))
            envelopes.append(envelope);
    std::stable_sort(envelopes.begin(), envelopes.end(),
                     [](Envelope *a, Envelope *b) { return a->fullName() < b->fullName(); });
    for (Envelope *envelope : envelopes) {
        const ManagedPaymentSourceObject *source = envelope->paymentSource();
        if (envelope->isArchivedObject() || (source && source->isArchivedObject()))
            continue;
        // A missing balance counts as zero, so a missing one against an empty ledger gives no row,
        // while 50 stored against 30 in the ledger gives a row suggesting 50.
        const Decimal listed = (envelope->*stored)().value_or(Decimal());
        const Decimal calculated = envelope->auditedBalance().value_or(Decimal());
        if (listed == calculated)
            continue;
        BalanceAudit::Row row;
        row.envelope = envelope;
        row.name = envelope->fullName();
        row.listedBalance = listed;
        row.calculatedBalance = calculated;
        row.suggestedBalance = listed;
        row.firstTransactionDate = earliestTransactionDate(*envelope);
        row.adjustmentDate = row.firstTransactionDate.isValid() ? row.firstTransactionDate : Clock::today();
        rows.append(row);
    }
}

} // namespace

QList<BalanceAudit::Row> BalanceAudit::rowsToAudit(ObjectContext &context)
{
    QList<Row> rows;
    appendRows<ManagedBudgetObject>(rows, context, DataModel::Budget, &ManagedBudgetObject::storedBalance);
    appendRows<ManagedLineItem>(rows, context, DataModel::LineItem, &ManagedLineItem::storedAmount);
    return rows;
}

QString BalanceAudit::adjustmentName(const Row &row)
{
    // With a first transaction on 1 June, an adjustment on 1 June is a starting balance and one on
    // 15 June an audit adjustment.
    if (!row.firstTransactionDate.isValid() || row.adjustmentDate == row.firstTransactionDate)
        return QStringLiteral("Starting Balance");
    return QStringLiteral("Audit Adjustment");
}

bool BalanceAudit::applyRows(const QList<Row> &rows, ObjectContext &context)
{
    // Earlier edits are flushed before the group opens, so that undoing the audit does not take
    // them back too.
    context.processPendingChanges();
    UndoGroup group(context.undoManager(), QStringLiteral("Audit Balances"));
    bool allMade = true;
    for (const Row &row : rows) {
        // A user who picks the ledger's own balance needs no adjustment, and the row does not
        // count as failed.
        if (!row.envelope || row.envelope->auditedBalance().value_or(Decimal()) == row.suggestedBalance)
            continue;
        const int before = row.envelope->associatedTransactions().size();
        try {
            row.envelope->setBalanceFromProxy(row.suggestedBalance, row.adjustmentDate, adjustmentName(row),
                                              ClearedState::Cleared);
        } catch (const Exception &) {
            allMade = false;
            continue;
        }
        // The envelope reports its own refusals; a balance it did not reach is a failed row.
        if (row.envelope->auditedBalance().value_or(Decimal()) != row.suggestedBalance &&
            row.envelope->associatedTransactions().size() == before)
            allMade = false;
    }
    context.processPendingChanges();
    group.close();
    return allMade;
}
