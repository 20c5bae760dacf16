/*
 * Turns a date pattern and a locale into a token list and two name tables, then matches typed text
 * against them. The constructor does all the preparation, and read only walks the tokens with one
 * cursor into the text, so it changes no state. Literals, names and typed text are all
 * case-folded, which lets them be compared character by character.
 */
#include "platform/DatePatternReader.h"

#include "platform/LocaleText.h"

#include <algorithm>

namespace {

// Brings locale names to the form read expects of typed text, so a direction mark or a native
// digit inside a name can't prevent a match.
QString folded(const QString &text)
{
    return LocaleText::asciiDigits(LocaleText::withoutDirectionMarks(text)).toCaseFolded();
}

void skipSpaces(const QString &text, qsizetype &at)
{
    while (at < text.size() && text.at(at).isSpace())
        ++at;
}

// The number of ASCII digits from `at`.
qsizetype digitsAt(const QString &text, qsizetype at)
{
    qsizetype end = at;
    while (end < text.size() && text.at(end) >= u'0' && text.at(end) <= u'9')
        ++end;
    return end - at;
}

} // namespace

DatePatternReader::DatePatternReader(const QString &pattern, const QLocale &locale)
{
    tokenize(LocaleText::withoutDirectionMarks(pattern));
    for (int month = 1; month <= 12; ++month) {
        for (const auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
            m_monthNames.append({folded(locale.monthName(month, format)), month});
            // Some languages inflect a month name beside a day number, so both forms are accepted.
            // Where they are equal the duplicate entry does no harm, as the first match wins.
            m_monthNames.append({folded(locale.standaloneMonthName(month, format)), month});
        }
    }
    for (int day = 1; day <= 7; ++day) {
        for (const auto format : {QLocale::LongFormat, QLocale::ShortFormat}) {
            m_weekdayNames.append({folded(locale.dayName(day, format)), day});
            m_weekdayNames.append({folded(locale.standaloneDayName(day, format)), day});
        }
    }
    for (QList<Name> *names : {&m_monthNames, &m_weekdayNames}) {
        // An empty name is a prefix of any text and would match without moving the cursor.
        names->removeIf([](const Name &name) { return name.text.isEmpty(); });
        // The stable sort keeps calendar order among names of equal length, so if two months share
        // a text the earlier one is found.
        std::stable_sort(names->begin(), names->end(),
                         [](const Name &a, const Name &b) { return a.text.size() > b.text.size(); });
    }
}

void DatePatternReader::tokenize(const QString &pattern)
{
    // Joins neighbouring literals, so plain characters and quoted text in a row form one token.
    const auto addLiteral = [this](const QString &text) {
        if (!m_tokens.isEmpty() && m_tokens.last().field == Field::Literal)
            m_tokens.last().literal += text;
        else
            m_tokens.append({Field::Literal, text});
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // A quoted literal; two quotes in a row stand for one.
            qsizetype end = i + 1;
            QString quoted;
            while (end < pattern.size()) {
                if (pattern.at(end) == u'\'') {
                    if (end + 1 < pattern.size() && pattern.at(end + 1) == u'\'') {
                        quoted += u'\'';
                        end += 2;
                        continue;
                    }
                    break;
                }
                quoted += pattern.at(end++);
            }
            // Two quotes outside quoted text close at once with nothing between them and mean one
            // quote. An unclosed quote takes the rest of the pattern, and the index then lands
            // past the end and stops the loop.
            addLiteral(end == i + 1 && end < pattern.size() ? QStringLiteral("'") : quoted);
            i = end + 1;
            continue;
        }
        if (c != u'd' && c != u'M' && c != u'y') {
            addLiteral(QString(c));
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        // One or two letters stand for a number, three or more for a name: "d MMM yyyy" gives Day,
        // Literal, MonthName, Literal, Year. The length of a year run is not kept, since read goes
        // by the digits typed.
        if (c == u'd')
            m_tokens.append({run <= 2 ? Field::Day : Field::WeekdayName, {}});
        else if (c == u'M')
            m_tokens.append({run <= 2 ? Field::Month : Field::MonthName, {}});
        else
            m_tokens.append({Field::Year, {}});
        i += run;
    }
    for (Token &token : m_tokens)
        token.literal = token.literal.toCaseFolded();
}

bool DatePatternReader::onlyLiteralsFrom(qsizetype token) const
{
    return std::all_of(m_tokens.cbegin() + token, m_tokens.cend(),
                       [](const Token &t) { return t.field == Field::Literal; });
}

// Moves the cursor and sets the value only on a match; the order of the list decides between names
// that begin alike.
bool DatePatternReader::matchName(const QString &text, qsizetype &at, const QList<Name> &names, int *value)
{
    for (const Name &name : names) {
        if (QStringView(text).mid(at).startsWith(name.text)) {
            at += name.text.size();
            *value = name.value;
            return true;
        }
    }
    return false;
}

std::optional<QDate> DatePatternReader::read(const QString &typed) const
{
    const QString text = typed.toCaseFolded();
    // -1 marks a field not yet read, and one still unset at the end fails the whole reading.
    int day = -1;
    int month = -1;
    int year = -1;
    qsizetype at = 0;
    for (qsizetype t = 0; t < m_tokens.size(); ++t) {
        const Token &token = m_tokens.at(t);
        if (token.field == Field::Literal) {
            // Looks ahead with a copy of the cursor: when only spaces are left and no field is
            // still to come, the remaining literals may be missing.
            qsizetype probe = at;
            skipSpaces(text, probe);
            if (probe == text.size() && onlyLiteralsFrom(t))
                break;
            for (const QChar c : token.literal) {
                // Spaces in the pattern are never demanded, and those in the text are passed over,
                // so "5.3.2024" fits "d. M. yyyy".
                if (c.isSpace())
                    continue;
                skipSpaces(text, at);
                if (at >= text.size() || text.at(at) != c)
                    return std::nullopt;
                ++at;
            }
            continue;
        }
        skipSpaces(text, at);
        if (token.field == Field::MonthName || token.field == Field::WeekdayName) {
            int value = 0;
            if (!matchName(text, at, token.field == Field::MonthName ? m_monthNames : m_weekdayNames, &value))
                return std::nullopt;
            // A weekday must match a name to move the cursor on, but the date is built from day,
            // month and year alone.
            if (token.field == Field::MonthName)
                month = value;
            continue;
        }
        const qsizetype run = digitsAt(text, at);
        if (token.field == Field::Year) {
            // The year takes the whole run of digits, so "024" is refused rather than split.
            if (run != 2 && run != 4)
                return std::nullopt;
            const int written = QStringView(text).mid(at, run).toInt();
            // The program's dates live in this century: "24" is 2024 and "00" is 2000.
            year = run == 2 ? 2000 + written : written;
            at += run;
            continue;
        }
        // Takes two digits at most and leaves the rest to the next token: with "ddMMyy", "050324"
        // is read as 5, 3 and 2024.
        const qsizetype taken = std::min<qsizetype>(run, 2);
        if (taken == 0)
            return std::nullopt;
        (token.field == Field::Day ? day : month) = QStringView(text).mid(at, taken).toInt();
        at += taken;
    }
    skipSpaces(text, at);
    if (at != text.size() || day < 0 || month < 0 || year < 0)
        return std::nullopt;
    const QDate result(year, month, day);
    // The fields were not range-checked so far; QDate turns down a month 13 or a 31 April here.
    return result.isValid() ? std::optional<QDate>(result) : std::nullopt;
}
