/*
 * Writes and reads decimal numbers in a locale's notation. Writing takes Decimal's plain text,
 * groups the whole part and swaps in local digits and separators. Reading goes the other way: it
 * normalises digits and spaces, takes off the sign, checks the grouping and hands plain ASCII text
 * to Decimal. Signs are handled unevenly: parseMagnitude accepts one, while magnitudeText leaves
 * it out.
 */
#include "platform/NumberTextFormatter.h"

#include "platform/LocaleText.h"

// The cached values are read from m_locale, not from the parameter that was moved into it, so
// m_locale must stay declared before them.
NumberTextFormatter::NumberTextFormatter(QLocale locale)
    : m_locale(std::move(locale)), m_zeroDigit(LocaleText::zeroDigitOf(m_locale)),
      m_groupSeparator(m_locale.groupSeparator()), m_decimalPoint(m_locale.decimalPoint()),
      m_grouping(!(m_locale.numberOptions() & QLocale::OmitGroupSeparator))
{
}

bool NumberTextFormatter::isSpace(QChar c)
{
    return c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2009);
}

QString NumberTextFormatter::withoutSpaces(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (!isSpace(c))
            result.append(c);
    }
    return result;
}

QString NumberTextFormatter::localDigits(const QString &asciiDigits) const
{
    return LocaleText::localDigits(asciiDigits, m_zeroDigit);
}

QString NumberTextFormatter::asciiDigits(const QString &localText) const
{
    return LocaleText::asciiDigits(localText);
}

QString NumberTextFormatter::negativeSign() const
{
    return LocaleText::withoutDirectionMarks(m_locale.negativeSign());
}

QString NumberTextFormatter::positiveSign() const
{
    return LocaleText::withoutDirectionMarks(m_locale.positiveSign());
}

QString NumberTextFormatter::magnitudeText(const Decimal &value, int places) const
{
    // abs() drops the sign, so a caller that shows negative values must add it.
    const QString plain = value.abs().toString(places);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point + 1);

    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // Separators go where a multiple of three digits remains: in 1234567 that is before
        // indexes 1 and 4, giving 1,234,567 with a comma.
        if (m_grouping && i > 0 && (whole.size() - i) % 3 == 0)
            grouped += m_groupSeparator;
        grouped += whole.at(i);
    }
    QString text = localDigits(grouped);
    if (!fraction.isEmpty())
        text += m_decimalPoint + localDigits(fraction);
    return text;
}

qsizetype NumberTextFormatter::signLength(const QString &text, const QString &localSign,
                                          const QString &plainSign)
{
    // Every string starts with the empty string, so an empty local sign is skipped and the plain
    // sign is tried.
    if (!localSign.isEmpty() && text.startsWith(localSign))
        return localSign.size();
    return text.startsWith(plainSign) ? plainSign.size() : 0;
}

std::optional<Decimal> NumberTextFormatter::parseMagnitude(const QString &text) const
{
    const QString group = m_locale.groupSeparator();
    const bool groupIsSpace = group.size() == 1 && isSpace(group.at(0));
    // Marks go before trimming, because a mark at either end would shield the spaces behind it.
    QString digits = asciiDigits(LocaleText::withoutDirectionMarks(text).trimmed());
    // Where the locale groups with a space, any kind of space typed becomes that separator and
    // must pass the grouping check below. Elsewhere spaces are simply dropped.
    if (groupIsSpace) {
        for (QChar &c : digits) {
            if (isSpace(c))
                c = group.at(0);
        }
    } else {
        digits = withoutSpaces(digits);
    }

    // Signs may be longer than one character (Persian writes a mark and U+2212).
    QString sign;
    // Only one sign is removed; a second stays in the digits and fails the character check.
    if (const qsizetype length = signLength(digits, negativeSign(), QStringLiteral("-")); length > 0) {
        sign = QStringLiteral("-");
        digits.remove(0, length);
    } else if (const qsizetype plus = signLength(digits, positiveSign(), QStringLiteral("+")); plus > 0) {
        digits.remove(0, plus);
    }

    const QString point = m_locale.decimalPoint();
    const qsizetype pointAt = digits.indexOf(point);
    QString whole = pointAt < 0 ? digits : digits.left(pointAt);
    const QString fraction = pointAt < 0 ? QString() : digits.mid(pointAt + point.size());

    // The first group needs one to three digits and each later one exactly three: with a comma,
    // "1,234" reads as 1234, while "1,23" and ",234" are refused.
    if (!group.isEmpty() && whole.contains(group)) {
        const QStringList groups = whole.split(group);
        if (groups.first().isEmpty() || groups.first().size() > 3)
            return std::nullopt;
        for (qsizetype i = 1; i < groups.size(); ++i) {
            if (groups.at(i).size() != 3)
                return std::nullopt;
        }
        whole = groups.join(QString());
    }
    // One side of the point may be empty: ".5" becomes "0.5" and "5." becomes "5". A lone sign or
    // point is refused.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // This also refuses a second decimal point or a group separator after the point, since both
    // are still in the fraction.
    for (const QString &part : {whole, fraction}) {
        for (QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
    }
    const QString plain = sign + (whole.isEmpty() ? QStringLiteral("0") : whole) +
                          (fraction.isEmpty() ? QString() : QStringLiteral(".") + fraction);
    return Decimal::fromString(plain);
}
