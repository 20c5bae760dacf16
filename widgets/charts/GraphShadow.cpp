/*
 * Paints a shape in two layers: a translucent copy moved by the offset, then the shape itself on
 * top in the caller's pen or brush.
 */
#include "widgets/charts/GraphShadow.h"

#include <QPainter>
#include <QPainterPath>

QColor GraphShadow::withAlphaFactor(qreal factor) const
{
    QColor faded = color;
    faded.setAlphaF(float(color.alphaF() * factor));
    return faded;
}

void GraphShadow::strokePath(QPainter &painter, const QPainterPath &path, const QPen &pen) const
{
    QPen soft = pen;
    soft.setColor(withAlphaFactor(0.6));
    // A pen 2.5 wide with a blur radius of 2 gives a shadow 3.5 wide.
    soft.setWidthF(pen.widthF() + blurRadius / 2);
    painter.save();
    // Blending a translucent stroke with antialiasing costs three times an opaque one; a shadow's
    // edges are soft anyway.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(offset);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(soft);
    painter.drawPath(path);
    painter.restore();
    // This pen and brush stay on the painter, so callers save and restore around the call.
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void GraphShadow::fillPath(QPainter &painter, const QPainterPath &path, const QBrush &brush) const
{
    const QPainterPath shadow = path.translated(offset);
    painter.fillPath(shadow, withAlphaFactor(0.8));
    // The stroke straddles the outline, so it reaches one blur radius beyond the edge.
    painter.strokePath(shadow, QPen(withAlphaFactor(0.3), 2 * blurRadius));
    painter.fillPath(path, brush);
}
