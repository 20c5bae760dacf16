/*
 * Paints a share as a clockwise slice and what is left of the circle as a second slice, each
 * through one helper that gives them the same shading and outline. The geometry works on a share
 * capped at 1, while the outline turns red from the uncapped value. The text is made separately
 * and shares no state with the drawing.
 */
#include "foundation/colors/MicroPieWidget.h"

#include "foundation/colors/ColorAdditions.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>

namespace {

void fillSlice(QPainter &painter, const QPainterPath &path, const QPointF &centre, qreal gradientRadius,
               const QColor &color, int darkening, const QPen &outline)
{
    // The gradient radius passed in is the image width, about twice the pie's radius, so the rim
    // shows roughly the halfway shade rather than the plain colour.
    QRadialGradient gradient(centre, gradientRadius);
    gradient.setColorAt(0, ColorAdditions::darkenBy(color, darkening, 1.0));
    gradient.setColorAt(1, color);
    painter.setBrush(gradient);
    painter.setPen(outline);
    painter.drawPath(path);
}

} // namespace

QImage MicroPieWidget::pieChartOfSize(const QSize &size, double percentage, double startAngle,
                                      const QString &, const QPointF &, const QColor &color,
                                      const QColor &background)
{
    if (percentage == 0 || size.width() <= 4 || size.height() <= 4)
        return QImage();
    const double share = std::min(percentage, 1.0);
    QImage image(size.width() - 4, size.height() - 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    const qreal radius = centre.x() - 1;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    const qreal gradientRadius = image.width();
    const double shareSweep = 360.0 * share;

    // Qt's angles already run counter-clockwise from three o'clock, as on a y-up canvas.
    QPen outline(percentage > 1 ? QColor(Qt::red) : QColor::fromRgbF(0.55f, 0.55f, 0.55f), 1.2);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath remainder(centre);
    // Positive sweeps run counter-clockwise and negative ones clockwise, so both parts start at
    // the same angle and meet again: a share of 0.25 gives 270 degrees here and -90 for the slice.
    remainder.arcTo(circle, startAngle, 360.0 - shareSweep);
    remainder.closeSubpath();
    fillSlice(painter, remainder, centre, gradientRadius, background, 64, outline);

    QPainterPath slice;
    // A practically full share becomes a plain ellipse, which has no outline running from the
    // centre to the rim.
    if (share >= 0.999) {
        slice.addEllipse(circle);
    } else {
        slice.moveTo(centre);
        slice.arcTo(circle, startAngle, -shareSweep);
        slice.closeSubpath();
    }
    fillSlice(painter, slice, centre, gradientRadius, color, 63, outline);
    return image;
}

// Exactly 1.01 reaches the last branch and reads "101.00%", while 0.25 reads "25.00%".
QString MicroPieWidget::formatPercentage(double percentage, const QString &label)
{
    QString text;
    if (percentage > 1.01)
        text = QStringLiteral(">100%");
    else if (percentage > 0.999 && percentage < 1.01)
        text = QStringLiteral("100%");
    else
        text = QString::asprintf("%.2f%%", percentage * 100);
    return QStringLiteral("%1 %2").arg(text, label);
}
