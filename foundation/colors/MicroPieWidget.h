#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// The small pie that shows what share of a total an item makes up, with its percentage text.
// Drawn off screen into an image, so any thread may ask for one.
class MicroPieWidget
{
public:
    // A null image when the share is 0. The value text and offset are the caller's to draw.
    static QImage pieChartOfSize(const QSize &size, double percentage, double startAngle,
                                 const QString &value, const QPointF &offset, const QColor &color,
                                 const QColor &background);
    static QString formatPercentage(double percentage, const QString &label);
};
