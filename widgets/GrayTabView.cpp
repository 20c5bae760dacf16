/*
 * Paints a strip of tabs over a gradient-filled box and keeps a stack of pages in step with the
 * selected tab. Labels and pages grow together in addTab, so one index serves both. Each paint
 * measures the labels, derives the tab positions and records the hit rectangles; a mouse press is
 * tested against those of the last paint. Changing a label, a flag or the selection requests a
 * repaint, so the hit rectangles follow later.
 */
#include "widgets/GrayTabView.h"

#include "widgets/GrayView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <cmath>

namespace {
const QColor grey = QColor::fromRgbF(0.5, 0.5, 0.5);
const QColor lightGrey = QColor::fromRgbF(2.0 / 3, 2.0 / 3, 2.0 / 3);
} // namespace

GrayTabView::GrayTabView(QWidget *parent) : QWidget(parent), m_pages(new QStackedWidget(this))
{
    layoutPages();
}

QFont GrayTabView::labelFont()
{
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(LabelPointSize);
    return font;
}

int GrayTabView::addTab(QWidget *page, const QString &label)
{
    // The label goes in first because selecting index 0 is checked against count(), which counts
    // labels. A null page becomes an empty widget, which keeps page and label indexes level.
    m_labels.append(label);
    m_pages->addWidget(page ? page : new QWidget);
    if (m_selected < 0)
        selectTabViewItemAtIndex(0);
    layoutPages();
    update();
    return count() - 1;
}

void GrayTabView::setLabel(int index, const QString &label)
{
    if (index < 0 || index >= count())
        return;
    m_labels[index] = label;
    update();
}

QWidget *GrayTabView::page(int index) const
{
    return m_pages->widget(index);
}

void GrayTabView::selectTabViewItemAtIndex(int index)
{
    // Choosing the selected tab again ends here, so the signal below reports real changes alone.
    if (index < 0 || index >= count() || index == m_selected)
        return;
    m_selected = index;
    m_pages->setCurrentIndex(index);
    update();
    emit selectedIndexChanged(index);
}

void GrayTabView::setBoxConstant(qint64 flags)
{
    m_boxConstant = flags;
    update();
}

void GrayTabView::setWaveStartConstant(qint64 flags)
{
    m_waveStartConstant = flags;
    update();
}

QRectF GrayTabView::boxRect() const
{
    return QRectF(9, 8, width() - 18, height() - 20);
}

RoundedRectPath::Corners GrayTabView::tabFlags(int index) const
{
    // Tested first, so a lone tab, which is also the last one, takes the start flags.
    if (index == 0)
        return RoundedRectPath::Corners(m_waveStartConstant);
    return index == count() - 1 ? LastTabFlags : MiddleTabFlags;
}

void GrayTabView::layoutPages()
{
    // Pages fill the box below the strip of tabs.
    const qreal strip = QFontMetricsF(labelFont()).height() + 6;
    const QRectF box = boxRect();
    m_pages->setGeometry(
        QRectF(box.x() + 2, box.y() + strip + 2, box.width() - 4, box.height() - strip - 4).toAlignedRect());
}

void GrayTabView::resizeEvent(QResizeEvent *)
{
    layoutPages();
}

void GrayTabView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    m_tabRects.clear();

    // The box's flags name its corners as if seen upside down, so they are mirrored here.
    const QRectF box = boxRect();
    const QPainterPath boxPath = RoundedRectPath::bezierPathWithRoundedRect(
        box, RoundedRectPath::StandardRadius,
        RoundedRectPath::mirroredVertically(RoundedRectPath::Corners(m_boxConstant)));
    painter.save();
    // The clip trims the full-widget fill to the rounded box. Restoring drops it before the
    // outline is drawn, whose outer half would otherwise be cut off.
    painter.setClipPath(boxPath);
    // Darker at the top, towards the tabs.
    QLinearGradient gradient(QPointF(0, height()), QPointF(0, 0));
    // Stop 0 lies at the bottom edge, so TopWhite lands there, the reverse of GrayView.
    gradient.setColorAt(0, QColor::fromRgbF(GrayView::TopWhite, GrayView::TopWhite, GrayView::TopWhite));
    gradient.setColorAt(
        1, QColor::fromRgbF(GrayView::BottomWhite, GrayView::BottomWhite, GrayView::BottomWhite));
    painter.fillRect(rect(), gradient);
    painter.restore();
    painter.setPen(QPen(grey, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(boxPath);

    QList<qreal> widths;
    for (const QString &label : std::as_const(m_labels))
        widths.append(metrics.horizontalAdvance(label));
    const QList<qreal> origins = tabOrigins(widths);
    painter.setFont(font);
    for (int i = 0; i < count(); ++i) {
        const qreal tw = widths[i];
        const qreal th = metrics.height();
        const qreal x = origins[i];
        // Stored 4 points above the drawn tab to match the shift in tabAt: a click at y 10 is
        // tested at y 6.
        m_tabRects.append(QRectF(x, 4, tw + 12, th + 6));
        const QRectF shown(x, 8, tw + 12, th + 6);
        const QPainterPath tab =
            RoundedRectPath::bezierPathWithRoundedRect(shown, RoundedRectPath::StandardRadius, tabFlags(i));
        painter.setPen(QPen(grey, 2));
        painter.setBrush(i == m_selected ? grey : lightGrey);
        painter.drawPath(tab);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(x + 6, 10, tw + 1, th), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         m_labels[i]);
    }
    drawExtras(painter);
}

QList<qreal> GrayTabView::tabOrigins(const QList<qreal> &labelWidths)
{
    // Widths 30.5 and 20 give origins 9 and 51: the first tab ends at offset 42.5, which is
    // floored to 42 before the 9 is added. The dropped fraction makes neighbours overlap slightly
    // instead of leaving a gap.
    QList<qreal> origins;
    qint64 offset = 0;
    for (qreal width : labelWidths) {
        origins.append(float(offset) + 9.0f);
        offset = qint64(std::floor(double(offset) + width + 12));
    }
    return origins;
}

int GrayTabView::tabAt(const QPointF &point) const
{
    const QPointF moved(point.x(), point.y() - 4);
    // Bounded by both counts, as tabs may have been added since the last paint. Where two tabs
    // overlap, the left one wins.
    for (int i = 0; i < m_tabRects.size() && i < count(); ++i)
        if (m_tabRects[i].contains(moved))
            return i;
    return -1;
}

void GrayTabView::mousePressEvent(QMouseEvent *event)
{
    const int hit = tabAt(event->position());
    if (hit >= 0) {
        selectTabViewItemAtIndex(hit);
        update();
    }
    event->accept();
}
