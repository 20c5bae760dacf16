/*
 * Checks the text helpers that move digits between scripts and strip direction marks. The samples
 * mix scripts inside and outside the basic plane, so code that walks single UTF-16 units would
 * fail.
 */
#include "platform/LocaleText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

TEST(LocaleText, DigitsOfEveryScriptReadAsAsciiByCodePoint)
{
    const struct
    {
        QString text;
        QString ascii;
        // Counts digits from the start, not UTF-16 units: the two Chakma digits fill four units
        // but give 2.
        int run;
    } cases[] = {
        {QString::fromUtf8("\u0661\u0662\u066B\u0665"), QString::fromUtf8("12\u066B5"), 2}, // Arabic-Indic
        {QString::fromUtf8("\U00011137\U00011138.\U00011136"), "12.0", 2}, // Chakma: two units each
        {QString::fromUtf8("\U0001E951\U0001E950"), "10", 2},              // Adlam
        {"12a", "12a", 2},
        {QString::fromUtf8("\u00B2"), QString::fromUtf8("\u00B2"), 0}, // a superscript is no digit
    };
    for (const auto &c : cases) {
        EXPECT_EQ(LocaleText::asciiDigits(c.text), c.ascii) << c.text.toStdString();
        EXPECT_EQ(LocaleText::digitRunLength(c.text, 0), c.run) << c.text.toStdString();
    }
}

TEST(LocaleText, LocalDigitsLeaveOtherCharactersAlone)
{
    const QLocale chakma(QLocale::Chakma, QLocale::Bangladesh);
    // A digit is offset from the script's zero: 5 added to U+11136 gives U+1113B. Separators pass
    // through.
    EXPECT_EQ(LocaleText::localDigits("1,0.5", LocaleText::zeroDigitOf(chakma)),
              QString::fromUtf8("\U00011137,\U00011136.\U0001113B"));
    EXPECT_EQ(LocaleText::localDigits("1,0.5", LocaleText::zeroDigitOf(QLocale(QStringLiteral("en_US")))),
              QStringLiteral("1,0.5"));
}

TEST(LocaleText, DirectionMarksAreDroppedAndNothingElse)
{
    const QString marked = QString::fromUtf8("\u200E-\u200F1\u061C2\u2066\u2069%\U00011137");
    // The closing Chakma digit checks that dropping marks leaves a surrogate pair whole.
    EXPECT_EQ(LocaleText::withoutDirectionMarks(marked), QString::fromUtf8("-12%\U00011137"));
}
