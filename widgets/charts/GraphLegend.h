#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <optional>

class QPainter;

// A chart's legend: a framed, translucent white box in one corner of the plot rectangle listing
// the series names in their colours, which the user may drag anywhere; the drag is kept as an
// offset from the corner. Coordinates have y upward.
class GraphLegend
{
public:
    enum Corner { TopLeft = 1, TopRight = 2, BottomRight = 4, BottomLeft = 8 };

    // None means no legend at all; an empty list still draws an empty box.
    const std::optional<QStringList> &entries() const { return m_entries; }
    void setEntries(std::optional<QStringList> entries) { m_entries = std::move(entries); }
    QList<QColor> &colors() { return m_colors; }
    const QList<QColor> &colors() const { return m_colors; }
    void setColors(QList<QColor> colors) { m_colors = std::move(colors); }
    // The entry's colour, black once the colours run out.
    QColor colorAt(qsizetype index) const;

    unsigned corner() const { return m_corner; }
    void setCorner(unsigned corner) { m_corner = corner; }
    QPointF offset() const { return m_offset; }
    void setOffset(QPointF offset) { m_offset = offset; }
    QRectF rect() const { return m_rect; }
    void setRect(QRectF rect) { m_rect = rect; }
    QPointF lastPoint() const { return m_lastPoint; }
    void setLastPoint(QPointF point) { m_lastPoint = point; }
    bool dragging() const { return m_dragging; }
    void setDragging(bool dragging) { m_dragging = dragging; }

    // The box's size from its entries' text; empty without a legend.
    QSizeF size() const;
    // Lays the box out in `bounds`, keeping it inside the far edges and the target's origin
    // (correcting the offset by what it was moved back), stores it and answers it.
    QRectF recalculateRect(const QRectF &bounds, unsigned corner);
    void draw(QPainter &painter, const QRectF &bounds, unsigned corner);

    // A press inside the box starts a drag.
    void mouseDown(const QPointF &position);
    // Moves the box during a drag, laid out in `viewBounds`; answers what to redisplay.
    std::optional<QRectF> mouseDragged(const QPointF &position, const QRectF &viewBounds);
    void mouseUp() { m_dragging = false; }

private:
    std::optional<QStringList> m_entries;
    QList<QColor> m_colors;
    unsigned m_corner = TopRight;
    QPointF m_offset;
    QRectF m_rect;
    QPointF m_lastPoint;
    bool m_dragging = false;
};
