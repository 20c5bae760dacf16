#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The fixed "MM/dd/yyyy" dates of QIF files: no locale, no natural phrases, nothing lenient.
class QifDateFormatter
{
public:
    static QString format(const QDate &day);
    static std::optional<QDate> parse(const QString &text);
};
