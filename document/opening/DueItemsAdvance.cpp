/*
 * Turns what came due into rows for review and books the rows left ticked. collectRows gathers,
 * filters and sorts them; applyRows walks them in that order, sending planned transactions to
 * applyPlannedRow and each run of rows with one owner and day to applyOccurrence, which moves the
 * item's schedule on and books through bookRow. The money checks throw before the offending
 * transaction is made; applyRows then undoes the occurrence, restores the schedule and returns the
 * text from failureFor. Occurrences are recognised by adjacent rows, so the list must not be
 * shuffled in between.
 */
#include "document/opening/DueItemsAdvance.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedFundingSourceObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/ManagedTransferObject.h"
#include "finance/UndoGroup.h"
#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "platform/ChargeException.h"
#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "platform/OutOfMoneyException.h"
#include "platform/OverpaymentException.h"
#include "platform/ShortDateFormatter.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"

#include <algorithm>

namespace {

using Row = AdvancingProxyDictionary;

// A missing amount, or one that is no Decimal, reads as zero, and collectRows drops rows of zero.
Decimal amountOf(const Row &row)
{
    const QVariant amount = row.value(Row::AmountKey);
    return amount.canConvert<Decimal>() ? amount.value<Decimal>() : Decimal();
}

bool flag(const Row &row, const QString &key)
{
    return row.value(key).toBool();
}

QString money(const Decimal &amount)
{
    return CurrencyFormatter::shared().format(amount);
}

// The account an item books against, for the failure texts.
QString accountNameOf(ManagedObject *object)
{
    if (auto *item = dynamic_cast<ActionObject *>(object))
        return item->accountName();
    return {};
}

// An account may not be taken below its minimum balance by what the advance books.
void checkWithdrawal(ManagedAccountObject *account, const Decimal &amount)
{
    // With a balance of 100 and a minimum of 25, withdrawing 75 passes because it lands exactly on
    // the minimum, while 80 would leave 20 and throws. A null account or an amount of zero or less
    // is not checked.
    if (!account || !amount.isPositive())
        return;
    const Decimal before = account->balance();
    if (before - amount < account->minimumBalance())
        throw OutOfMoneyException(QStringLiteral("Your account is overdrawn"),
                                  {{QStringLiteral("accountBalance"), QVariant::fromValue(before)},
                                   {QStringLiteral("withdrawal"), QVariant::fromValue(amount)}});
}

// Paying the whole balance is allowed: a debt of 200 accepts 200 and refuses 201. A null debt
// passes.
void checkPayment(ManagedDebtObject *debt, const Decimal &amount)
{
    if (debt && amount > debt->balance())
        throw OverpaymentException(QStringLiteral("Cannot overpay %1").arg(debt->name()));
}

// Makes one transaction from a row. The name and date come from the row, but the amount is a
// separate argument because it can differ from the row's, as with a flipped sign or one funding
// source's share of an income.
ManagedTransactionObject *book(ObjectContext &context, const Row &row, ManagedEnvelopeObject *envelope,
                               TransactionType type, ManagedEnvelopeObject *destination,
                               ActionObject *creator, const Decimal &amount, ManagedEnvelopeObject *orderedIn,
                               QList<ManagedTransactionObject *> &made)
{
    auto *transaction =
        dynamic_cast<ManagedTransactionObject *>(context.insertNewObject(DataModel::Transaction));
    made.append(transaction);
    // The order is counted before the new transaction gets its envelope: four transactions already
    // in orderedIn give order 5. orderedIn may be another envelope than the one booked to, and
    // without it the order is 1.
    const int order = orderedIn ? int(orderedIn->transactions().size()) + 1 : 1;
    transaction->setEnvelope(envelope);
    transaction->setType(type);
    transaction->setDestinationEnvelope(destination);
    transaction->setCreator(creator);
    transaction->setName(row.value(Row::EventKey).toString());
    transaction->setAmount(amount);
    transaction->setDate(row.date(), false);
    transaction->setOrder(order);
    transaction->setNewlyApplied(true);
    return transaction;
}

// The transactions of one row, by the first kind that matches.
void bookRow(ObjectContext &context, const Row &row, QList<ManagedTransactionObject *> &made)
{
    // The branches run from the most specific flag or type to the plain expense, and each returns,
    // so a row is booked by one kind only. A row whose objects are missing books nothing and
    // raises no error.
    ManagedObject *object = row.object();
    const Decimal amount = amountOf(row);
    if (flag(row, Row::DebtOnlyKey)) {
        auto *lineItem = dynamic_cast<ManagedLineItem *>(object);
        ManagedDebtObject *debt = lineItem ? lineItem->debt() : nullptr;
        // Interest goes on the line item itself, while the debt is recorded as creator and its
        // primary envelope supplies the order. No limit is checked here.
        if (lineItem)
            book(context, row, lineItem, TransactionType::Interest, nullptr, debt, amount,
                 debt ? debt->primaryEnvelope() : nullptr, made);
        return;
    }
    if (auto *transfer = dynamic_cast<ManagedTransferObject *>(object)) {
        ManagedAccountObject *from = transfer->fromAccount();
        ManagedAccountObject *to = transfer->toAccount();
        if (!from || !to)
            return;
        // Only the paying side is checked, and before booking, so a refused transfer leaves no
        // transaction of its own.
        checkWithdrawal(from, amount);
        book(context, row, from->primaryEnvelope(), TransactionType::Transfer, to->primaryEnvelope(),
             transfer, amount, from->primaryEnvelope(), made);
        return;
    }
    if (flag(row, Row::CreditKey)) {
        if (auto *account = dynamic_cast<ManagedAccountObject *>(object)) {
            // Fees above the interest are money going out, never a negative deposit.
            if (amount.isNegative()) {
                // The sign is turned for both the check and the booking: an amount of -3 is tested
                // and booked as a withdrawal of 3.
                checkWithdrawal(account, -amount);
                book(context, row, account->primaryEnvelope(), TransactionType::Withdrawal, nullptr, account,
                     -amount, account->primaryEnvelope(), made);
            } else {
                book(context, row, account->primaryEnvelope(), TransactionType::Deposit, nullptr, account,
                     amount, account->primaryEnvelope(), made);
            }
            return;
        }
        if (auto *income = dynamic_cast<ManagedIncomeObject *>(object)) {
            // Amounts come from the income and its funding sources instead of the row, which
            // matches collectRows marking income rows as not editable.
            ManagedAccountObject *account = income->account();
            ManagedEnvelopeObject *orderedIn = account ? account->primaryEnvelope() : nullptr;
            const QList<ManagedFundingSourceObject *> sources = income->fundingSources();
            if (sources.isEmpty()) {
                // Without funding sources the whole income goes to the account's primary budget.
                if (orderedIn)
                    book(context, row, orderedIn, TransactionType::Deposit, nullptr, income, income->amount(),
                         orderedIn, made);
                return;
            }
            // Each source with an envelope and a non-zero amount gets its own deposit, so one row
            // can make several transactions. All of them take their order from the account's
            // primary envelope, even when the money lands elsewhere.
            for (ManagedFundingSourceObject *source : sources)
                if (source->envelope() && !source->amount().isZero())
                    book(context, row, source->envelope(), TransactionType::Deposit, nullptr, income,
                         source->amount(), orderedIn, made);
        }
        return;
    }
    if (flag(row, Row::DebtCreditKey)) {
        auto *debt = dynamic_cast<ManagedDebtObject *>(object);
        ManagedAccountObject *account = debt ? debt->account() : nullptr;
        if (!debt || !account)
            return;
        // A payment has two limits, the debt's balance and the account's minimum; both are tested
        // before anything is booked. The exception type decides which text failureFor gives.
        checkPayment(debt, amount);
        checkWithdrawal(account, amount);
        book(context, row, account->primaryEnvelope(), TransactionType::Payment, debt->primaryEnvelope(),
             debt, amount, account->primaryEnvelope(), made);
        return;
    }
    // What remains is an expense, and its payment source decides the kind: a bank account gives a
    // withdrawal, another source a charge. An object that is no expense leaves source null and
    // books nothing.
    auto *item = dynamic_cast<ActionObject *>(object);
    ManagedPaymentSourceObject *source = nullptr;
    if (auto *expense = dynamic_cast<ManagedExpenseObject *>(object))
        source = expense->paymentSource();
    if (!item || !source)
        return;
    if (source->isBankAccount()) {
        checkWithdrawal(dynamic_cast<ManagedAccountObject *>(source), amount);
        book(context, row, source->primaryEnvelope(), TransactionType::Withdrawal, nullptr, item, amount,
             source->primaryEnvelope(), made);
        return;
    }
    // The debt judges the charge before the transaction exists; a ChargeException from here ends
    // in the "overcharged" text.
    if (auto *debt = dynamic_cast<ManagedDebtObject *>(source))
        debt->validateChargeOfAmount(amount);
    book(context, row, source->primaryEnvelope(), TransactionType::Charge, nullptr, item, amount,
         source->primaryEnvelope(), made);
}

} // namespace

