/*
 * Fills a row with one-point stripes of ever deeper colour inside a rounded clip, paint asking
 * bandColor for each stripe.
 */
#include "widgets/RowGradient.h"

#include "widgets/RoundedRectPath.h"

#include <QPainter>

const int RowGradient::BandFactors[19] = {212, 210, 208, 207, 205, 203, 202, 199, 197, 196,
                                          194, 192, 190, 188, 185, 184, 182, 179, 179};

QColor RowGradient::bandColor(const QColor &color, int band)
{
    const QColor rgb = color.toRgb();
    // Nothing checks band, which must be 0 to 18; band 0 scales by 212 / 255, about 0.83.
    const qreal factor = BandFactors[band] / 255.0;
    return QColor::fromRgbF(float(rgb.redF() * factor), float(rgb.greenF() * factor),
                            float(rgb.blueF() * factor));
}

void RowGradient::paint(QPainter &painter, const QRect &rowRect, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(
        RoundedRectPath::bezierPathWithRoundedRect(QRectF(rowRect), RoundedRectPath::StandardRadius),
        Qt::IntersectClip);
    // A row 10 points high gets bands 0 to 9 and no more.
    for (int i = 0; i < BandCount && i < rowRect.height(); ++i)
        painter.fillRect(QRect(rowRect.x(), rowRect.y() + i, rowRect.width(), 1), bandColor(color, i));
    painter.restore();
}
