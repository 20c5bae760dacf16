#include "widgets/ResizeView.h"

#include <QPainter>

ResizeView::ResizeView(QWidget *parent) : GradientBarView(parent) {}

QList<QRect> ResizeView::gripLines() const
{
    // Each line is 1 point wide and runs from 6 to 16 points above the bar's bottom edge, its
    // left edge 7, 10 and 13 points in from the right edge.
    QList<QRect> lines;
    for (int inset : {13, 10, 7})
        lines.append(QRect(width() - inset, height() - 16, 1, 10));
    return lines;
}

QRect ResizeView::grabStrip() const
{
    return QRect(width() - GrabStripWidth, 0, GrabStripWidth, height());
}

void ResizeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawBar(painter);
    for (const QRect &line : gripLines())
        painter.fillRect(line, Qt::black);
}
