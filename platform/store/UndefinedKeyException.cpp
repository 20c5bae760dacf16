/*
 * Builds the message and user info from the entity name and key, and keeps the key for later
 * reading.
 */
#include "platform/store/UndefinedKeyException.h"

UndefinedKeyException::UndefinedKeyException(const QString &entityName, const QString &key)
    : Exception(Name,
                QStringLiteral("The entity %1 is not key value coding-compliant for the key \"%2\".")
                    .arg(entityName, key),
                {{QStringLiteral("NSUnknownUserInfoKey"), key}}),
      m_key(key)
{
}