AdvancingRows DueItemsAdvance::collectRows(DocumentServices &document, ObjectContext &context,
                                           bool hasPaymentPlan,
                                           const QList<ManagedObject *> &plannedTransactions)
{
    AdvancingRows rows;
    const QDate today = Clock::today();
    {
        // The lock covers the reading of the store and ends with this block; the filtering and
        // sorting below work on the collected rows.
        ObjectContext::Locker locker(context);
        // With a payment plan the planned transactions themselves become rows and the recurring
        // items are not fetched, so the two kinds are not mixed in one list.
        if (hasPaymentPlan) {
            for (ManagedObject *object : plannedTransactions) {
                auto *transaction = dynamic_cast<ManagedTransactionObject *>(object);
                // A transaction dated today is already due; one dated tomorrow waits for a later
                // opening.
                if (!transaction || transaction->date() > today)
                    continue;
                ManagedEnvelopeObject *envelope = transaction->envelope();
                ManagedPaymentSourceObject *source = envelope ? envelope->paymentSource() : nullptr;
                QVariantMap row{{Row::ObjectKey, QVariant::fromValue(object)},
                                {Row::DateKey, transaction->date()},
                                {Row::AccountKey, source ? source->name() : QString()},
                                {Row::AmountKey, QVariant::fromValue(transaction->amount())},
                                {Row::EventKey, transaction->name()}};
                if (const std::optional<QColor> color = transaction->eventColor())
                    row.insert(Row::ColorKey, *color);
                rows.append(Row::proxyDictionaryWithDictionary(row));
            }
        } else {
            const FetchRequest request = context.model().fetchRequestFromTemplate(
                DataModel::PastActionItemsTemplate, {{QStringLiteral("NOW"), today}});
            QList<ActionObject *> items;
            for (ManagedObject *object : context.executeFetchRequest(request))
                if (auto *item = dynamic_cast<ActionObject *>(object))
                    items.append(item);
            std::stable_sort(items.begin(), items.end(), [](ActionObject *a, ActionObject *b) {
                return a->sortForReportingPurposes(*b) < 0;
            });
            // One item can add several rows here, and they enter the list side by side, which the
            // grouping in applyRows relies on.
            for (ActionObject *item : items)
                rows.append(item->makeCurrent());
        }
    }
    AdvancingRows kept;
    for (const std::shared_ptr<Row> &row : rows) {
        if (amountOf(*row).isZero())
            continue;
        // The flags are set on this row alone, with false as the last argument; the review sheet
        // passes true when an edit should reach the whole occurrence. Every row starts ticked, and
        // one that already carries its own editable flag keeps it, unless it belongs to an income.
        row->setValue(QVariant::fromValue(&document), Row::DocumentKey, false);
        row->setValue(true, Row::AuthorizeKey, false);
        // An income's deposits follow its funding sources, so its amount is not the user's to edit.
        if (dynamic_cast<ManagedIncomeObject *>(row->object()))
            row->setValue(false, Row::EditableKey, false);
        else if (!row->value(Row::EditableKey).isValid())
            row->setValue(true, Row::EditableKey, false);
        kept.append(row);
    }
    // The sort must be stable: rows of one item on one day were appended together and have to stay
    // adjacent, or applyRows would split the occurrence in two.
    std::stable_sort(
        kept.begin(), kept.end(),
        [](const std::shared_ptr<Row> &a, const std::shared_ptr<Row> &b) { return a->date() < b->date(); });
    return kept;
}

