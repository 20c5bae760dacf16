#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QPointF>

class QPainter;
class QPainterPath;

// A soft drop shadow under a stroke or a fill, in chart coordinates (y upward, so a negative
// y offset falls below). The blur is approximated by a wider, fainter pass under a sharp one:
// a true blur of every series would cost more than the whole chart.
struct GraphShadow
{
    QPointF offset;
    qreal blurRadius = 0;
    QColor color;

    void strokePath(QPainter &painter, const QPainterPath &path, const QPen &pen) const;
    void fillPath(QPainter &painter, const QPainterPath &path, const QBrush &brush) const;

private:
    QColor withAlphaFactor(qreal factor) const;
};
