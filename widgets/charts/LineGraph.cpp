/*
 * Turns series of values into lines scaled to the plot, with hover areas that feed a label drawn
 * over them. setLines fixes the value range and the longest series' length, which placing the
 * points depends on, so it must come before drawing. An interactive drawing into a view packs a
 * point's label, colour and position into its hover area; on entry that data comes back and is
 * kept for the next drawing, which paints ring and label last. A mouse release hands the kept data
 * to the delegate.
 */
#include "widgets/charts/LineGraph.h"

#include "platform/CurrencyFormatter.h"
#include "platform/ShortDateFormatter.h"
#include "platform/ThreadCache.h"
#include "widgets/charts/GraphDelegate.h"
#include "widgets/charts/GraphMouseEvent.h"
#include "widgets/charts/GraphTarget.h"
#include "widgets/charts/GraphText.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr float NoMinimumYet = 2147483647.0f;

float singleOf(const Decimal &value)
{
    return float(value.toDouble());
}
} // namespace

LineGraph::LineGraph() = default;

void LineGraph::setLines(QList<GraphLine> lines)
{
    m_lines = std::move(lines);
    m_maxPoints = 0;
    // The top starts from 0: values of -50 and -20 give a range of -50 to 0, while 100 and 300
    // give 100 to 300.
    float maximum = 0, minimum = NoMinimumYet;
    bool anyValue = false;
    for (const GraphLine &line : m_lines) {
        // Gaps count towards the length, because a point's place across follows from its index.
        m_maxPoints = std::max(m_maxPoints, line.size());
        for (const GraphPoint &point : line) {
            if (!point.value)
                continue;
            anyValue = true;
            const float v = singleOf(*point.value);
            maximum = std::max(maximum, v);
            minimum = std::min(minimum, v);
        }
    }
    // Without any value the chart still needs a sensible scale, not one around 2^31.
    if (!anyValue)
        setVerticalMinimum(0, 1);
    else
        setVerticalMinimum(minimum, maximum);
}

QList<LineGraph::PlacedPoint> LineGraph::placedPoints(const GraphLine &line, const QRectF &rect) const
{
    QList<PlacedPoint> placed;
    // A plot 300 wide with 4 points in the longest series gives steps of 100. If that length is 1
    // the divisor is zero, but a one-point series takes the middle below and leaves the step
    // unused.
    const double step = rect.width() / double(m_maxPoints - 1);
    const double span = yMax() - yMin();
    for (qsizetype k = 0; k < line.size(); ++k) {
        const GraphPoint &point = line.at(k);
        if (!point.value)
            continue;
        // Linear from the bottom edge: with a range of 100 to 300 and a height of 200, the value
        // 150 stands 50 above it.
        const double y = rect.y() + rect.height() * (double(singleOf(*point.value)) - yMin()) / span;
        const double x = line.size() == 1 ? rect.x() + rect.width() / 2 : rect.x() + double(k) * step;
        // The index is kept because, after a gap, places in this list no longer match those in the
        // series.
        placed.append({QPointF(x, y), k});
    }
    return placed;
}

QPainterPath LineGraph::pathOfLine(const GraphLine &line, const QRectF &rect) const
{
    QPainterPath path;
    const QList<PlacedPoint> placed = placedPoints(line, rect);
    if (placed.isEmpty())
        return path;
    if (line.size() == 1) {
        path.addEllipse(placed.first().position, 1, 1);
        return path;
    }
    path.moveTo(placed.first().position);
    // A level stretch (a debt paid off stays at zero) is one segment however many months it
    // lasts: stroking costs by the segment.
    for (qsizetype i = 1; i < placed.size(); ++i) {
        // Drops a point whose two neighbours stand at its own height: 5, 0, 0, 0, 0 keeps the 5,
        // the first 0 and the last 0. The final point has no follower and is therefore kept.
        const bool level = i + 1 < placed.size() &&
                           placed.at(i - 1).position.y() == placed.at(i).position.y() &&
                           placed.at(i + 1).position.y() == placed.at(i).position.y();
        if (!level)
            path.lineTo(placed.at(i).position);
    }
    return path;
}

