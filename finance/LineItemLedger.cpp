/*
 * Works out what is owed on a debt line item and books the transactions that change it. summary()
 * takes the transactions in ledger order and adds up what changeOf() says each one does to the
 * line item. transfer(), pay() and adjust() build a dictionary of keys and go through
 * createTransaction(), which hands the new transaction to applyTransaction() of the line item that
 * receives it. There a payment larger than the balance is split over the debt's line items, and
 * changeOf() then counts the shares instead of the whole payment.
 */
#include "finance/LineItemLedger.h"

#include "finance/LedgerOrder.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedTransactionLineItemObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/UndoGroup.h"
#include "finance/rules/PaymentPastZero.h"
#include "foundation/DataModel.h"
#include "foundation/DocumentServices.h"
#include "platform/CurrencyFormatter.h"
#include "platform/MainThread.h"
#include "platform/store/ObjectContext.h"

#include <QSet>
#include <algorithm>

namespace {

QString money(const Decimal &amount)
{
    return CurrencyFormatter::shared().format(amount);
}

Decimal valueOrZero(const std::optional<Decimal> &value)
{
    return value.value_or(Decimal());
}
} // namespace

// `own` is kept as given and only added to. `seen` starts with its entries and grows with each
// addition, so a payment with several shares here, or one already listed, appears once.
QList<ManagedTransactionObject *>
LineItemLedger::associatedTransactions(const ManagedLineItem *lineItem, QList<ManagedTransactionObject *> own)
{
    // A payment may reach a line item only through its share of a split.
    QSet<const ManagedTransactionObject *> seen(own.cbegin(), own.cend());
    for (ManagedObject *object : lineItem->transactionLineItems()) {
        auto *part = dynamic_cast<ManagedTransactionLineItemObject *>(object);
        ManagedTransactionObject *payment = part && !part->isDeleted() ? part->transaction() : nullptr;
        if (payment && !payment->future() && !payment->isDeleted() && !seen.contains(payment)) {
            seen.insert(payment);
            own.append(payment);
        }
    }
    return own;
}

// The list is taken by value, so the caller's own order is left alone.
QList<ManagedTransactionObject *>
LineItemLedger::inLedgerOrder(QList<ManagedTransactionObject *> transactions)
{
    LedgerOrder::sort(transactions);
    return transactions;
}

// Positive means more is owed. A transfer of 50 out of the line item gives 50, one into it gives
// -50. Zero and nullopt differ: summary() still records a change of zero with its date, but passes
// over nullopt.
std::optional<Decimal> LineItemLedger::changeOf(const ManagedLineItem *lineItem,
                                                const ManagedTransactionObject *transaction)
{
    const Decimal amount = transaction->amount();
    const bool mine = transaction->envelope() == lineItem;
    const bool received = transaction->destinationEnvelope() == lineItem;
    switch (transaction->type()) {
    case TransactionType::Transfer:
        return mine ? amount : (received ? -amount : Decimal());
    case TransactionType::Payment: {
        const Decimal started = mine ? amount : Decimal();
        const QList<ManagedTransactionLineItemObject *> parts = transaction->transactionLineItems();
        if (!parts.isEmpty()) {
            // A split payment counts by the share that goes to this line item, whatever
            // destination the payment itself names: with shares of 60 and 40, the first line item
            // owes 60 less, not 100.
            for (const ManagedTransactionLineItemObject *part : parts)
                if (!part->isDeleted() && part->destinationEnvelope() == lineItem)
                    return -part->amount();
            // Without a share here, a split payment still counts in full on the line item it was
            // paid from, and nowhere else.
            return mine ? std::optional<Decimal>(started) : std::nullopt;
        }
        // Escrow and the annual-fee share of a payment pay no principal.
        if (received)
            return -amount + valueOrZero(transaction->escrowAmount()) +
                   valueOrZero(transaction->annualFeeAmount());
        return started;
    }
    // These types, like the bonus below, are not checked against the envelope; the caller passes
    // only transactions that belong to the line item.
    case TransactionType::Charge:
    case TransactionType::Interest:
        return amount;
    case TransactionType::CashbackBonus:
        return -amount;
    case TransactionType::Invalid:
        return std::nullopt;
    default:
        return Decimal();
    }
}

