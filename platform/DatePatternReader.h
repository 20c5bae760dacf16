#pragma once

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

// Reads a calendar day typed in one of Qt's date patterns ("M/d/yy", "yy/MM/dd", "d MMM yyyy").
// Qt's own reading puts a two-digit year in the 1900s, which loses 29 February 2000 ("2/29/00"
// is no day of 1900), so the fields are read here: a year of two digits is 20yy, one of four is
// as written, and days and months take one or two digits. The text is expected with ASCII digits
// and without direction marks (see LocaleText); spaces around separators are optional, and a
// closing literal ("г." in Bulgarian) may be left out.
class DatePatternReader
{
public:
    DatePatternReader(const QString &pattern, const QLocale &locale);

    std::optional<QDate> read(const QString &text) const;

private:
    enum class Field { Day, Month, MonthName, Year, WeekdayName, Literal };
    struct Token
    {
        Field field;
        QString literal;
    };
    struct Name
    {
        QString text; // case-folded
        int value;
    };

    void tokenize(const QString &pattern);
    bool onlyLiteralsFrom(qsizetype token) const;
    static bool matchName(const QString &text, qsizetype &at, const QList<Name> &names, int *value);

    QList<Token> m_tokens;
    QList<Name> m_monthNames;   // longest first, so "march" is taken whole before "mar"
    QList<Name> m_weekdayNames; // likewise
};
