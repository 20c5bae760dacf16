/*
 * Writes days in the locale's short style and reads them back by trying ISO, then the locale's
 * pattern, then natural phrases. The first reading that succeeds wins, so the order decides how
 * ambiguous text is understood.
 */
#include "platform/ShortDateFormatter.h"

#include "platform/LocaleText.h"
#include "platform/NaturalDateParser.h"
#include "platform/ThreadCache.h"

ShortDateFormatter::ShortDateFormatter(const QLocale &locale)
    : m_locale(locale), m_reader(locale.dateFormat(QLocale::ShortFormat), locale)
{
}

const ShortDateFormatter &ShortDateFormatter::shared()
{
    auto &formatter = ThreadCache::object<ShortDateFormatter>(
        ThreadCache::CommonSlot, QStringLiteral("dateFormatter"), [] { return ShortDateFormatter(); });
    // Rebuilds the cached formatter in place when the default locale has changed, since the
    // pattern reader was built for the old one.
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
    // What the locale writes may hold its own digits and direction marks; what a user types may
    // not. Both read the same.
    const QString typed = LocaleText::asciiDigits(LocaleText::withoutDirectionMarks(text)).trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    // ISO goes first, so 2024-03-05 is 5 March in every locale.
    const QDate iso = QDate::fromString(typed, Qt::ISODate);
    if (iso.isValid())
        return iso;
    if (const auto day = m_reader.read(typed))
        return day;
    return NaturalDateParser::parse(typed);
}
