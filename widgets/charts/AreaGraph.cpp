/*
 * Draws series as stacked, filled bands. The first draw replaces the lines with running sums and
 * sets the value range, then hands over to the base drawing, which calls back to fill the bands.
 * Lines, legend and colours therefore have to be in place before that first draw. When there is
 * nothing to fill, the line drawing of the base class takes over.
 */
#include "widgets/charts/AreaGraph.h"

#include "foundation/colors/ColorAdditions.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

namespace {
float singleOf(const GraphPoint &point)
{
    return point.value ? float(point.value->toDouble()) : 0.0f;
}
} // namespace

AreaGraph::AreaGraph()
{
    setIsInteractive(false);
}

QList<GraphLine> AreaGraph::areaLinesFromLines(const QList<GraphLine> &lines)
{
    const qsizetype legendCount = legend() ? legend()->size() : 0;
    QList<qsizetype> dropped;
    QList<GraphLine> sums;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        GraphLine line = lines.at(i);
        // Only an index within the legend is dropped; an empty series past it has no entry to
        // remove and stays in the result.
        if (line.isEmpty() && i < legendCount) {
            dropped.append(i);
            continue;
        }
        if (!sums.isEmpty() && !line.isEmpty()) {
            const GraphLine &below = sums.last();
            // Points are matched by index, and adding the last sum is enough because it already
            // holds those before it: 10, 20 then 5, 5 then 1, 1 become 10, 20 then 15, 25 then 16,
            // 26.
            for (qsizetype j = 0; j < line.size(); ++j) {
                const Decimal under = j < below.size() && below.at(j).value ? *below.at(j).value : Decimal();
                line[j].value = line.at(j).value.value_or(Decimal()) + under;
            }
        }
        sums.append(std::move(line));
    }
    std::optional<QStringList> entries = legend();
    QList<QColor> colors = legendColors();
    // Removal runs from the highest index down, so the lower ones stay valid: with 1 and 3
    // dropped, 3 goes first.
    for (auto it = dropped.crbegin(); it != dropped.crend(); ++it) {
        if (entries && *it < entries->size())
            entries->removeAt(*it);
        if (*it < colors.size())
            colors.removeAt(*it);
    }
    setLegend(std::move(entries));
    setLegendColors(std::move(colors));
    return sums;
}

float AreaGraph::largestValue() const
{
    float largest = 0;
    for (const GraphLine &line : lines())
        for (const GraphPoint &point : line)
            largest = std::max(largest, singleOf(point));
    return largest;
}

void AreaGraph::extractAreaLines()
{
    // A second pass would add the sums up again, turning 10 and 15 into 10 and 25.
    if (m_extractedAreaLines)
        return;
    m_extractedAreaLines = true;
    setLines(areaLinesFromLines(lines()));
    // The labels follow the bands, which are scaled from 0 to the top of the stack.
    const float top = largestValue();
    // An all-zero stack gets the range 0 to 1; passing 0 twice would make the base widen it to -1
    // to 1.
    setVerticalMinimum(0, top > 0 ? top : 1);
}

void AreaGraph::drawInBounds(QPainter &painter, const QRectF &bounds, const QRectF &dirtyRect,
                             GraphTarget *target)
{
    // This has to come before the base drawing, which measures its margins from the value labels
    // set here.
    extractAreaLines();
    LineGraph::drawInBounds(painter, bounds, dirtyRect, target);
}

void AreaGraph::graphSpecificCallbackInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target)
{
    drawGraphLinesInBounds(painter, rect, target);
}

QList<AreaGraph::Band> AreaGraph::bandsInBounds(const QRectF &rect) const
{
    QList<Band> bands;
    qsizetype longest = 0;
    for (const GraphLine &line : lines())
        longest = std::max(longest, line.size());
    const float top = largestValue();
    // One point a series has no width to fill, and all zeros no height: both are drawn as lines.
    if (longest < 2 || top <= 0)
        return bands;
    // The longest series spans the full width: 5 points over 200 are 50 apart, and a shorter
    // series stops early.
    const float step = float(rect.width()) / float(longest - 1);
    QPainterPath previousReversed;
    QPointF previousLast;
    qsizetype colorIndex = 0;
    for (const GraphLine &line : lines()) {
        if (line.isEmpty())
            continue;
        QPainterPath edge;
        for (qsizetype k = 0; k < line.size(); ++k) {
            const QPointF at(double(k) * step + rect.x(),
                             double(singleOf(line.at(k))) * rect.height() / top + rect.y());
            if (k == 0)
                edge.moveTo(at);
            else
                edge.lineTo(at);
        }
        const QPointF first = edge.elementAt(0);
        const QPointF last = edge.currentPosition();
        QPainterPath shape = edge;
        // A band runs along its own edge, drops to the end of the edge below and follows that one
        // back to the start. The first band has no edge below and closes along rect.y(), the
        // bottom of the plot with y upward.
        if (!previousReversed.isEmpty()) {
            shape.lineTo(previousLast);
            shape.connectPath(previousReversed);
            shape.lineTo(first);
        } else {
            shape.lineTo(last.x(), rect.y());
            shape.lineTo(rect.x(), rect.y());
        }
        shape.closeSubpath();
        previousReversed = edge.toReversed();
        previousLast = last;
        bands.append({shape, legendColorAt(colorIndex++)});
    }
    return bands;
}

void AreaGraph::drawGraphLinesInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target)
{
    if (lines().isEmpty())
        return;
    const QList<Band> bands = bandsInBounds(rect);
    if (bands.isEmpty()) {
        LineGraph::drawGraphLinesInBounds(painter, rect, target);
        return;
    }
    for (const Band &band : bands) {
        // Clips intersect, so without a save and restore for each band the next one would be cut
        // to the shape of this one. The gradient spans the whole plot, which makes the shade
        // depend on height in the plot and not in the band.
        painter.save();
        painter.setClipPath(band.shape, Qt::IntersectClip);
        // Dark at the bottom, the pure colour at the top.
        QLinearGradient gradient(rect.left(), rect.top(), rect.left(), rect.bottom());
        gradient.setColorAt(0, ColorAdditions::darkenBy(band.color, 127, 1));
        gradient.setColorAt(1, band.color);
        painter.fillRect(rect, gradient);
        painter.restore();
    }
    // The bands have covered the grid lines, so they are drawn again on top; the clip keeps this
    // second pass out of the margins.
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    drawHorizontalLabelsInBounds(painter, rect, target);
    drawVerticalLabelsInBounds(painter, rect, target);
    painter.restore();
}
