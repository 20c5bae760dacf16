/*
 * Turns loosely typed values into the Decimal, text and error forms the transaction code works
 * with.
 */
#include "finance/TransactionValues.h"

std::optional<Decimal> TransactionValues::decimalFrom(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.userType() == qMetaTypeId<Decimal>())
        return value.value<Decimal>();
    // Tested before the number conversions, so text such as "12.50" does not pass through a
    // double.
    if (value.userType() == QMetaType::QString)
        return Decimal::fromString(value.toString());
    bool isNumber = false;
    const qlonglong whole = value.toLongLong(&isNumber);
    // A double converts to a whole number too, but rounded: 12.75 would become 13, so doubles take
    // the last branch.
    if (isNumber && value.userType() != QMetaType::Double)
        return Decimal(int64_t(whole));
    return Decimal::fromFloat(value.toDouble());
}

QString TransactionValues::memoText(const QVariant &value)
{
    if (value.userType() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value.toString();
}

Error TransactionValues::validationError(const QString &message, ManagedObject *object)
{
    return Error(Error::CocoaDomain, Error::ValidationCode,
                 {{Error::LocalizedDescriptionKey, message},
                  {Error::ValidationObjectKey, QVariant::fromValue(object)}});
}
