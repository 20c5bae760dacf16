/*
 * Sizes the legend box from its measured entry texts, places it in a corner plus the drag offset,
 * and paints it. Layout, drawing and dragging all go through recalculateRect, which rewrites both
 * the stored rectangle and the offset. Presses are tested against that stored rectangle, so a
 * layout must have run before a drag can start.
 */
#include "widgets/charts/GraphLegend.h"

#include "widgets/charts/GraphShadow.h"
#include "widgets/charts/GraphText.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr qreal Inset = 5;
constexpr qreal Padding = 10;
constexpr qreal EntryGap = 2;
constexpr qreal RedisplayMargin = 25;

// Keeps one side of the box inside: the far edge is the layout rectangle's, the near limit the
// target's origin, so a dragged legend may cover the label margins but not leave the plot.
void clampAxis(qreal &position, qreal extent, qreal farEdge, qreal &offset)
{
    // With a far edge of 100, an extent of 20 and a position of 95, the box goes back 15 to 80 and
    // the offset drops by 15. A position of -4 becomes 0 and the offset grows by 4.
    if (position + extent > farEdge) {
        const qreal moved = position - (farEdge - extent);
        position = farEdge - extent;
        offset -= moved;
    } else if (position < 0) {
        offset -= position;
        position = 0;
    }
}
} // namespace

QColor GraphLegend::colorAt(qsizetype index) const
{
    return index >= 0 && index < m_colors.size() ? m_colors.at(index) : QColor(Qt::black);
}

QSizeF GraphLegend::size() const
{
    if (!m_entries)
        return {};
    qreal widest = 0;
    // Each entry adds its own gap, so one is taken off here: two texts 14 high give 8 + 16 + 16 =
    // 40, which is 5 + 14 + 2 + 14 + 5. An empty list leaves 8.
    qreal height = Padding - EntryGap;
    for (const QString &entry : *m_entries) {
        const QSizeF text = GraphText::regular(entry).size();
        widest = std::max(widest, text.width());
        height += std::floor(text.height()) + EntryGap;
    }
    return QSizeF(std::floor(Padding + widest), height);
}

QRectF GraphLegend::recalculateRect(const QRectF &bounds, unsigned corner)
{
    if (!m_entries) {
        // A null rectangle contains no point, so without a legend no press can start a drag.
        m_rect = QRectF();
        return m_rect;
    }
    const QSizeF box = size();
    const qreal left = bounds.x() + Inset;
    const qreal right = bounds.x() + bounds.width() - box.width() - Inset;
    const qreal bottom = bounds.y() + Inset;
    const qreal top = bounds.y() + bounds.height() - box.height() - Inset;
    QPointF origin;
    switch (corner) {
    case BottomLeft:
        origin = {left, bottom};
        break;
    case BottomRight:
        origin = {right, bottom};
        break;
    case TopLeft:
        origin = {left, top};
        break;
    // TopRight lands here, as does any value that isn't a single known corner.
    default:
        origin = {right, top};
        break;
    }
    qreal x = origin.x() + m_offset.x();
    qreal y = origin.y() + m_offset.y();
    qreal offsetX = m_offset.x(), offsetY = m_offset.y();
    clampAxis(x, box.width(), bounds.x() + bounds.width(), offsetX);
    clampAxis(y, box.height(), bounds.y() + bounds.height(), offsetY);
    m_offset = QPointF(offsetX, offsetY);
    m_rect = QRectF(x, y, box.width(), box.height());
    return m_rect;
}

void GraphLegend::draw(QPainter &painter, const QRectF &bounds, unsigned corner)
{
    if (!m_entries)
        return;
    const QRectF box = recalculateRect(bounds, corner);
    QPainterPath boxPath;
    boxPath.addRect(box);
    painter.save();
    const GraphShadow shadow{QPointF(3, -3), 2, QColor::fromRgbF(0, 0, 0, 0.5f)};
    shadow.fillPath(painter, boxPath, QColor::fromRgbF(1, 1, 1, 0.8f));
    painter.restore();

    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    painter.drawRect(box.adjusted(3, 3, -3, -3));
    painter.restore();

    const qreal x = std::floor(box.x() + Inset);
    // With y upward the first entry hangs from the top edge and each later one sits below it.
    qreal top = std::floor(box.y() + box.height() - Inset);
    for (qsizetype i = 0; i < m_entries->size(); ++i) {
        GraphText text = GraphText::regular(m_entries->at(i));
        text.setColor(colorAt(i));
        const qreal y = std::floor(top - text.size().height());
        text.drawAt(painter, QPointF(x, y));
        top = y - EntryGap;
    }
}

void GraphLegend::mouseDown(const QPointF &position)
{
    if (m_rect.contains(position)) {
        m_lastPoint = position;
        m_dragging = true;
    } else {
        m_dragging = false;
    }
}

std::optional<QRectF> GraphLegend::mouseDragged(const QPointF &position, const QRectF &viewBounds)
{
    if (!m_dragging)
        return std::nullopt;
    // Laid out before the offset changes, so the answered area also covers the place the box
    // leaves.
    const QRectF before = recalculateRect(viewBounds, m_corner);
    m_offset += position - m_lastPoint;
    const QRectF after = recalculateRect(viewBounds, m_corner);
    // Each move adds only the step since the previous event; keeping the press point would count
    // earlier steps again.
    m_lastPoint = position;
    return before.united(after).adjusted(-RedisplayMargin, -RedisplayMargin, RedisplayMargin,
                                         RedisplayMargin);
}
