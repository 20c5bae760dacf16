/*
 * Fills a rectangle with a vertical grey gradient, for this widget or for another painter.
 */
#include "widgets/GrayView.h"

#include <QLinearGradient>
#include <QPainter>

GrayView::GrayView(QWidget *parent) : QWidget(parent) {}

void GrayView::fillGradient(QPainter &painter, const QRectF &rect)
{
    // The gradient spans the given rectangle, so a small one still gets the full range of shades.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgbF(TopWhite, TopWhite, TopWhite));
    gradient.setColorAt(1, QColor::fromRgbF(BottomWhite, BottomWhite, BottomWhite));
    painter.fillRect(rect, gradient);
}

void GrayView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    fillGradient(painter, rect());
}