void DueItemsAdvance::applyPlannedRow(const Row &row)
{
    auto *transaction = dynamic_cast<ManagedTransactionObject *>(row.object());
    if (!transaction)
        return;
    // The amount and date are copied back because the user may have edited them in the review
    // sheet; this has to happen before the transaction is applied to the ledger.
    transaction->setAmount(amountOf(row));
    transaction->setDate(row.date());
    transaction->applyToLedger();
}

// The unit must not be empty, and its rows share one owner and day, so the first row speaks for
// all of them. A check that throws midway leaves the schedule moved and earlier rows booked;
// applyRows takes both back.
void DueItemsAdvance::applyOccurrence(const AdvancingRows &unit, ObjectContext &context)
{
    auto *owner = dynamic_cast<ActionObject *>(unit.first()->owner());
    if (!owner)
        return;
    const QDate date = unit.first()->date();
    owner->setRecentAction(true);
    owner->setLastAppliedDate(date);
    // The schedule moves once per occurrence, however many rows it has.
    owner->advancePastDate(date);
    QList<ManagedTransactionObject *> made;
    for (const std::shared_ptr<Row> &row : unit)
        bookRow(context, *row, made);
    context.processPendingChanges();
}

DueItemsAdvance::Failure DueItemsAdvance::failureFor(const QString &kind, const Row &row)
{
    // An occurrence is named after its owner, since a row's object may be only a part of it, such
    // as a debt's line item.
    ManagedObject *object = row.owner() ? row.owner() : row.object();
    const QString name = object ? object->value(QStringLiteral("name")).toString() : QString();
    const QString account = accountNameOf(object);
    const QString date = ShortDateFormatter::shared().format(row.date());
    const QString amount = money(amountOf(row));
    if (kind == OutOfMoneyException::Name)
        return {QStringLiteral("%1 overdrawn").arg(account),
                QStringLiteral("On %1,\nCould not debit %2 for %3 from %4. Please manually adjust accounts.")
                    .arg(date, amount, name, account)};
    if (kind == ChargeException::Name)
        return {QStringLiteral("%1 overcharged").arg(account),
                QStringLiteral("On %1,\nCould not charge %2 for %3 to %4. Please manually adjust accounts.")
                    .arg(date, amount, name, account)};
    // The last case is the overpayment, the one remaining kind applyRows lets through. An object
    // that is no debt shows a balance of zero.
    Decimal balance;
    if (auto *debt = dynamic_cast<ManagedDebtObject *>(object))
        balance = debt->balance();
    return {QStringLiteral("%1 overpaid").arg(name),
            QStringLiteral("On %1,\nCould not pay %2 to %3, its balance is only %4. Please manually adjust "
                           "accounts.")
                .arg(date, amount, name, money(balance))};
}

