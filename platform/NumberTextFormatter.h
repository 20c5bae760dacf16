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

    // Reads a plain number typed the locale's way: optional sign, grouping, decimal point; digits
    // of the locale's script or ASCII; direction marks are ignored.
    // Group separators must sit between groups of three digits: "1.5" in a locale whose group
    // separator is "." is refused rather than read as 15.
    std::optional<Decimal> parseMagnitude(const QString &text) const;

    // The locale's signs without their direction marks, as reading compares them.
    QString negativeSign() const;
    QString positiveSign() const;
    // The length of the sign `text` starts with, the locale's or the plain one; 0 when none.
    static qsizetype signLength(const QString &text, const QString &localSign, const QString &plainSign);

    // Drops every kind of space the locales use (plain, no-break, narrow).
    static QString withoutSpaces(const QString &text);
    static bool isSpace(QChar c);

private:
    QString localDigits(const QString &asciiDigits) const;
    QString asciiDigits(const QString &localText) const;

    QLocale m_locale;
    // Looked up once: every figure on screen, and every amount a run writes into its rows, is
    // written through here, and the system locale answers each question under a lock.
    char32_t m_zeroDigit;
    QString m_groupSeparator;
    QString m_decimalPoint;
    bool m_grouping;
};
