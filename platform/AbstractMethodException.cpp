/*
 * Builds the exception's reason, leaving out the class name and its trailing space when no name is
 * given, and keeps the operation in userInfo.
 */
#include "platform/AbstractMethodException.h"

AbstractMethodException AbstractMethodException::forOperation(const QString &operation,
                                                              const QString &className)
{
    const QString owner = className.isEmpty() ? QString() : className + QStringLiteral(" ");
    return AbstractMethodException(
        QStringLiteral("%1must implement the abstract operation %2").arg(owner, operation),
        {{QStringLiteral("operation"), operation}});
}
