/*
 * Exercises the colour helpers through static calls, with no state shared between tests. Palette
 * lookups are probed around the wrap point and on rows of both parities, a negative one included.
 * Colour arithmetic is compared within small tolerances, because QColor stores rounded integer
 * channels, not the floats it is given.
 */
#include "foundation/colors/ColorPalette.h"
#include "foundation/colors/ColorAdditions.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorPalette, IndexesWrapAroundEighteenDistinctColours)
{
    EXPECT_EQ(ColorPalette::colorNames().size(), 18);
    EXPECT_EQ(ColorPalette::colorNameAtIndex(0), "Sky");
    EXPECT_EQ(ColorPalette::colorNameAtIndex(17), "Plum");
    EXPECT_EQ(ColorPalette::colorNameAtIndex(18), "Sky");
    // Index 18 lands on 18 % 18 = 0 and index 35 on 35 % 18 = 17, so a running counter needs no
    // reduction first.
    EXPECT_EQ(ColorPalette::colorAtIndex(18), ColorPalette::colorAtIndex(0));
    EXPECT_EQ(ColorPalette::colorAtIndex(35), ColorPalette::colorAtIndex(17));

    // Keeping j below i visits each pair once, 153 in total, and avoids comparing a colour with
    // itself.
    for (unsigned i = 0; i < 18; ++i) {
        for (unsigned j = 0; j < i; ++j)
            EXPECT_FALSE(
                ColorAdditions::isSimilarTo(ColorPalette::colorAtIndex(i), ColorPalette::colorAtIndex(j)))
                << ColorPalette::colorNameAtIndex(i).toStdString() << " and "
                << ColorPalette::colorNameAtIndex(j).toStdString();
    }
}

TEST(ColorPalette, RowTintsAlternateByParity)
{
    struct Tint
    {
        QColor (*atIndex)(qint32);
        QColor odd;
        QColor even;
    };
    const Tint tints[] = {
        {&ColorPalette::validColorAtIndex, QColor::fromRgbF(0, 0.8f, 0), QColor::fromRgbF(0, 1, 0)},
        {&ColorPalette::invalidColorAtIndex, QColor::fromRgbF(0.8f, 0, 0), QColor::fromRgbF(1, 0, 0)},
        {&ColorPalette::warningColorAtIndex, QColor::fromRgbF(0.8f, 0.8f, 0), QColor::fromRgbF(1, 1, 0)},
        {&ColorPalette::archiveColorAtIndex, QColor::fromRgbF(0.6f, 0.4f, 0.2f),
         QColor::fromRgbF(0.5f, 0.25f, 0.06f)},
        {&ColorPalette::appliedColorAtIndex, QColor::fromRgbF(1, 0, 1), QColor::fromRgbF(0.8f, 0, 0.8f)},
    };
    for (const Tint &tint : tints) {
        // Row -1 must count as odd; in C++ -1 % 2 is -1, so a check for a remainder of 1 would
        // miss it.
        for (qint32 row : {1, 3, -1}) {
            EXPECT_EQ(tint.atIndex(row).rgb(), tint.odd.rgb()) << row;
        }
        for (qint32 row : {0, 2}) {
            EXPECT_EQ(tint.atIndex(row).rgb(), tint.even.rgb()) << row;
        }
    }
}

TEST(ColorAdditions, DarkenFloorsAtBlackAndSimilarityIgnoresAlpha)
{
    EXPECT_EQ(ColorAdditions::darkenBy(Qt::black, 51).rgba(), QColor(Qt::black).rgba());
    // An amount of 51 is 51/255 = 0.2 off each colour channel: 0.5 becomes 0.3, while 0.1 stops at
    // 0. Alpha is kept.
    const QColor darker = ColorAdditions::darkenBy(QColor::fromRgbF(1, 0.5f, 0.1f, 0.5f), 51);
    EXPECT_NEAR(darker.redF(), 0.8, 0.01);
    EXPECT_NEAR(darker.greenF(), 0.3, 0.01);
    EXPECT_NEAR(darker.blueF(), 0.0, 0.01);
    EXPECT_NEAR(darker.alphaF(), 0.5, 0.01);
    EXPECT_NEAR(ColorAdditions::darkenBy(Qt::white, 64, 1.0).alphaF(), 1.0, 0.01);

    // Channel gaps of 0.05 pass despite alphas of 0.1 and 1; below, a gap of 0.15 in blue alone is
    // enough to fail.
    EXPECT_TRUE(ColorAdditions::isSimilarTo(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.1f),
                                            QColor::fromRgbF(0.55f, 0.45f, 0.5f)));
    EXPECT_FALSE(
        ColorAdditions::isSimilarTo(QColor::fromRgbF(0.5f, 0.5f, 0.5f), QColor::fromRgbF(0.5f, 0.5f, 0.65f)));
}

TEST(ColorAdditions, ContrastRatioRunsFromOneToTwentyOneWhicheverColourComesFirst)
{
    struct Case
    {
        QColor a, b;
        double ratio;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {Qt::gray, Qt::gray, 1.0},
        {QColor::fromRgbF(0, 0, 1), Qt::black, 2.44},
        {QColor::fromRgbF(0, 0, 1), Qt::white, 8.59},
        {QColor::fromRgbF(1, 0, 0), Qt::white, 4.00},
        {QColor(118, 118, 118), Qt::white, 4.54},
    };
    // Black and white give (1 + 0.05) / (0 + 0.05) = 21, with the lighter luminance on top in
    // either argument order.
    for (const Case &c : cases)
        EXPECT_NEAR(ColorAdditions::contrastRatio(c.a, c.b), c.ratio, 0.01)
            << c.a.name().toStdString() << " on " << c.b.name().toStdString();
}

} // namespace
