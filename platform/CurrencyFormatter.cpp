#include "platform/CurrencyFormatter.h"

#include "platform/LocaleText.h"
#include "platform/ThreadCache.h"

namespace {
// The locale's own rendering of a one-unit amount shows where the symbol and sign go and how
// many digits the currency has. The sample is a whole number, exact in any float, so no amount
// of money is ever rendered through one.
int digitsIn(const QString &sample, const QLocale &locale)
{
    const qsizetype point = sample.lastIndexOf(locale.decimalPoint());
    if (point < 0)
        return 0;
    // By code point: some scripts' digits take two UTF-16 units each.
    return LocaleText::digitRunLength(sample, point + locale.decimalPoint().size());
}

// Both `text` and the locale's sign are read without their direction marks.
bool takeSign(QString &text, const QLocale &locale)
{
    const QString localSign = LocaleText::withoutDirectionMarks(locale.negativeSign());
    for (const QString &sign : {localSign, QStringLiteral("-")}) {
        if (!sign.isEmpty() && text.startsWith(sign)) {
            text = text.mid(sign.size()).trimmed();
            return true;
        }
    }
    return false;
}

bool takeTrailingSign(QString &text, const QLocale &locale)
{
    const QString localSign = LocaleText::withoutDirectionMarks(locale.negativeSign());
    for (const QString &sign : {localSign, QStringLiteral("-")}) {
        if (!sign.isEmpty() && text.endsWith(sign)) {
            text.chop(sign.size());
            text = text.trimmed();
            return true;
        }
    }
    return false;
}

QString patternFrom(const QString &sample, const QString &one)
{
    QString pattern = sample;
    const qsizetype at = pattern.indexOf(one);
    if (at < 0)
        return QStringLiteral("%1");
    return pattern.replace(at, one.size(), QStringLiteral("%1"));
}
} // namespace

CurrencyFormatter::CurrencyFormatter(const QLocale &locale) : m_numbers(locale)
{
    const QString positive = locale.toCurrencyString(1.0);
    m_fractionDigits = digitsIn(positive, locale);
    const QString one = m_numbers.magnitudeText(Decimal(1), m_fractionDigits);
    m_positivePattern = patternFrom(positive, one);
    m_negativePattern = patternFrom(locale.toCurrencyString(-1.0), one);
    for (const auto format :
         {QLocale::CurrencySymbol, QLocale::CurrencyIsoCode, QLocale::CurrencyDisplayName}) {
        const QString symbol = LocaleText::withoutDirectionMarks(locale.currencySymbol(format)).trimmed();
        if (!symbol.isEmpty())
            m_symbols.append(symbol);
    }
    // Longest first, so that "US$" is removed whole before "$" could split it.
    std::sort(m_symbols.begin(), m_symbols.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
}

const CurrencyFormatter &CurrencyFormatter::shared()
{
    auto &formatter = ThreadCache::object<CurrencyFormatter>(
        ThreadCache::CommonSlot, QStringLiteral("currencyFormatter"), [] { return CurrencyFormatter(); });
    if (formatter.locale() != QLocale())
        formatter = CurrencyFormatter();
    return formatter;
}

QString CurrencyFormatter::format(const Decimal &amount) const
{
    const Decimal shown = amount.rounded(m_fractionDigits, Decimal::RoundingMode::HalfEven);
    const QString magnitude = m_numbers.magnitudeText(shown, m_fractionDigits);
    return (shown.isNegative() ? m_negativePattern : m_positivePattern).arg(magnitude);
}

std::optional<Decimal> CurrencyFormatter::parse(const QString &text) const
{
    QString rest = LocaleText::withoutDirectionMarks(text).trimmed();
    bool negative = false;
    if (rest.startsWith(QLatin1Char('(')) && rest.endsWith(QLatin1Char(')'))) {
        negative = true;
        rest = rest.mid(1, rest.size() - 2).trimmed();
    }
    // The sign may come before the symbol ("-$5"), after it ("$-5") or after the number ("5-").
    QString sign;
    if (takeSign(rest, locale()))
        sign = QStringLiteral("-");
    rest = withoutSymbol(rest);
    if (takeTrailingSign(rest, locale()))
        sign = sign.isEmpty() ? QStringLiteral("-") : QStringLiteral("--");
    if (sign.size() > 1)
        return std::nullopt;

    auto value = m_numbers.parseMagnitude(sign + rest);
    if (value && negative) {
        if (value->isNegative())
            return std::nullopt; // "(-5)" says minus twice
        value = value->negated();
    }
    return value;
}

// The symbol counts only at either end, so "5$5" is refused rather than read as 55.
QString CurrencyFormatter::withoutSymbol(QString text) const
{
    for (const QString &symbol : m_symbols) {
        if (text.startsWith(symbol, Qt::CaseInsensitive)) {
            text = text.mid(symbol.size()).trimmed();
            break;
        }
    }
    for (const QString &symbol : m_symbols) {
        if (text.endsWith(symbol, Qt::CaseInsensitive)) {
            text.chop(symbol.size());
            text = text.trimmed();
            break;
        }
    }
    return text;
}
