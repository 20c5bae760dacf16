/*
 * Converts digits between scripts and strips direction marks. Reading and counting go through
 * forEachCodePoint, which joins surrogate pairs before a character is classified, while
 * localDigits works the other way from ASCII text and the zero that zeroDigitOf supplies. The
 * functions keep no state between calls.
 */
#include "platform/LocaleText.h"

namespace {
// Calls `visit(codePoint, index, length)` for each code point of `text` from `from`; stops when
// it answers false.
template <class Visit> void forEachCodePoint(QStringView text, Visit &&visit)
{
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text.at(i).unicode();
        qsizetype length = 1;
        // An unpaired surrogate is visited as a single unit, so the walk still advances and copied
        // text keeps it.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            length = 2;
        }
        if (!visit(c, i, length))
            return;
        i += length;
    }
}

int decimalDigitValue(char32_t c)
{
    // The category test limits this to decimal digits: superscript two belongs to another number
    // category and gives -1.
    return QChar::category(c) == QChar::Number_DecimalDigit ? QChar::digitValue(c) : -1;
}
} // namespace

bool LocaleText::isDirectionMark(char32_t c)
{
    return c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString LocaleText::withoutDirectionMarks(const QString &text)
{
    QString result;
    result.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c, qsizetype at, qsizetype length) {
        if (!isDirectionMark(c))
            result.append(QStringView(text).mid(at, length));
        return true;
    });
    return result;
}

QString LocaleText::asciiDigits(const QString &text)
{
    QString result;
    result.reserve(text.size());
    forEachCodePoint(text, [&](char32_t c, qsizetype at, qsizetype length) {
        if (const int digit = decimalDigitValue(c); digit >= 0)
            result.append(QChar(u'0' + digit));
        else
            result.append(QStringView(text).mid(at, length));
        return true;
    });
    return result;
}

char32_t LocaleText::zeroDigitOf(const QLocale &locale)
{
    const QList<uint> zero = locale.zeroDigit().toUcs4();
    return zero.size() == 1 ? char32_t(zero.first()) : U'0';
}

QString LocaleText::localDigits(const QString &asciiText, char32_t zero)
{
    if (zero == U'0')
        return asciiText;
    QString result;
    // Digits outside the Basic Multilingual Plane take two units each, hence the doubled reserve.
    result.reserve(asciiText.size() * 2);
    for (const QChar c : asciiText) {
        if (c >= u'0' && c <= u'9') {
            // A script's ten digits are consecutive code points, so with zero at U+0660 the
            // character '7' becomes U+0667.
            const char32_t digit = zero + (c.unicode() - u'0');
            result.append(QString::fromUcs4(&digit, 1));
        } else {
            result.append(c);
        }
    }
    return result;
}

int LocaleText::digitRunLength(const QString &text, qsizetype from)
{
    int count = 0;
    // Counts digits, not UTF-16 units: two Chakma digits give 2 although they fill four units, so
    // the result is not an offset into the text.
    forEachCodePoint(QStringView(text).mid(from), [&](char32_t c, qsizetype, qsizetype) {
        if (decimalDigitValue(c) < 0)
            return false;
        ++count;
        return true;
    });
    return count;
}
