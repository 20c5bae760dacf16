/*
 * Checks a proposed edit by working out how much it would change an envelope's funds and asking
 * that envelope whether it can take the change. Amount, type and envelope edits end in
 * askEnvelopes unless they are settled earlier; the cleared, overpayment and part checks look only
 * at the transaction and its related objects and may rewrite the value in place. The transaction
 * still holds its old state during a check, so changes are computed against it.
 */
#include "finance/TransactionValidator.h"

#include "finance/ManagedDebtObject.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/TransactionValues.h"
#include "foundation/DocumentServices.h"
#include "platform/CurrencyFormatter.h"

namespace {

using TV = TransactionValues;
using Types = TransactionTypes;

bool refuse(Error *error, const QString &message, ManagedObject *object)
{
    if (error)
        *error = TV::validationError(message, object);
    return false;
}

// The source side's directed amount of `amount` under the type `type`.
Decimal sourceSide(const Decimal &amount, TransactionType type)
{
    return Types::directedAmount(amount, Types::directionOfType(Types::sourceTypeForType(type)));
}

} // namespace

bool TransactionValidator::askEnvelopes(ManagedTransactionObject &t,
                                        const QList<std::pair<ManagedEnvelopeObject *, Decimal>> &questions,
                                        Error *error)
{
    // Without a caller's slot the messages still need a place, or an accepted edit could not show
    // its warning.
    Error local;
    Error *slot = error ? error : &local;
    bool all = true;
    // Every envelope is asked before any answer counts, so the messages of all of them are left.
    for (const auto &[owner, delta] : questions) {
        // A missing envelope is skipped and cannot refuse, so callers may pass null for a side
        // that does not exist.
        if (owner && !owner->canDeltaFunds(delta, slot))
            all = false;
    }
    // Messages can remain although every envelope agreed. A refusal shows no sheet here and leaves
    // them in the caller's slot.
    if (all && *slot) {
        if (DocumentServices *doc = t.document())
            doc->displayError(*slot, QStringLiteral("Warning"));
    }
    return all;
}

bool TransactionValidator::validateAmount(ManagedTransactionObject &t, QVariant &value, Error *error)
{
    const std::optional<Decimal> proposed = TV::decimalFrom(value);
    if (!proposed)
        return refuse(error, QStringLiteral("Transaction amounts are a required value"), &t);
    value = QVariant::fromValue(*proposed);
    if (*proposed == t.amount())
        return true;
    // With a source side of -40, raising a withdrawal to 55 gives -55 - (-40) = -15 for the source
    // and +15 for the destination, if there is one.
    const Decimal change = sourceSide(*proposed, t.type()) - t.sourceDirectedAmount();
    return askEnvelopes(t, {{t.envelope(), change}, {t.destinationEnvelope(), Decimal() - change}}, error);
}

bool TransactionValidator::validateType(ManagedTransactionObject &t, QVariant &value, Error *error)
{
    const TransactionType proposed = Types::fromStored(value.toInt());
    // A type with the same direction leaves the balance alone, so only a change of direction is
    // put to the envelope: turning a withdrawal of 30 into a deposit asks for 60.
    if (proposed == t.type() || Types::directionOfType(proposed) == Types::directionOfType(t.type()))
        return true;
    // The amount leaves one side of the balance and lands on the other: twice its size.
    return askEnvelopes(t, {{t.envelope(), sourceSide(t.amount(), proposed) * Decimal(2)}}, error);
}

bool TransactionValidator::validateEnvelope(ManagedTransactionObject &t, QVariant &value, Error *error)
{
    auto *proposed = TV::objectFrom<ManagedEnvelopeObject>(value);
    ManagedEnvelopeObject *current = t.envelope();
    if (proposed == current)
        return true;
    // The amount is taken back from the old envelope and applied to the new one: a moved amount of
    // -20 asks the old for +20 and the new for -20.
    const Decimal moved = t.sourceDirectedAmount();
    return askEnvelopes(t, {{current, Decimal() - moved}, {proposed, moved}}, error);
}

bool TransactionValidator::validateDestinationEnvelope(ManagedTransactionObject &t, QVariant &value,
                                                       Error *error)
{
    auto *proposed = TV::objectFrom<ManagedEnvelopeObject>(value);
    ManagedEnvelopeObject *current = t.destinationEnvelope();
    // An unchanged destination passes, and so does any value while the event is not targetted, so
    // the refusals below apply only to a real change on a targetted event.
    if (proposed == current || !t.targettedEvent())
        return true;
    if (!proposed)
        return refuse(error, QStringLiteral("Transfer transactions must specify a destination budget"), &t);
    if (proposed == t.envelope())
        return refuse(error, QStringLiteral("You cannot transfer to the same budget"), &t);
    const Decimal moved = t.destinationDirectedAmount();
    return askEnvelopes(t, {{current, Decimal() - moved}, {proposed, moved}}, error);
}

bool TransactionValidator::validateCleared(const ManagedTransactionObject &t, QVariant &value)
{
    if (value.toInt() != static_cast<int>(ClearedState::Mixed))
        return true;
    // Mixed only makes sense where the two sides can clear at different times.
    const ManagedEnvelopeObject *to = t.destinationEnvelope();
    // A payment also needs a revolving debt behind its destination, and an internal transfer rules
    // mixed out whatever was decided before.
    bool mixedAllowed = to != nullptr;
    if (to && t.paymentEvent()) {
        const auto *debt = dynamic_cast<const ManagedDebtObject *>(to->paymentSource());
        mixedAllowed = debt && debt->isRevolving();
    }
    if (to && t.isInternalTransfer())
        mixedAllowed = false;
    if (!mixedAllowed)
        value = QVariant::fromValue(qint64(ClearedState::Cleared));
    return true;
}

bool TransactionValidator::validateOverpayment(const ManagedTransactionObject &t, QVariant &value)
{
    if (value.isValid() && !value.isNull())
        return true;
    // An original amount of 120 with a minimum of 100 plans an overpayment of 20; a missing or
    // zero minimum plans 0.
    const Decimal minimum = t.minimumAmount().value_or(Decimal());
    const Decimal planned =
        minimum == Decimal() ? Decimal() : t.originalAmount().value_or(Decimal()) - minimum;
    value = QVariant::fromValue(planned);
    return true;
}

bool TransactionValidator::validatePart(ManagedTransactionObject &t, QVariant &value, Error *error,
                                        const QString &message)
{
    const Decimal part = TV::decimalFrom(value).value_or(Decimal());
    // Written back before the comparison, so the value is a Decimal even on refusal. A part equal
    // to the amount is accepted.
    value = QVariant::fromValue(part);
    if (part > t.amount())
        return refuse(error, message.arg(CurrencyFormatter::shared().format(t.amount())), &t);
    return true;
}
