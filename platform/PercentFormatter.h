#pragma once

#include "platform/Decimal.h"
#include "platform/NumberTextFormatter.h"

#include <QLocale>
#include <QString>
#include <optional>

// Fractions shown as percentages with exactly two fraction digits: 0.25 shows as "25.00%" in
// English and "25,00 %" in German. Reading accepts the sign with or without a space, or no sign.
class PercentFormatter
{
public:
    explicit PercentFormatter(const QLocale &locale = QLocale());

    // The calling thread's formatter for the current default locale.
    static const PercentFormatter &shared();

    const QLocale &locale() const { return m_numbers.locale(); }

    QString format(const Decimal &fraction) const;
    // The fraction: "25%" gives 0.25.
    std::optional<Decimal> parse(const QString &text) const;

private:
    NumberTextFormatter m_numbers;
    QString m_separator; // between the number and the sign
};
