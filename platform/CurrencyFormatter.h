#pragma once

#include "platform/Decimal.h"
#include "platform/NumberTextFormatter.h"

#include <QLocale>
#include <QString>
#include <optional>

// Money in the currency style of the user's locale. Reading is lenient: the symbol may be
// present or not, grouping is optional, and a negative amount may carry a minus sign or sit in
// parentheses.
class CurrencyFormatter
{
public:
    explicit CurrencyFormatter(const QLocale &locale = QLocale());

    // The calling thread's formatter for the current default locale.
    static const CurrencyFormatter &shared();

    const QLocale &locale() const { return m_numbers.locale(); }
    int fractionDigits() const { return m_fractionDigits; }

    // Rounds half-even to the currency's digits for display only; the value itself is untouched.
    QString format(const Decimal &amount) const;
    std::optional<Decimal> parse(const QString &text) const;

private:
    QString withoutSymbol(QString text) const;

    NumberTextFormatter m_numbers;
    int m_fractionDigits = 2;
    QString m_positivePattern; // "%1" stands for the magnitude
    QString m_negativePattern;
    QStringList m_symbols;
};
