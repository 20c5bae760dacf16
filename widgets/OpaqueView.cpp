#include "widgets/OpaqueView.h"

#include <QPaintEvent>
#include <QPainter>

OpaqueView::OpaqueView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

void OpaqueView::drawPanel(QPainter &painter, const QRect &dirty) const
{
    if (dirty != rect()) {
        painter.fillRect(dirty, panelColor());
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the edge, so its outer half falls outside and is clipped away.
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(panelColor());
    painter.drawRoundedRect(QRectF(rect()), CornerRadius, CornerRadius);
    painter.restore();
}

void OpaqueView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    drawPanel(painter, event->rect());
}
