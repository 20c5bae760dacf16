/*
 * Draws a menu mark afresh at each call on a transparent 16 by 16 pixmap.
 */
#include "widgets/MenuMarks.h"

#include <QPainter>
#include <QPixmap>

QIcon MenuMarks::icon(Qt::CheckState state)
{
    // Unchecked gives a null icon, so nothing is drawn for it.
    if (state == Qt::Unchecked)
        return {};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (state == Qt::Checked) {
        // Y grows downwards, so the stroke dips to 11.5 before rising to 4.5.
        const QPointF tick[] = {{3.5, 8.5}, {6.5, 11.5}, {12.5, 4.5}};
        painter.drawPolyline(tick, 3);
    } else {
        painter.drawLine(QPointF(4, 8), QPointF(12, 8));
    }
    return QIcon(pixmap);
}
