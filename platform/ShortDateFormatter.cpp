#include "platform/ShortDateFormatter.h"

#include "platform/NaturalDateParser.h"
#include "platform/ThreadCache.h"

#include <QRegularExpression>

namespace {
// "dd" and "MM" in the locale's pattern become "d" and "M", which read one or two digits, so
// that "5.3.24" is as good as "05.03.24". Month and weekday names ("MMM", "ddd") stay.
QString relaxed(QString format)
{
    // One pattern object per thread: QRegularExpression is reentrant, not thread-safe.
    thread_local const QRegularExpression day(QStringLiteral("(?<!d)dd(?!d)"));
    thread_local const QRegularExpression month(QStringLiteral("(?<!M)MM(?!M)"));
    format.replace(day, QStringLiteral("d"));
    return format.replace(month, QStringLiteral("M"));
}

QString withYear(QString format, const QString &year)
{
    thread_local const QRegularExpression years(QStringLiteral("y+"));
    return format.replace(years, year);
}

// A four-digit year is exactly four digits; Qt would otherwise take "24" as the year 24.
bool hasFourDigitYear(const QString &text)
{
    thread_local const QRegularExpression fourDigits(QStringLiteral("(^|\\D)\\d{4}(\\D|$)"));
    return fourDigits.match(text).hasMatch();
}
} // namespace

ShortDateFormatter::ShortDateFormatter(const QLocale &locale) : m_locale(locale)
{
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    for (const QString &format : {relaxed(pattern), pattern}) {
        m_fullYearFormats.append(withYear(format, QStringLiteral("yyyy")));
        m_shortYearFormats.append(withYear(format, QStringLiteral("yy")));
    }
}

const ShortDateFormatter &ShortDateFormatter::shared()
{
    auto &formatter = ThreadCache::object<ShortDateFormatter>(
        ThreadCache::CommonSlot, QStringLiteral("dateFormatter"), [] { return ShortDateFormatter(); });
    if (formatter.locale() != QLocale())
        formatter = ShortDateFormatter();
    return formatter;
}

QString ShortDateFormatter::format(const QDate &day) const
{
    return m_locale.toString(day, QLocale::ShortFormat);
}

std::optional<QDate> ShortDateFormatter::parse(const QString &text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (hasFourDigitYear(trimmed)) {
        const QDate iso = QDate::fromString(trimmed, Qt::ISODate);
        if (iso.isValid())
            return iso;
        for (const QString &format : m_fullYearFormats) {
            const QDate day = m_locale.toDate(trimmed, format);
            if (day.isValid())
                return day;
        }
    } else {
        for (const QString &format : m_shortYearFormats) {
            // Qt reads a two-digit year into the 1900s; the program's dates live in the 2000s.
            const QDate day = m_locale.toDate(trimmed, format);
            if (day.isValid())
                return QDate(2000 + day.year() % 100, day.month(), day.day());
        }
    }
    return NaturalDateParser::parse(trimmed);
}
