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
    // The ASCII digits of `text` in the locale's own digits.
    static QString localDigits(const QString &asciiText, const QLocale &locale);
    // The number of decimal digits (of any script) starting at `from`.
    static int digitRunLength(const QString &text, qsizetype from);
};
