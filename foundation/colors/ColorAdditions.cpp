#include "foundation/colors/ColorAdditions.h"

#include <algorithm>
#include <cmath>

QColor ColorAdditions::darkenBy(const QColor &color, int amount, qreal alpha)
{
    const QColor rgb = color.toRgb();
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

QColor ColorAdditions::darkBrownColor()
{
    return QColor::fromRgbF(0.5f, 0.25f, 0.06f);
}
