#pragma once

#include "platform/Decimal.h"

#include <QLocale>
#include <QString>
#include <optional>

// Locale-aware digits for money and percentages, built from Decimal text so that no value ever
// passes through a binary float on its way to or from the screen.
class NumberTextFormatter
{
public:
    explicit NumberTextFormatter(QLocale locale = QLocale());

    const QLocale &locale() const { return m_locale; }

    // The magnitude of `value` with `places` digits after the point, grouped the locale's way.
    QString magnitudeText(const Decimal &value, int places) const;

    // Reads a plain number typed the locale's way: optional sign, grouping, decimal point.
    // Group separators must sit between groups of three digits: "1.5" in a locale whose group
    // separator is "." is refused rather than read as 15.
    std::optional<Decimal> parseMagnitude(const QString &text) const;

    // Drops every kind of space the locales use (plain, no-break, narrow).
    static QString withoutSpaces(const QString &text);
    static bool isSpace(QChar c);

private:
    QString localDigits(const QString &asciiDigits) const;
    QString asciiDigits(const QString &localText) const;

    QLocale m_locale;
};
