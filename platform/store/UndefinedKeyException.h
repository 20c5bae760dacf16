#pragma once

#include "platform/Exception.h"

// Raised when a stored object is asked for a key its entity does not have.
class UndefinedKeyException : public Exception
{
public:
    static inline const QString Name = QStringLiteral("NSUndefinedKeyException");
    UndefinedKeyException(const QString &entityName, const QString &key);
    const QString &key() const { return m_key; }

private:
    QString m_key;
};
