/*
 * Paints a rounded box with a gradient inside and a title pill in its top left corner. The title's
 * size in the bold title font determines the pill, and the pill determines the top content margin,
 * so a title change has to renew the margins before repainting.
 */
#include "widgets/GrayBox.h"

#include "widgets/GrayView.h"
#include "widgets/RoundedRectPath.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

GrayBox::GrayBox(const QString &title, QWidget *parent) : QWidget(parent), m_title(title)
{
    updateMargins();
}

QFont GrayBox::titleFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(TitlePointSize);
    return font;
}

void GrayBox::setTitle(const QString &title)
{
    m_title = title;
    updateMargins();
    update();
}

QRectF GrayBox::titlePillRect() const
{
    const QFontMetricsF metrics(titleFont());
    // A title 80 wide and 16 high gives a pill of 92 by 22 ending at y = 26, and so a top margin
    // of 30.
    return QRectF(4, 4, metrics.horizontalAdvance(m_title) + 12, metrics.height() + 6);
}

void GrayBox::updateMargins()
{
    setContentsMargins(8, int(titlePillRect().bottom()) + 4, 8, 8);
}

void GrayBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor grey = QColor::fromRgbF(0.5, 0.5, 0.5);
    const QPainterPath box =
        RoundedRectPath::bezierPathWithRoundedRect(boxRect(), RoundedRectPath::StandardRadius);
    // The clip is undone before the border is drawn; it would cut off the outer half of the
    // 2-pixel pen.
    painter.save();
    painter.setClipPath(box);
    GrayView::fillGradient(painter, QRectF(rect()));
    painter.restore();
    painter.setPen(QPen(grey, 2));
    painter.drawPath(box);

    const QRectF pill = titlePillRect();
    const RoundedRectPath::Corners pillCorners =
        RoundedRectPath::TopLeftRound | RoundedRectPath::BottomRightRound;
    // Set only after the box is drawn, or the box path would be filled grey over the gradient.
    painter.setBrush(grey);
    painter.drawPath(
        RoundedRectPath::bezierPathWithRoundedRect(pill, RoundedRectPath::StandardRadius, pillCorners));
    painter.setFont(titleFont());
    painter.setPen(Qt::white);
    painter.drawText(QRectF(10, pill.y() + 3, pill.width() - 6, pill.height() - 6),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_title);
}
