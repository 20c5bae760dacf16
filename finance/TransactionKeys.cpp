/*
 * Maps key names to small functions that read or write a transaction, so code that knows a
 * property by its name reaches the same methods as direct calls. An entry gives the name, a
 * getter, a setter and a flag. Entries without a getter cover stored values and exist for their
 * setter; the others ask the transaction on each read, and a few can be written too. Incoming
 * values are converted through TransactionValues or QVariant, and outgoing ones are wrapped in
 * QVariant, where an invalid one stands for no value.
 */
#include "finance/TransactionKeys.h"

#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/TransactionValues.h"
#include "foundation/ActionObject.h"

#include <QColor>
#include <QHash>

namespace {

using T = ManagedTransactionObject;
using TV = TransactionValues;

// The pointers are stored as ManagedObject *, whatever Item is, so a reader must ask the QVariant
// for that type and cast down itself. No items give an empty list, not an invalid value.
template <class Item> QVariantList objectList(const QList<Item *> &items)
{
    QVariantList list;
    for (Item *item : items)
        list.append(QVariant::fromValue<ManagedObject *>(item));
    return list;
}

// Keeps no amount apart from a zero amount: nullopt becomes an invalid QVariant, while 0 becomes a
// valid one holding a Decimal.
QVariant decimalValue(const std::optional<Decimal> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

} // namespace

const KeyTable<ManagedTransactionObject> &TransactionKeys::table()
{
    // Built once, on the first call, and shared by all transactions: the functions capture nothing
    // and get the transaction as an argument, so they must not keep state of their own. Where
    // decimalFrom gives no value, amount and balance fall back to zero, while minimumAmount,
    // escrowAmount, annualFeeAmount and overpayment pass the missing value on. A null function
    // marks a direction for which the entry supplies no code.
    static const KeyTable<T> table{
        // Stored values whose setting by name must go through their setters, so balances stay
        // current.
        {QStringLiteral("amount"), nullptr,
         [](T &t, const QVariant &v) { t.setAmount(TV::decimalFrom(v).value_or(Decimal())); }, false},
        {QStringLiteral("type"), nullptr,
         [](T &t, const QVariant &v) { t.setType(TransactionTypes::fromStored(v.toInt())); }, false},
        {QStringLiteral("envelope"), nullptr,
         [](T &t, const QVariant &v) { t.setEnvelope(TV::objectFrom<ManagedEnvelopeObject>(v)); }, false},
        {QStringLiteral("destinationEnvelope"), nullptr,
         [](T &t, const QVariant &v) { t.setDestinationEnvelope(TV::objectFrom<ManagedEnvelopeObject>(v)); },
         false},
        {QStringLiteral("creator"), nullptr,
         [](T &t, const QVariant &v) { t.setCreator(TV::objectFrom<ActionObject>(v)); }, false},
        {QStringLiteral("name"), nullptr, [](T &t, const QVariant &v) { t.setName(v.toString()); }, false},
        {QStringLiteral("date"), nullptr, [](T &t, const QVariant &v) { t.setDate(v.toDate()); }, false},
        {QStringLiteral("future"), nullptr, [](T &t, const QVariant &v) { t.setFuture(v.toBool()); }, false},
        {QStringLiteral("memo"), nullptr, [](T &t, const QVariant &v) { t.setMemo(TV::memoText(v)); }, false},
        {QStringLiteral("minimumAmount"), nullptr,
         [](T &t, const QVariant &v) { t.setMinimumAmount(TV::decimalFrom(v)); }, false},
        {QStringLiteral("hasFundsToApply"), nullptr,
         [](T &t, const QVariant &v) { t.setHasFundsToApply(v.toInt()); }, false},
        {QStringLiteral("escrowAmount"), nullptr,
         [](T &t, const QVariant &v) { t.setEscrowAmount(TV::decimalFrom(v)); }, false},
        {QStringLiteral("annualFeeAmount"), nullptr,
         [](T &t, const QVariant &v) { t.setAnnualFeeAmount(TV::decimalFrom(v)); }, false},
        // The day as the ledger search reads it: "yyyy-MM-dd 00:00:00 +0000", so "-03-" finds
        // every March and a day's text finds that day.
        {QStringLiteral("dateText"),
         [](const T &t) {
             // 5 March 2024 gives "2024-03-05 00:00:00 +0000". The time and offset are fixed text,
             // not taken from a time zone, so the day does not shift. Month and day have two
             // digits, which a search for "-03-" relies on.
             const QDate day = t.date();
             // An undated transaction answers with a valid QVariant holding a null string, so a
             // reader still gets text.
             return day.isValid() ? QVariant(day.toString(QStringLiteral("yyyy-MM-dd")) +
                                             QStringLiteral(" 00:00:00 +0000"))
                                  : QVariant(QString());
         },
         nullptr, true},
        {QStringLiteral("depositEvent"), [](const T &t) { return QVariant(t.depositEvent()); }, nullptr,
         true},
        {QStringLiteral("withdrawalEvent"), [](const T &t) { return QVariant(t.withdrawalEvent()); }, nullptr,
         true},
        {QStringLiteral("transferEvent"), [](const T &t) { return QVariant(t.transferEvent()); }, nullptr,
         true},
        {QStringLiteral("paymentEvent"), [](const T &t) { return QVariant(t.paymentEvent()); }, nullptr,
         true},
        {QStringLiteral("chargeEvent"), [](const T &t) { return QVariant(t.chargeEvent()); }, nullptr, true},
        {QStringLiteral("interestEvent"), [](const T &t) { return QVariant(t.interestEvent()); }, nullptr,
         true},
        {QStringLiteral("bonusEvent"), [](const T &t) { return QVariant(t.bonusEvent()); }, nullptr, true},
        {QStringLiteral("targettedEvent"), [](const T &t) { return QVariant(t.targettedEvent()); }, nullptr,
         true},
        {QStringLiteral("incomingEvent"), [](const T &t) { return QVariant(t.incomingEvent()); }, nullptr,
         true},
        {QStringLiteral("outgoingEvent"), [](const T &t) { return QVariant(t.outgoingEvent()); }, nullptr,
         true},
        {QStringLiteral("canSetOverpayment"), [](const T &t) { return QVariant(t.canSetOverpayment()); },
         nullptr, true},
        {QStringLiteral("canSetEscrowAmount"), [](const T &t) { return QVariant(t.canSetEscrowAmount()); },
         nullptr, true},
        {QStringLiteral("canSetAnnualFeeAmount"),
         [](const T &t) { return QVariant(t.canSetAnnualFeeAmount()); }, nullptr, true},
        {QStringLiteral("isComplex"), [](const T &t) { return QVariant(t.isComplex()); }, nullptr, true},
        {QStringLiteral("shouldDisplayLineItemInfo"),
         [](const T &t) { return QVariant(t.shouldDisplayLineItemInfo()); }, nullptr, true},
        {QStringLiteral("isApplied"), [](const T &t) { return QVariant(t.isApplied()); },
         [](T &t, const QVariant &v) { t.setIsApplied(v.toBool()); }, true},
        {QStringLiteral("typeName"),
         [](const T &t) {
             // An empty type name is reported as no value instead of as empty text.
             const QString text = t.typeName();
             return text.isEmpty() ? QVariant() : QVariant(text);
         },
         nullptr, true},
        {QStringLiteral("transactionTypes"),
         [](const T &t) {
             // The types leave as their stored codes, in the order transactionTypes() gives; the
             // "type" setter turns such a code back with fromStored, so a chosen entry can be
             // written as it is.
             QVariantList codes;
             for (TransactionType type : t.transactionTypes())
                 codes.append(TransactionTypes::stored(type));
             return QVariant(codes);
         },
         nullptr, true},
        {QStringLiteral("possibleEnvelopes"),
         [](const T &t) { return QVariant(objectList(t.possibleEnvelopes())); }, nullptr, true},
        {QStringLiteral("possibleDestinationEnvelopes"),
         [](const T &t) {
             // A missing list and an empty list are different answers: the first becomes an
             // invalid QVariant, the second a valid list without entries.
             const auto offered = t.possibleDestinationEnvelopes();
             return offered ? QVariant(objectList(*offered)) : QVariant();
         },
         nullptr, true},
        {QStringLiteral("creators"), [](const T &t) { return QVariant(objectList(t.creators())); }, nullptr,
         true},
        {QStringLiteral("eventColor"),
         [](const T &t) {
             // No colour becomes an invalid QVariant; wrapping an invalid QColor would instead
             // give a valid QVariant that looks like an answer.
             const std::optional<QColor> color = t.eventColor();
             return color ? QVariant(*color) : QVariant();
         },
         nullptr, true},
        {QStringLiteral("overpaymentColor"), [](const T &t) { return QVariant(t.overpaymentColor()); },
         nullptr, true},
        {QStringLiteral("overpayment"), [](const T &t) { return decimalValue(t.overpayment()); },
         [](T &t, const QVariant &v) { t.setOverpayment(TV::decimalFrom(v)); }, true},
        {QStringLiteral("directedAmount"), [](const T &t) { return QVariant::fromValue(t.directedAmount()); },
         nullptr, true},
        {QStringLiteral("sourceDirectedAmount"),
         [](const T &t) { return QVariant::fromValue(t.sourceDirectedAmount()); }, nullptr, true},
        {QStringLiteral("destinationDirectedAmount"),
         [](const T &t) { return QVariant::fromValue(t.destinationDirectedAmount()); }, nullptr, true},
        {QStringLiteral("transactionLineItemAmount"),
         [](const T &t) { return QVariant::fromValue(t.transactionLineItemAmount()); }, nullptr, true},
        {QStringLiteral("clearedByInterface"),
         [](const T &t) { return QVariant::fromValue(qint64(t.clearedByInterface())); },
         [](T &t, const QVariant &v) { t.setClearedByInterface(static_cast<ClearedState>(v.toInt())); },
         true},
        {QStringLiteral("balance"), [](const T &t) { return decimalValue(t.balance()); },
         [](T &t, const QVariant &v) { t.setBalance(TV::decimalFrom(v).value_or(Decimal())); }, true},
    };
    // The reference stays good until the program's static objects are destroyed, so callers need
    // no copy.
    return table;
}
