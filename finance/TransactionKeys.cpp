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

template <class Item> QVariantList objectList(const QList<Item *> &items)
{
    QVariantList list;
    for (Item *item : items)
        list.append(QVariant::fromValue<ManagedObject *>(item));
    return list;
}

QVariant decimalValue(const std::optional<Decimal> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

using Getter = QVariant (*)(const T &);
const QHash<QString, Getter> &getters()
{
    static const QHash<QString, Getter> table{
        // The day as the ledger search reads it: "yyyy-MM-dd 00:00:00 +0000", so "-03-" finds
        // every March and a day's text finds that day.
        {"dateText",
         [](const T &t) {
             const QDate day = t.date();
             return day.isValid() ? QVariant(day.toString(QStringLiteral("yyyy-MM-dd")) +
                                             QStringLiteral(" 00:00:00 +0000"))
                                  : QVariant(QString());
         }},
        {"depositEvent", [](const T &t) { return QVariant(t.depositEvent()); }},
        {"withdrawalEvent", [](const T &t) { return QVariant(t.withdrawalEvent()); }},
        {"transferEvent", [](const T &t) { return QVariant(t.transferEvent()); }},
        {"paymentEvent", [](const T &t) { return QVariant(t.paymentEvent()); }},
        {"chargeEvent", [](const T &t) { return QVariant(t.chargeEvent()); }},
        {"interestEvent", [](const T &t) { return QVariant(t.interestEvent()); }},
        {"bonusEvent", [](const T &t) { return QVariant(t.bonusEvent()); }},
        {"targettedEvent", [](const T &t) { return QVariant(t.targettedEvent()); }},
        {"incomingEvent", [](const T &t) { return QVariant(t.incomingEvent()); }},
        {"outgoingEvent", [](const T &t) { return QVariant(t.outgoingEvent()); }},
        {"canSetOverpayment", [](const T &t) { return QVariant(t.canSetOverpayment()); }},
        {"canSetEscrowAmount", [](const T &t) { return QVariant(t.canSetEscrowAmount()); }},
        {"canSetAnnualFeeAmount", [](const T &t) { return QVariant(t.canSetAnnualFeeAmount()); }},
        {"isComplex", [](const T &t) { return QVariant(t.isComplex()); }},
        {"shouldDisplayLineItemInfo", [](const T &t) { return QVariant(t.shouldDisplayLineItemInfo()); }},
        {"isApplied", [](const T &t) { return QVariant(t.isApplied()); }},
        {"typeName",
         [](const T &t) {
             const QString text = t.typeName();
             return text.isEmpty() ? QVariant() : QVariant(text);
         }},
        {"transactionTypes",
         [](const T &t) {
             QVariantList codes;
             for (int code : t.transactionTypes())
                 codes.append(code);
             return QVariant(codes);
         }},
        {"possibleEnvelopes", [](const T &t) { return QVariant(objectList(t.possibleEnvelopes())); }},
        {"possibleDestinationEnvelopes",
         [](const T &t) {
             const auto offered = t.possibleDestinationEnvelopes();
             return offered ? QVariant(objectList(*offered)) : QVariant();
         }},
        {"creators", [](const T &t) { return QVariant(objectList(t.creators())); }},
        {"eventColor",
         [](const T &t) {
             const std::optional<QColor> color = t.eventColor();
             return color ? QVariant(*color) : QVariant();
         }},
        {"overpaymentColor", [](const T &t) { return QVariant(t.overpaymentColor()); }},
        {"overpayment", [](const T &t) { return decimalValue(t.overpayment()); }},
        {"directedAmount", [](const T &t) { return QVariant::fromValue(t.directedAmount()); }},
        {"sourceDirectedAmount", [](const T &t) { return QVariant::fromValue(t.sourceDirectedAmount()); }},
        {"destinationDirectedAmount",
         [](const T &t) { return QVariant::fromValue(t.destinationDirectedAmount()); }},
        {"transactionLineItemAmount",
         [](const T &t) { return QVariant::fromValue(t.transactionLineItemAmount()); }},
        {"clearedByInterface",
         [](const T &t) { return QVariant::fromValue(qint64(t.clearedByInterface())); }},
        {"balance", [](const T &t) { return decimalValue(t.balance()); }},
    };
    return table;
}

using Setter = void (*)(T &, const QVariant &);
const QHash<QString, Setter> &setters()
{
    static const QHash<QString, Setter> table{
        {"amount", [](T &t, const QVariant &v) { t.setAmount(TV::decimalFrom(v).value_or(Decimal())); }},
        {"type", [](T &t, const QVariant &v) { t.setType(v.toInt()); }},
        {"envelope",
         [](T &t, const QVariant &v) { t.setEnvelope(TV::objectFrom<ManagedEnvelopeObject>(v)); }},
        {"destinationEnvelope",
         [](T &t, const QVariant &v) { t.setDestinationEnvelope(TV::objectFrom<ManagedEnvelopeObject>(v)); }},
        {"creator", [](T &t, const QVariant &v) { t.setCreator(TV::objectFrom<ActionObject>(v)); }},
        {"name", [](T &t, const QVariant &v) { t.setName(v.toString()); }},
        {"date", [](T &t, const QVariant &v) { t.setDate(v.toDate()); }},
        {"future", [](T &t, const QVariant &v) { t.setFuture(v.toBool()); }},
        {"memo", [](T &t, const QVariant &v) { t.setMemo(TV::memoText(v)); }},
        {"overpayment", [](T &t, const QVariant &v) { t.setOverpayment(TV::decimalFrom(v)); }},
        {"minimumAmount", [](T &t, const QVariant &v) { t.setMinimumAmount(TV::decimalFrom(v)); }},
        {"hasFundsToApply", [](T &t, const QVariant &v) { t.setHasFundsToApply(v.toInt()); }},
        {"escrowAmount", [](T &t, const QVariant &v) { t.setEscrowAmount(TV::decimalFrom(v)); }},
        {"annualFeeAmount", [](T &t, const QVariant &v) { t.setAnnualFeeAmount(TV::decimalFrom(v)); }},
        {"clearedByInterface", [](T &t, const QVariant &v) { t.setClearedByInterface(v.toInt()); }},
        {"balance", [](T &t, const QVariant &v) { t.setBalance(TV::decimalFrom(v).value_or(Decimal())); }},
        {"isApplied", [](T &t, const QVariant &v) { t.setIsApplied(v.toBool()); }},
    };
    return table;
}

} // namespace

bool TransactionKeys::value(const ManagedTransactionObject &transaction, const QString &key, QVariant &result)
{
    const Getter getter = getters().value(key);
    if (!getter)
        return false;
    result = getter(transaction);
    return true;
}

bool TransactionKeys::setValue(ManagedTransactionObject &transaction, const QVariant &value,
                               const QString &key)
{
    const Setter setter = setters().value(key);
    if (!setter)
        return false;
    setter(transaction, value);
    return true;
}