// One fetched transaction that is not loaded makes the whole result null rather than a partial
// sum, so callers must handle null.
SharedBalanceSummary LineItemLedger::summary(const ManagedLineItem *lineItem,
                                             const QList<ManagedTransactionObject *> &transactions)
{
    auto result = std::make_shared<BalanceSummary>();
    for (const ManagedTransactionObject *transaction : inLedgerOrder(transactions)) {
        // A fetched transaction still waking up cannot be counted yet; a new one is set up by
        // whoever made it.
        if (!transaction->loaded() && !transaction->isInserted())
            return nullptr;
        // Comes after the loaded check. An unapplied transaction is left out, which splitPayment()
        // relies on while it builds the shares.
        if (!transaction->isApplied() || transaction->amount().isZero())
            continue;
        // Any state other than NotCleared counts as cleared.
        if (const std::optional<Decimal> change = changeOf(lineItem, transaction))
            result->addChange(*change, transaction->date(),
                              transaction->cleared() != ClearedState::NotCleared);
    }
    return result;
}

// Returns false only when the envelope's own applyTransaction() refuses. A null transaction, a
// type other than a payment, or a line item without a debt leaves nothing to split and counts as
// success.
bool LineItemLedger::applyTransaction(ManagedLineItem *lineItem, ManagedTransactionObject *transaction)
{
    if (!transaction)
        return true;
    // Every application rebuilds the split from scratch.
    transaction->dropAllTransactionLineItems();
    if (!lineItem->ManagedEnvelopeObject::applyTransaction(transaction))
        return false;
    if (transaction->type() != TransactionType::Payment || transaction->destinationEnvelope() != lineItem)
        return true;
    ManagedDebtObject *debt = lineItem->debt();
    if (!debt)
        return true;
    // A split needs a payment that is not in the future, a second unarchived line item and a
    // balance too small for the principal: 80 owed against a principal of 100 gives -20 and
    // splits, while 100 against 100 does not.
    const QList<ManagedLineItem *> lineItems = debt->unarchivedSortedEnvelopes();
    // Worked out from the ledger itself, whatever state the cached balances are in.
    if (!transaction->future() && lineItems.size() > 1 &&
        (balanceWithout(lineItem, transaction) - principalOf(transaction)).isNegative())
        splitPayment(lineItem, transaction, lineItems);
    // Line items that held a share of an earlier split count again without it.
    for (ManagedLineItem *item : debt->envelopes())
        item->recalculateAuditedBalance();
    return true;
}

// Hands the principal out in list order, each line item taking what it owes until nothing remains.
// The shares add up to the principal, because any rest goes to the last line item or to the
// primary one. With 100 to share and 30, 50 and 10 owed, the first being primary, the shares start
// as 30, 50 and 10, and the first then grows to 40.
void LineItemLedger::splitPayment(ManagedLineItem *paid, ManagedTransactionObject *payment,
                                  const QList<ManagedLineItem *> &lineItems)
{
    // Escrow and the annual-fee share never pay principal, split or not.
    Decimal remaining = principalOf(payment);
    ObjectContext *objects = paid->context();
    ManagedEnvelopeObject *primary = paid->debt()->primaryEnvelope();
    // Until it is applied again at the end, summary() skips the payment, so a half-built split
    // cannot enter a balance.
    payment->setIsApplied(false);
    ManagedTransactionLineItemObject *primaryShare = nullptr;
    int order = 1;
    for (ManagedLineItem *item : lineItems) {
        if (remaining.isZero())
            break;
        const Decimal owed = balanceWithout(item, payment);
        Decimal share = owed;
        // The last line item takes the whole rest only if the primary one has no share yet. In the
        // example above without a primary share, it would get 20 instead of 10.
        if (owed >= remaining || (item == lineItems.last() && !primaryShare))
            share = remaining;
        // A line item that owes nothing gets no part and uses up no order number.
        if (share.isZero())
            continue;
        auto *part = dynamic_cast<ManagedTransactionLineItemObject *>(
            objects->insertNewObject(DataModel::TransactionLineItem));
        part->setAmount(share);
        part->setOrder(order++);
        part->setDestinationEnvelope(item);
        part->setTransaction(payment);
        item->addToAssociatedTransactions(payment);
        if (item == primary)
            primaryShare = part;
        remaining -= share;
    }
    if (!remaining.isZero() && primaryShare)
        primaryShare->setAmount(primaryShare->amount() + remaining);
    payment->setIsApplied(true);
}

