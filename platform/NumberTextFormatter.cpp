#include "platform/NumberTextFormatter.h"

NumberTextFormatter::NumberTextFormatter(QLocale locale) : m_locale(std::move(locale)) {}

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
    const QString zero = m_locale.zeroDigit();
    if (zero == QLatin1String("0") || zero.size() != 1)
        return asciiDigits;
    QString result = asciiDigits;
    for (QChar &c : result) {
        if (c.isDigit())
            c = QChar(zero.at(0).unicode() + (c.unicode() - u'0'));
    }
    return result;
}

QString NumberTextFormatter::asciiDigits(const QString &localText) const
{
    QString result = localText;
    for (QChar &c : result) {
        if (c.isDigit() && c.digitValue() >= 0)
            c = QChar(u'0' + c.digitValue());
    }
    return result;
}

QString NumberTextFormatter::magnitudeText(const Decimal &value, int places) const
{
    const QString plain = value.abs().toString(places);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point + 1);

    QString grouped;
    const bool grouping = !(m_locale.numberOptions() & QLocale::OmitGroupSeparator);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (grouping && i > 0 && (whole.size() - i) % 3 == 0)
            grouped += m_locale.groupSeparator();
        grouped += whole.at(i);
    }
    QString text = localDigits(grouped);
    if (!fraction.isEmpty())
        text += m_locale.decimalPoint() + localDigits(fraction);
    return text;
}

std::optional<Decimal> NumberTextFormatter::parseMagnitude(const QString &text) const
{
    const QString group = m_locale.groupSeparator();
    const bool groupIsSpace = group.size() == 1 && isSpace(group.at(0));
    QString digits = asciiDigits(text.trimmed());
    if (groupIsSpace) {
        for (QChar &c : digits) {
            if (isSpace(c))
                c = group.at(0);
        }
    } else {
        digits = withoutSpaces(digits);
    }

    QString sign;
    if (digits.startsWith(m_locale.negativeSign()) || digits.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        digits.remove(0, 1);
    } else if (digits.startsWith(m_locale.positiveSign()) || digits.startsWith(QLatin1Char('+'))) {
        digits.remove(0, 1);
    }

    const QString point = m_locale.decimalPoint();
    const qsizetype pointAt = digits.indexOf(point);
    QString whole = pointAt < 0 ? digits : digits.left(pointAt);
    const QString fraction = pointAt < 0 ? QString() : digits.mid(pointAt + point.size());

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
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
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
