#pragma once

#include <QLocale>
#include <QString>

// Text helpers shared by the locale-aware formatters. Locales may write digits outside the Basic
// Multilingual Plane (Chakma, Adlam: two UTF-16 units each) and wrap signs and numbers in
// invisible direction marks, so everything here works by code point, and reading drops the marks.
class LocaleText
{
public:
    // Left-to-right, right-to-left and Arabic letter marks, embeddings and isolates: they steer
    // how text is shown and carry no value.
    static bool isDirectionMark(char32_t c);
    static QString withoutDirectionMarks(const QString &text);

    // Every decimal digit of any script as its ASCII digit; other characters stay.
    static QString asciiDigits(const QString &text);
    // The locale's zero as one code point; U'0' when it writes ASCII digits.
    static char32_t zeroDigitOf(const QLocale &locale);
    // The ASCII digits of `asciiText` in the digits that start at `zero`.
    static QString localDigits(const QString &asciiText, char32_t zero);
    // The number of decimal digits (of any script) starting at `from`.
    static int digitRunLength(const QString &text, qsizetype from);
};
