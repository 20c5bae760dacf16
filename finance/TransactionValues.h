#pragma once

#include "platform/Decimal.h"
#include "platform/Error.h"
#include "platform/store/ManagedObject.h"

#include <QVariant>
#include <optional>

// How values set on a transaction by key are read, and how its validation errors are made.
class TransactionValues
{
public:
    // Missing or unreadable gives none; whole numbers and text are read exactly.
    static std::optional<Decimal> decimalFrom(const QVariant &value);
    // Memos are UTF-8 wherever they come from.
    static QString memoText(const QVariant &value);
    template <class T> static T *objectFrom(const QVariant &value)
    {
        return dynamic_cast<T *>(value.value<ManagedObject *>());
    }
    static QVariant objectValue(ManagedObject *object) { return QVariant::fromValue(object); }
    // A validation error (Cocoa domain, 1024) with the object under NSValidationErrorObject.
    static Error validationError(const QString &message, ManagedObject *object);
};