void LineGraph::strokeLine(QPainter &painter, const QPainterPath &path, const QColor &color) const
{
    painter.save();
    // Mitred joins and flat ends: the usual look of a stroked path, and much quicker to fill
    // than round ones over a few thousand segments.
    QPen pen(color, LineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    lineShadow().strokePath(painter, path, pen);
    painter.restore();
}

QString LineGraph::labelText(const Decimal &amount, const QDate &date)
{
    return QStringLiteral("%1 on %2")
        .arg(CurrencyFormatter::shared().format(amount), ShortDateFormatter::shared().format(date));
}

void LineGraph::addHoverAreas(const GraphLine &line, const QColor &color, const QRectF &rect,
                              GraphTarget *target)
{
    for (const PlacedPoint &placed : placedPoints(line, rect)) {
        const GraphPoint &point = line.at(placed.index);
        // A point carries the day it stands for; the day under it serves only when it has none,
        // found from its index so that the last point lands on the last day exactly.
        const double across = line.size() == 1 ? 0.5 : double(placed.index) / double(m_maxPoints - 1);
        const QDate date = point.date.isValid() ? point.date : dateAtPoint(across, xMin(), xMax());
        QVariantMap data;
        data.insert(LabelKey, labelText(*point.value, date));
        data.insert(LabelPointKey, placed.position);
        data.insert(LabelColorKey, color);
        data.insert(BoundsKey, rect);
        data.insert(DateKey, date);
        target->addTrackingArea(labelDotRectAtPoint(placed.position), data);
    }
}

void LineGraph::drawGraphLinesInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target)
{
    if (m_lines.isEmpty())
        return;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    const bool hover = isInteractive() && target;
    // Cleared once before the loop: the target holds the areas of all series together, and the old
    // ones carry positions from an earlier drawing.
    if (hover)
        target->removeAllTrackingAreas();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QColor color = legendColorAt(i);
        const GraphLine &line = m_lines.at(i);
        if (hover)
            addHoverAreas(line, color, rect, target);
        strokeLine(painter, pathOfLine(line, rect), color);
    }
    painter.restore();
}

void LineGraph::graphSpecificCallbackInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target)
{
    drawGraphLinesInBounds(painter, rect, target);
    // The test is for null, the state mouseExited leaves, and not for empty.
    if (m_label.isNull())
        return;
    painter.save();
    QPainterPath ring;
    // Odd-even filling leaves the inner circle, of radius 2.5, as a hole in the outer one of
    // radius 5.
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(m_labelPoint, MarkerSize / 2, MarkerSize / 2);
    ring.addEllipse(m_labelPoint, MarkerSize / 4, MarkerSize / 4);
    const QRectF box = textRectForLabel(m_label, m_labelPoint, rect);
    QPainterPath outlines = ring;
    outlines.addRect(box);
    painter.fillPath(ring, m_labelColor);
    lineShadow().strokePath(painter, outlines, QPen(Qt::black, 1));
    painter.restore();
    // Painted after the outline, so the part of its shadow that falls inside the box is veiled
    // behind the text.
    painter.fillRect(box, QColor::fromRgbF(1, 1, 1, 0.8f));
    // With y upward, the rectangle's topLeft has the smallest y and is the lower-left corner that
    // drawAt expects.
    GraphText::regular(m_label).drawAt(painter, box.topLeft());
}

QRectF LineGraph::labelDotRectAtPoint(const QPointF &point)
{
    return QRectF(point.x() - MarkerSize / 2, point.y() - MarkerSize / 2, MarkerSize, MarkerSize);
}

QRectF LineGraph::textRectForLabel(const QString &label, const QPointF &point, const QRectF &bounds)
{
    const QSizeF size = GraphText::regular(label).size();
    // A label starts 5 beyond the point; if it would cross the far edge, it is pulled back to end
    // 2 inside it. With the edge at 300 and a width of 60, a point at 100 gives 105 and one at 280
    // gives 238.
    auto place = [](double at, double extent, double farEdge) {
        const double origin = at + MarkerSize / 2;
        return origin + extent > farEdge ? farEdge - extent - 2 : origin;
    };
    return QRectF(place(point.x(), size.width(), bounds.x() + bounds.width()),
                  place(point.y(), size.height(), bounds.y() + bounds.height()), size.width(), size.height());
}

void LineGraph::mouseEntered(const GraphMouseEvent &event, GraphTarget *target)
{
    m_label = event.userData.value(LabelKey).toString();
    m_labelColor = event.userData.value(LabelColorKey).value<QColor>();
    m_labelPoint = event.userData.value(LabelPointKey).toPointF();
    if (target)
        target->redisplay();
    m_lastUserData = event.userData;
}

void LineGraph::mouseExited(const GraphMouseEvent &, GraphTarget *target)
{
    m_label = QString();
    if (target)
        target->redisplay();
}

void LineGraph::mouseUp(const GraphMouseEvent &event, GraphTarget *target)
{
    // A release over the legend ends its drag and is no click on the data.
    const bool overLegend = legendRect().contains(event.position);
    // The legend hears of the release wherever it happens, and even without a delegate, so a drag
    // that finishes outside its box is ended too.
    legendBox().mouseUp();
    if (overLegend || !delegate())
        return;
    delegate()->mouseUp(event, target, m_lastUserData);
}

const GraphShadow &LineGraph::lineShadow()
{
    return ThreadCache::object<GraphShadow>(QStringLiteral("LineGraph"), QStringLiteral("lineShadow"), [] {
        // Two to the right and, y being upward, two below; strokePath then fades the alpha from
        // 0.5 to 0.3.
        return GraphShadow{QPointF(2, -2), 2, QColor::fromRgbF(0, 0, 0, 0.5f)};
    });
}
