#pragma once

#include <QColor>

// Colour operations used by the palette, the row tints and the pie images.
class ColorAdditions
{
public:
    // Takes amount / 255 from each of red, green and blue, floored at 0, with the given alpha.
    static QColor darkenBy(const QColor &color, int amount, qreal alpha);
    static QColor darkenBy(const QColor &color, int amount);
    // Red, green and blue each within 0.1; alpha is not compared.
    static bool isSimilarTo(const QColor &color, const QColor &other);
    // How far apart two colours stand for the eye: the ratio of their relative luminances (sRGB,
    // each plus 0.05), from 1 (the same) to 21 (black on white). Text wants at least 4.5.
    static double contrastRatio(const QColor &color, const QColor &other);
    static constexpr double ReadableContrast = 4.5;

    static QColor darkRedColor();
    static QColor darkGreenColor();
    static QColor darkYellowColor();
    static QColor darkMagentaColor();
    static QColor darkBrownColor();

    static QColor greenColor() { return QColor::fromRgbF(0, 1, 0); }
    static QColor redColor() { return QColor::fromRgbF(1, 0, 0); }
    static QColor yellowColor() { return QColor::fromRgbF(1, 1, 0); }
    static QColor magentaColor() { return QColor::fromRgbF(1, 0, 1); }
    static QColor brownColor() { return QColor::fromRgbF(0.6f, 0.4f, 0.2f); }
};
