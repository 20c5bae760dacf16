/*
 * Derives and compares colours on floating-point RGB channels from 0 to 1. Inputs are converted
 * with toRgb first, so colours given in another model such as HSV work too.
 */
#include "foundation/colors/ColorAdditions.h"

#include <algorithm>
#include <cmath>

QColor ColorAdditions::darkenBy(const QColor &color, int amount, qreal alpha)
{
    const QColor rgb = color.toRgb();
    // An amount of 51 is a step of 0.2, so a full channel drops to 0.8 while an empty one stays at
    // 0.
    const float step = float(amount) / 255.0f;
    auto darker = [step](float channel) { return std::max(0.0f, channel - step); };
    return QColor::fromRgbF(darker(rgb.redF()), darker(rgb.greenF()), darker(rgb.blueF()), float(alpha));
}

QColor ColorAdditions::darkenBy(const QColor &color, int amount)
{
    return darkenBy(color, amount, color.alphaF());
}

bool ColorAdditions::isSimilarTo(const QColor &color, const QColor &other)
{
    const QColor a = color.toRgb();
    const QColor b = other.toRgb();
    return std::abs(a.redF() - b.redF()) < 0.1f && std::abs(a.greenF() - b.greenF()) < 0.1f &&
           std::abs(a.blueF() - b.blueF()) < 0.1f;
}

namespace {

double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

// Dividing the larger by the smaller makes the argument order irrelevant. The added 0.05 keeps
// black from dividing by zero: white on black is 1.05 / 0.05 = 21.
double ColorAdditions::contrastRatio(const QColor &color, const QColor &other)
{
    const double a = relativeLuminance(color) + 0.05;
    const double b = relativeLuminance(other) + 0.05;
    return a > b ? a / b : b / a;
}

QColor ColorAdditions::darkRedColor()
{
    return darkenBy(redColor(), 51);
}

QColor ColorAdditions::darkGreenColor()
{
    return darkenBy(greenColor(), 51);
}

QColor ColorAdditions::darkYellowColor()
{
    return darkenBy(yellowColor(), 51);
}

QColor ColorAdditions::darkMagentaColor()
{
    return darkenBy(magentaColor(), 51);
}

// A fixed shade, not brownColor() darkened: taking 51 off that would give 0.4, 0.2, 0.
QColor ColorAdditions::darkBrownColor()
{
    return QColor::fromRgbF(0.5f, 0.25f, 0.06f);
}
