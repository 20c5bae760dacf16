/*
 * Paints a grey strip with up to two single-line titles. The setters store a value and schedule a
 * repaint; paintEvent then calls drawBar, which fills the bar and draws both titles over it. The
 * titles share colour, size and padding but have separate alignments.
 */
#include "document/GradientBarView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

const int GradientBarView::GradientLevels[19] = {253, 253, 253, 253, 253, 254, 254, 254, 255, 244,
                                                 236, 238, 240, 241, 242, 243, 244, 245, 247};

GradientBarView::GradientBarView(QWidget *parent)
    : QWidget(parent), m_titleSize(float(QApplication::font().pointSizeF()))
{
}

void GradientBarView::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void GradientBarView::setTitle2(const QString &title)
{
    m_title2 = title;
    update();
}

void GradientBarView::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    update();
}

void GradientBarView::setTitleSize(float size)
{
    m_titleSize = size;
    update();
}

void GradientBarView::setTitleAlignment(int alignment)
{
    m_titleAlignment = alignment;
    update();
}

void GradientBarView::setTitle2Alignment(int alignment)
{
    m_title2Alignment = alignment;
    update();
}

void GradientBarView::setTitlePadding(int padding)
{
    m_titlePadding = padding;
    update();
}

void GradientBarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawBar(painter);
}

void GradientBarView::drawBar(QPainter &painter)
{
    const int w = width();
    const int h = height();
    // The bar is laid out with y upwards; flip once so the rectangles read as drawn.
    painter.save();
    // Maps y to h - y. In a bar 23 high the grey fill covers widget rows 1 to 21, and the 19
    // levels cover rows 2 to 20, inset by one pixel at each side. The number of levels is fixed,
    // so a taller bar shows more grey below them.
    painter.translate(0, h);
    painter.scale(1, -1);
    painter.fillRect(QRect(0, 1, w, h - 2), QColor::fromRgbF(0.5, 0.5, 0.5));
    for (int i = 0; i < 19; ++i) {
        const int level = GradientLevels[i];
        painter.fillRect(QRect(1, h - 3 - i, w - 2, 1), QColor(level, level, level));
    }
    // Undone before the titles, which are laid out with y downwards and would otherwise appear
    // upside down.
    painter.restore();
    drawTitle(painter, m_title, m_titleAlignment);
    drawTitle(painter, m_title2, m_title2Alignment);
}

QRectF GradientBarView::titleRect(QSizeF textSize, int alignment) const
{
    const qreal w = width();
    qreal x;
    // For a widget 200 wide, text 60 wide and padding 2, x is 2, 70 or 138. Padding does not move
    // a centred title.
    switch (alignment) {
    case Left:
        x = m_titlePadding;
        break;
    case Centred:
        x = w / 2 - textSize.width() / 2;
        break;
    case Right:
        x = w - textSize.width() - m_titlePadding;
        break;
    default:
        return {};
    }
    // Centred vertically, which is the same whichever way y runs.
    const qreal y = height() / 2.0 - textSize.height() / 2;
    return QRectF(QPointF(x, y), textSize);
}

void GradientBarView::drawTitle(QPainter &painter, const QString &text, int alignment)
{
    if (text.isEmpty())
        return;
    QFont font = QApplication::font();
    // An application font set in pixels reports a point size of -1, which the constructor stores;
    // the font is then used unchanged.
    if (m_titleSize > 0)
        font.setPointSizeF(m_titleSize);
    const QFontMetricsF metrics(font);
    const QRectF rect = titleRect(QSizeF(metrics.horizontalAdvance(text), metrics.height()), alignment);
    if (rect.isNull())
        return;
    painter.setFont(font);
    painter.setPen(m_titleColor);
    painter.drawText(rect, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter, text);
}
