/*
 * Turns a short English phrase into a date by trying fixed words first, then three anchored
 * patterns. unitNamed reads the unit word and step does the calendar arithmetic from a single
 * reading of today. Whatever matches none of these yields no date.
 */
#include "platform/NaturalDateParser.h"

#include "platform/Clock.h"

#include <QRegularExpression>

namespace {
enum class Unit { Day, Week, Month, Year };

std::optional<Unit> unitNamed(const QString &word)
{
    static const struct
    {
        const char *name;
        Unit unit;
    } units[] = {{"day", Unit::Day}, {"week", Unit::Week}, {"month", Unit::Month}, {"year", Unit::Year}};
    QString singular = word;
    // Drops one trailing "s", so "days" and "day" name the same unit and "in 1 days" is accepted.
    if (singular.endsWith(QLatin1Char('s')))
        singular.chop(1);
    for (const auto &u : units) {
        if (singular == QLatin1String(u.name))
            return u.unit;
    }
    return std::nullopt;
}

QDate step(const QDate &from, Unit unit, int count)
{
    switch (unit) {
    case Unit::Day:
        return from.addDays(count);
    case Unit::Week:
        return from.addDays(7LL * count);
    case Unit::Month:
        // QDate moves to the month's last day when needed: 31 January plus one month is 28 or 29
        // February.
        return from.addMonths(count);
    case Unit::Year:
        return from.addYears(count);
    }
    return from;
}

// Counts beyond this are typing mistakes, not dates anyone plans for.
constexpr int MaximumCount = 100000;
} // namespace

std::optional<QDate> NaturalDateParser::parse(const QString &text)
{
    // Collapsing inner whitespace matters too, since the patterns expect exactly one space between
    // words.
    const QString phrase = text.simplified().toLower();
    const QDate today = Clock::today();
    if (phrase == QLatin1String("today"))
        return today;
    if (phrase == QLatin1String("tomorrow"))
        return today.addDays(1);
    if (phrase == QLatin1String("yesterday"))
        return today.addDays(-1);

    // One pattern object per thread: QRegularExpression is reentrant, not thread-safe.
    thread_local const QRegularExpression next(QStringLiteral("^next (\\w+)$"));
    // Six digits at most keep toInt from overflowing; 999999 matches here and is then refused by
    // MaximumCount.
    thread_local const QRegularExpression ahead(QStringLiteral("^in (\\d{1,6}) (\\w+)$"));
    thread_local const QRegularExpression ago(QStringLiteral("^(\\d{1,6}) (\\w+) ago$"));
    if (const auto m = next.match(phrase); m.hasMatch()) {
        const auto unit = unitNamed(m.captured(1));
        // unitNamed accepts plurals, so "next weeks" has to be refused here.
        if (unit && !m.captured(1).endsWith(QLatin1Char('s')))
            return step(today, *unit, 1);
        return std::nullopt;
    }
    for (const auto *pattern : {&ahead, &ago}) {
        const auto m = pattern->match(phrase);
        if (!m.hasMatch())
            continue;
        const int count = m.captured(1).toInt();
        const auto unit = unitNamed(m.captured(2));
        if (!unit || count > MaximumCount)
            return std::nullopt;
        // "3 days ago" steps by -3 and "in 3 days" by 3; the pattern's address tells them apart.
        const QDate result = step(today, *unit, pattern == &ago ? -count : count);
        // Arithmetic that leaves QDate's range gives an invalid date, which callers receive as no
        // date.
        return result.isValid() ? std::optional<QDate>(result) : std::nullopt;
    }
    return std::nullopt;
}
