#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

// A reportable failure: a domain, a code and a user-info dictionary whose localized description is
// the message shown to the user. Several validation failures chain into one compound error whose
// detailed list runs newest first.
class Error
{
public:
    static inline const QString CocoaDomain = QStringLiteral("NSCocoaErrorDomain");
    static inline const QString LocalizedDescriptionKey = QStringLiteral("NSLocalizedDescription");
    static inline const QString DetailedErrorsKey = QStringLiteral("NSDetailedErrors");
    static inline const QString ValidationObjectKey = QStringLiteral("NSValidationErrorObject");
    static inline const QString MultipleErrorsMessage = QStringLiteral("Multiple chained errors occurred");
    static constexpr int ValidationCode = 1024;

    Error() = default; // the null error: no failure
    Error(QString domain, int code, QVariantMap userInfo = {});
    static Error withMessage(const QString &message, int code = ValidationCode,
                             const QString &domain = CocoaDomain);

    bool isNull() const { return m_domain.isEmpty() && m_code == 0 && m_userInfo.isEmpty(); }
    explicit operator bool() const { return !isNull(); }

    const QString &domain() const { return m_domain; }
    int code() const { return m_code; }
    const QVariantMap &userInfo() const { return m_userInfo; }
    QString localizedDescription() const;
    // The chained errors, newest first; empty for a single error.
    QList<Error> detailedErrors() const;
    bool isCompound() const { return m_userInfo.contains(DetailedErrorsKey); }

    // Chain a new validation error (Cocoa domain, code 1024) onto the one in `slot`.
    // A null slot pointer records nothing and returns the null error.
    static Error errorByAppendingMessage(const QString &message, Error *slot);
    static Error errorByAppendingDictionary(const QVariantMap &userInfo, Error *slot);

    friend bool operator==(const Error &a, const Error &b);

private:
    QString m_domain;
    int m_code = 0;
    QVariantMap m_userInfo;
};

Q_DECLARE_METATYPE(Error)