// Must agree with the unsplit case in changeOf(): a payment of 500 with 120 escrow and a 30 annual
// fee pays 350 of principal in both.
Decimal LineItemLedger::principalOf(const ManagedTransactionObject *payment)
{
    return payment->amount() - valueOrZero(payment->escrowAmount()) - valueOrZero(payment->annualFeeAmount());
}

// The payment is taken out of the list before the sum, so its own effect cannot hide what was owed
// before it. When no summary comes back, the line item's current balance is used. The const_cast
// only matches the list's element type.
Decimal LineItemLedger::balanceWithout(ManagedLineItem *lineItem, const ManagedTransactionObject *payment)
{
    QList<ManagedTransactionObject *> others = lineItem->associatedTransactions();
    others.removeAll(const_cast<ManagedTransactionObject *>(payment));
    const SharedBalanceSummary summary = lineItem->auditedBalanceForTransactions(others);
    return summary ? summary->balance : lineItem->balance();
}

// Warns but never refuses: the result is true on every path, and the message goes to `error` if
// there is one. A positive `change` lowers the debt.
bool LineItemLedger::canDeltaFunds(ManagedLineItem *lineItem, const Decimal &change, Error *error)
{
    ManagedDebtObject *debt = lineItem->debt();
    if (!debt)
        return true;
    const Decimal current = lineItem->balance();
    const Decimal lineItemAfter = current - change;
    // Swaps this line item's part of the debt's total: a debt of 900 with 300 here and a change of
    // -200 becomes 900 - 300 + 500 = 1100.
    const Decimal debtAfter = debt->balance() - current + lineItemAfter;
    const std::optional<Decimal> limit = debt->creditLimit();
    QString warning;
    // Only a revolving debt is held to its limit, and reaching it exactly gives no warning. Being
    // over the limit takes precedence over the credit-balance message.
    if (limit && debtAfter > *limit && debt->isRevolving())
        warning =
            QStringLiteral("%1 is over the limit:\nNew debt balance is %2\nLine Item (%3) balance is %4")
                .arg(debt->name(), money(debtAfter), lineItem->name(), money(lineItemAfter));
    else if (debtAfter.isNegative())
        warning = QStringLiteral("%1 is overpaid past $0 and has a credit balance\nNew debt balance is %2")
                      .arg(debt->name(), money(debtAfter));
    if (!warning.isEmpty() && error)
        Error::errorByAppendingMessage(warning, error);
    return true;
}

void LineItemLedger::transfer(ManagedLineItem *lineItem, Decimal amount, ManagedBudgetObject *budget,
                              const QDate &date)
{
    if (!budget)
        return;
    // Opened before anything is created, so its scope also covers the split that
    // createTransaction() may make.
    UndoGroup group(lineItem->context());
    if (!budget->fitTransferUnderMaximum(amount, [lineItem](const QString &title, const QString &message) {
            showSheet(lineItem, title, message);
        }))
        return;
    Error error;
    ManagedTransactionObject *created = nullptr;
    // An amount of zero or less creates nothing and only leaves a message.
    if (!amount.isPositive())
        Error::errorByAppendingMessage(
            QStringLiteral("Must transfer more than $0.\nAttempted to transfer %1.").arg(money(amount)),
            &error);
    else
        created = createTransaction(lineItem,
                                    {{"envelope", QVariant::fromValue<ManagedObject *>(lineItem)},
                                     {"type", TransactionTypes::stored(TransactionType::Transfer)},
                                     {"destinationEnvelope", QVariant::fromValue<ManagedObject *>(budget)},
                                     {"name", QStringLiteral("Transfer to %1").arg(budget->name())},
                                     {"amount", QVariant::fromValue(amount)},
                                     {"date", date},
                                     {"newlyApplied", true}},
                                    &error);
    // An error may come with a created transaction; `created` then turns the title from a failure
    // into a warning.
    if (error)
        showError(lineItem, error, created != nullptr, QStringLiteral("Transfer failed"));
    group.setActionName(QStringLiteral("Transfer"));
}

