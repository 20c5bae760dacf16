#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <exception>

// A named exception with a reason and a user-info dictionary. Every exception the program raises
// derives from this; `name()` says which kind it is (the class name of the thrower's kind).
class Exception : public std::exception
{
public:
    Exception(QString name, QString reason, QVariantMap userInfo = {});

    const QString &name() const { return m_name; }
    const QString &reason() const { return m_reason; }
    const QVariantMap &userInfo() const { return m_userInfo; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_name;
    QString m_reason;
    QVariantMap m_userInfo;
    QByteArray m_what;
};

// Decimal arithmetic that cannot give an exact or correctly rounded result.
class DecimalError : public Exception
{
public:
    static inline const QString DivideByZero = QStringLiteral("DecimalDivideByZeroException");
    static inline const QString Overflow = QStringLiteral("DecimalOverflowException");
    static inline const QString NotANumber = QStringLiteral("DecimalNotANumberException");
    DecimalError(const QString &name, const QString &reason) : Exception(name, reason) {}
};