// Every pass of the loop handles one planned transaction or one occurrence, and index jumps to the
// end of that run. An occurrence that succeeded has closed its undo group, so a later refusal does
// not touch it.
DueItemsAdvance::Failure DueItemsAdvance::applyRows(const AdvancingRows &rows, ObjectContext &context)
{
    UndoManager *undo = context.undoManager();
    for (int index = 0; index < rows.size();) {
        const std::shared_ptr<Row> &first = rows.at(index);
        // One occurrence: the rows of one owner on one day that follow each other.
        int end = index + 1;
        // Rows A, A, B of one day make a unit of two and a unit of one. The date counts as well,
        // so an item due on two days gives two units that can fail separately. A planned
        // transaction stands alone.
        if (!dynamic_cast<ManagedTransactionObject *>(first->object()))
            while (end < rows.size() && rows.at(end)->owner() == first->owner() &&
                   rows.at(end)->date() == first->date() &&
                   !dynamic_cast<ManagedTransactionObject *>(rows.at(end)->object()))
                ++end;
        AdvancingRows unit;
        // Unticked rows are left out one by one; if none remains, the occurrence is skipped and
        // its item's schedule is not advanced, so it stays due.
        for (int i = index; i < end; ++i)
            if (rows.at(i)->value(Row::AuthorizeKey).toBool())
                unit.append(rows.at(i));
        index = end;
        if (unit.isEmpty())
            continue;
        if (dynamic_cast<ManagedTransactionObject *>(first->object())) {
            applyPlannedRow(*first);
            continue;
        }
        auto *owner = dynamic_cast<ActionObject *>(first->owner());
        // The schedule is remembered before applyOccurrence moves it, because the refusal path
        // puts it back explicitly instead of leaving that to the undo.
        const DateInfo remembered = owner ? owner->nextDateInfo() : DateInfo();
        // A refused occurrence is taken back whole: its group closes only after its pending changes.
        UndoGroup group(undo);
        try {
            applyOccurrence(unit, context);
            group.setActionName(QStringLiteral("Advance"));
            group.close();
        } catch (const CorvalenException &exception) {
            const QString kind = exception.name();
            // Only the three money refusals become a message for the user; any other exception
            // goes on to the caller.
            if (kind != OutOfMoneyException::Name && kind != ChargeException::Name &&
                kind != OverpaymentException::Name)
                throw;
            // The order matters: the changes must land in the group, and the group must be closed
            // before undo can take it back as one step. Undoing first would miss changes still
            // pending or reach an earlier action.
            context.processPendingChanges();
            group.close();
            if (undo)
                undo->undo();
            if (owner) {
                // This follows the undo, so that the undo cannot overwrite the restored schedule;
                // the item is then due again on the same date.
                owner->setRecentAction(false);
                owner->setNextDateFromDateInfo(remembered);
            }
            context.processPendingChanges();
            return failureFor(kind, *first);
        }
    }
    // An empty title makes the Failure null, which the caller reads as success.
    return {};
}
