#pragma once

#include "foundation/repeat/RepeatRule.h"

#include <QDate>
#include <QString>
#include <initializer_list>
#include <ostream>

// Readable failure output for the Qt values these suites compare.
inline void PrintTo(const QDate &date, std::ostream *os)
{
    *os << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("(no date)"));
}

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Masks built from the numbers people read: days 1-31, weekdays 1 Sunday-7 Saturday, months 1-12.
inline quint32 days(std::initializer_list<int> numbers)
{
    quint32 mask = 0;
    for (int n : numbers)
        mask |= 1u << (n - 1);
    return mask;
}

// Weekday codes 0-27 as stored, bit c for code c.
inline quint32 codes(std::initializer_list<int> numbers)
{
    quint32 mask = 0;
    for (int n : numbers)
        mask |= 1u << n;
    return mask;
}

inline QDate ymd(int year, int month, int day)
{
    return QDate(year, month, day);
}

inline RepeatRule customRule(int custom, int multiplier = 1)
{
    RepeatRule rule;
    rule.repeatRule = RepeatRule::Custom;
    rule.customRepeatRule = custom;
    rule.repeatMultiplier = multiplier;
    return rule;
}
