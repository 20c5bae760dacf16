/*
 * Turns a transaction's state into colours and tool tip texts for lists. The row colour is decided
 * first, from funds, due date and the newly applied flag; a text colour is given only when there
 * is no row colour. Transfers and payments then get their text colour mainly from which of their
 * two sides the selection holds: red where money leaves the selection, dark green where it
 * arrives. No state is kept between calls, but the past-due results depend on today's date.
 */
#include "finance/TransactionDisplay.h"

#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "foundation/ActionObject.h"
#include "foundation/colors/ColorAdditions.h"
#include "foundation/colors/ColorPalette.h"
#include "platform/Clock.h"

namespace {

// Whether the selection holds the envelope or the payment source it belongs to.
bool holdsSide(const QList<ManagedCorvalenObject *> &selection, ManagedEnvelopeObject *envelope)
{
    if (!envelope)
        return false;
    ManagedCorvalenObject *owner = envelope->paymentSource();
    return selection.contains(envelope) || (owner && selection.contains(owner));
}

QColor transferColor(const ManagedTransactionObject &transaction,
                     const QList<ManagedCorvalenObject *> &selection)
{
    ManagedEnvelopeObject *source = transaction.envelope();
    ManagedEnvelopeObject *destination = transaction.destinationEnvelope();
    // Black needs both envelopes themselves in the selection. When only the payment source that
    // owns both is selected, this test fails and the source side below wins, so the transfer shows
    // red.
    if (source && destination && selection.contains(source) && selection.contains(destination))
        return TransactionDisplay::blackColor();
    if (holdsSide(selection, source))
        return TransactionDisplay::redColor();
    if (holdsSide(selection, destination))
        return ColorAdditions::darkGreenColor();
    return TransactionDisplay::blackColor();
}

QColor paymentColor(const ManagedTransactionObject &transaction,
                    const QList<ManagedCorvalenObject *> &selection)
{
    // Line items decide before the future flag and the selection do, so a payment with line items
    // is orange whatever those two say.
    if (!transaction.transactionLineItems().isEmpty())
        return TransactionDisplay::orangeColor();
    // Coming from eventColor, a future payment gets here only when its funds state is neither -1
    // nor 1 and its date is not past, since those cases have a row colour.
    if (transaction.future())
        return TransactionDisplay::redColor();
    const bool source = holdsSide(selection, transaction.envelope());
    const bool destination = holdsSide(selection, transaction.destinationEnvelope());
    // Unlike in transferColor, a selected owner counts here: with source and destination both
    // under selected payment sources, the payment is black.
    if (source && destination)
        return TransactionDisplay::blackColor();
    if (source)
        return TransactionDisplay::redColor();
    if (destination)
        return ColorAdditions::darkGreenColor();
    return TransactionDisplay::blackColor();
}

} // namespace

std::optional<QColor> TransactionDisplay::rowColorAtIndex(const ManagedTransactionObject &transaction,
                                                          int row)
{
    if (transaction.future()) {
        // The order sets the priority: a future event dated yesterday with hasFundsToApply 1 gets
        // the warning colour, not the valid one, and with -1 the invalid one.
        if (transaction.hasFundsToApply() == -1)
            return ColorPalette::invalidColorAtIndex(row);
        if (transaction.date().isValid() && transaction.date() < Clock::today())
            return ColorPalette::warningColorAtIndex(row);
        if (transaction.hasFundsToApply() == 1)
            return ColorPalette::validColorAtIndex(row);
    }
    if (transaction.newlyApplied())
        return ColorPalette::appliedColorAtIndex(row);
    return std::nullopt;
}

std::optional<QColor> TransactionDisplay::eventColor(const ManagedTransactionObject &transaction,
                                                     const QList<ManagedCorvalenObject *> &selection)
{
    // The row colour already tells the story; text colour on top of it would only compete.
    if (rowColorAtIndex(transaction, 0))
        return std::nullopt;
    // A zero amount is gray whatever the type, so the selection is not looked at.
    if (transaction.amount() == Decimal())
        return grayColor();
    switch (transaction.type()) {
    case TransactionType::Deposit:
    case TransactionType::CashbackBonus:
        return ColorAdditions::darkGreenColor();
    case TransactionType::Withdrawal:
    case TransactionType::Charge:
    case TransactionType::Interest:
        return redColor();
    case TransactionType::Transfer:
        return transferColor(transaction, selection);
    case TransactionType::Payment:
        return paymentColor(transaction, selection);
    default:
        return blackColor();
    }
}

QString TransactionDisplay::tooltip(const ManagedTransactionObject &transaction)
{
    if (transaction.future()) {
        if (transaction.hasFundsToApply() == -1)
            return QStringLiteral("You will not have sufficient funds to apply this event");
        if (transaction.date().isValid() && transaction.date() <= Clock::today())
            return QStringLiteral("This event is past due");
        if (transaction.hasFundsToApply() == 1)
            return QStringLiteral("You have sufficient funds to apply this event right now");
    }
    if (transaction.newlyApplied())
        return QStringLiteral("This event has been newly applied");
    return {};
}

QString TransactionDisplay::paymentPlanApplyButtonToolTip(const ManagedTransactionObject &transaction)
{
    if (transaction.canApplyTransaction())
        return QStringLiteral("Mark transaction from payment plan as having occurred");
    // A transaction without a creator still gets the message, with nothing in place of %1.
    const ActionObject *creator = transaction.creator();
    return QStringLiteral(
               "Cannot apply this transaction - you have earlier transactions associated with %1 to "
               "apply first")
        .arg(creator ? creator->entityPlusName() : QString());
}