void LineItemLedger::pay(ManagedLineItem *lineItem, Decimal amount, ManagedDebtObject *debt,
                         const QDate &date)
{
    if (!debt)
        return;
    UndoGroup group(lineItem->context());
    // The limit is the balance of the whole debt, not of one line item, so a payment within it can
    // still take the receiving line item past zero and be split.
    if (const PaymentPastZero limited = PaymentPastZero::limited(amount, debt->balance()); limited.reduced) {
        // The message needs the amount asked for as well as the reduced one, so it is built before
        // `amount` is overwritten.
        showSheet(lineItem, PaymentPastZero::title(), PaymentPastZero::message(amount, limited.amount));
        amount = limited.amount;
    }
    Error error;
    ManagedTransactionObject *created = nullptr;
    if (!amount.isPositive())
        Error::errorByAppendingMessage(
            QStringLiteral("Must pay more than $0.\nAttempted to pay %1.").arg(money(amount)), &error);
    else
        created = createTransaction(
            lineItem,
            {{"envelope", QVariant::fromValue<ManagedObject *>(lineItem)},
             {"type", TransactionTypes::stored(TransactionType::Payment)},
             {"destinationEnvelope", QVariant::fromValue<ManagedObject *>(debt->paymentEnvelope())},
             {"name", QStringLiteral("Payment to %1").arg(debt->name())},
             {"amount", QVariant::fromValue(amount)},
             {"date", date},
             {"newlyApplied", true}},
            &error);
    if (error)
        showError(lineItem, error, created != nullptr, QStringLiteral("Payment failed"));
    group.setActionName(QStringLiteral("Payment"));
}

void LineItemLedger::adjust(ManagedLineItem *lineItem, const Decimal &newBalance, const QDate &date,
                            const QString &name, ClearedState cleared)
{
    UndoGroup group(lineItem->context());
    // The sign picks the type and the amount is stored without it: from 100 to 120 books a charge
    // of 20, from 100 to 80 a cashback bonus of 20, matching the signs in changeOf(). No
    // difference books a charge of zero, which summary() skips.
    const Decimal difference = newBalance - lineItem->balance();
    Error error;
    ManagedTransactionObject *created = createTransaction(
        lineItem,
        {{"envelope", QVariant::fromValue<ManagedObject *>(lineItem)},
         {"type", TransactionTypes::stored(difference.isNegative() ? TransactionType::CashbackBonus
                                                                   : TransactionType::Charge)},
         {"name", name},
         {"amount", QVariant::fromValue(difference.abs())},
         {"date", date},
         {"newlyApplied", true},
         {"cleared", static_cast<int>(cleared)}},
        &error);
    if (error)
        showError(lineItem, error, created != nullptr, QStringLiteral("Adjustment failed"));
}

ManagedTransactionObject *LineItemLedger::createTransaction(ManagedLineItem *lineItem,
                                                            const QVariantMap &keys, Error *error)
{
    // May return null, or a transaction together with an error, so callers look at both.
    ManagedTransactionObject *created =
        ManagedTransactionObject::createTransactionWithDictionary(keys, error, lineItem->context());
    // A payment that pays its line item past zero is split as soon as it is in the ledger.
    if (created)
        if (auto *receiving = dynamic_cast<ManagedLineItem *>(created->destinationEnvelope()))
            receiving->applyTransaction(created);
    return created;
}

void LineItemLedger::showSheet(const ManagedLineItem *lineItem, const QString &title, const QString &message)
{
    // Without a document there is nowhere to show the sheet and the message is dropped. The lambda
    // below copies both strings because it may run after this method has returned.
    DocumentServices *services = lineItem->document();
    if (!services)
        return;
    // After the operation has ended, as every sheet of the model is shown.
    MainThread::perform([services, title, message] { services->displaySheetWith(title, message); }, false);
}

void LineItemLedger::showError(const ManagedLineItem *lineItem, const Error &error, bool created,
                               const QString &failedTitle)
{
    if (DocumentServices *services = lineItem->document())
        services->displayError(error, created ? QStringLiteral("Warning") : failedTitle);
}
