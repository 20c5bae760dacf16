/*
 * Builds errors and chains them through a caller's slot. Each append creates a validation error,
 * reads what the slot holds and writes the result back, so the slot is both input and output.
 * detailedErrors supplies the existing chain when a compound error grows.
 */
#include "platform/Error.h"

Error::Error(QString domain, int code, QVariantMap userInfo)
    : m_domain(std::move(domain)), m_code(code), m_userInfo(std::move(userInfo))
{
}

Error Error::withMessage(const QString &message, int code, const QString &domain)
{
    return Error(domain, code, {{LocalizedDescriptionKey, message}});
}

QString Error::localizedDescription() const
{
    return m_userInfo.value(LocalizedDescriptionKey).toString();
}

QList<Error> Error::detailedErrors() const
{
    const QVariant stored = m_userInfo.value(DetailedErrorsKey);
    if (stored.metaType() == QMetaType::fromType<QList<Error>>())
        return stored.value<QList<Error>>();
    // Lists that came through a generic container hold one QVariant per error.
    QList<Error> errors;
    // A missing key gives an invalid QVariant whose list is empty, so a single error reports no
    // details.
    for (const QVariant &item : stored.toList()) {
        if (item.canConvert<Error>())
            errors.append(item.value<Error>());
    }
    return errors;
}

Error Error::errorByAppendingMessage(const QString &message, Error *slot)
{
    return errorByAppendingDictionary({{LocalizedDescriptionKey, message}}, slot);
}

Error Error::errorByAppendingDictionary(const QVariantMap &userInfo, Error *slot)
{
    if (slot == nullptr)
        return Error();
    Error added(CocoaDomain, ValidationCode, userInfo);
    // The first error is stored as it is; only a second one makes a compound.
    if (slot->isNull()) {
        *slot = added;
        return *slot;
    }
    // Flattening keeps one level: after A, B and C are appended the list is C, B, A, not C
    // followed by a compound.
    QList<Error> chain{added};
    if (slot->isCompound())
        chain.append(slot->detailedErrors());
    else
        chain.append(*slot);
    *slot = Error(
        CocoaDomain, ValidationCode,
        {{LocalizedDescriptionKey, MultipleErrorsMessage}, {DetailedErrorsKey, QVariant::fromValue(chain)}});
    return *slot;
}

bool operator==(const Error &a, const Error &b)
{
    return a.m_domain == b.m_domain && a.m_code == b.m_code && a.m_userInfo == b.m_userInfo;
}
