/*
 * Turns fractions into percentage text and back by scaling with 100 in both directions. Digits are
 * left to the number formatter, which deals in magnitudes, while the minus sign, the gap and the
 * percent sign are put around them here. Callers normally go through the per-thread shared
 * instance, which follows the default locale.
 */
#include "platform/PercentFormatter.h"

#include "platform/LocaleText.h"
#include "platform/ThreadCache.h"

#include <algorithm>

namespace {
// Qt has no percent pattern, so the languages that set the sign apart with a no-break space
// are listed here; every other locale writes the sign against the number.
bool spacesPercentSign(QLocale::Language language)
{
    static const QLocale::Language spaced[] = {
        QLocale::German, QLocale::French,  QLocale::Spanish,         QLocale::Swedish,
        QLocale::Danish, QLocale::Finnish, QLocale::NorwegianBokmal, QLocale::Czech,
        QLocale::Slovak, QLocale::Russian, QLocale::Ukrainian,       QLocale::Bulgarian};
    return std::find(std::begin(spaced), std::end(spaced), language) != std::end(spaced);
}

const Decimal Hundred(100);
} // namespace

PercentFormatter::PercentFormatter(const QLocale &locale)
    : m_numbers(locale),
      m_separator(spacesPercentSign(locale.language()) ? QString(QChar(0x00A0)) : QString())
{
}

const PercentFormatter &PercentFormatter::shared()
{
    auto &formatter = ThreadCache::object<PercentFormatter>(
        ThreadCache::CommonSlot, QStringLiteral("percentageFormatter"), [] { return PercentFormatter(); });
    // The default locale can change after the formatter was cached. Assigning in place keeps the
    // cached object's address, so references handed out earlier stay valid and see the new locale.
    if (formatter.locale() != QLocale())
        formatter = PercentFormatter();
    return formatter;
}

QString PercentFormatter::format(const Decimal &fraction) const
{
    // Rounding comes first so that the sign and the digits describe the same value. Half-even
    // sends ties to the even digit: 0.12345 becomes 12.345 and then 12.34.
    const Decimal percent = (fraction * Hundred).rounded(2, Decimal::RoundingMode::HalfEven);
    const QString sign = percent.isNegative() ? locale().negativeSign() : QString();
    return sign + m_numbers.magnitudeText(percent, 2) + m_separator + locale().percent();
}

std::optional<Decimal> PercentFormatter::parse(const QString &text) const
{
    QString rest = LocaleText::withoutDirectionMarks(text).trimmed();
    // The locale's sign loses its direction marks just as the text did, or the two would not
    // match. At most one sign is removed.
    for (const QString &sign : {LocaleText::withoutDirectionMarks(locale().percent()), QStringLiteral("%")}) {
        if (!sign.isEmpty() && rest.endsWith(sign)) {
            rest.chop(sign.size());
            break;
        }
    }
    const auto percent = m_numbers.parseMagnitude(rest.trimmed());
    if (!percent)
        return std::nullopt;
    return *percent / Hundred;
}
