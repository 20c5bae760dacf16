#pragma once

#include "platform/DatePatternReader.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <optional>

// Calendar days in the locale's short style. Reading is lenient: the short style with a two- or
// four-digit year (two digits mean 20yy), an ISO date, or one of the natural phrases.
class ShortDateFormatter
{
public:
    explicit ShortDateFormatter(const QLocale &locale = QLocale());

    // The calling thread's formatter for the current default locale.
    static const ShortDateFormatter &shared();

    const QLocale &locale() const { return m_locale; }

    QString format(const QDate &day) const;
    std::optional<QDate> parse(const QString &text) const;

private:
    QLocale m_locale;
    DatePatternReader m_reader;
};
