/*
 * Draws the frame that the charts share: background, grid, axis labels, origin and today lines,
 * border and legend, with a hook where a subclass adds its data. Setting a date or value range
 * also builds that axis's label texts, and those texts decide the margins, so the ranges have to
 * be set before drawing. drawInBounds flips the painter once, and every step after it works with y
 * upward on the same plot rectangle. Positions on an axis are fractions of its range, 0 at the
 * start and 1 at the end. Mouse presses and drags go to the legend, which can be moved.
 */
#include "widgets/charts/Graph.h"

#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "platform/ShortDateFormatter.h"
#include "widgets/charts/GraphMouseEvent.h"
#include "widgets/charts/GraphTarget.h"
#include "widgets/charts/GraphText.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>
#include <QTimeZone>
#include <cmath>

namespace {
constexpr qint64 SecondsPerDay = 86400;
// The angle setters store 10, 18 or 6. Of these, 10 contains the centre bit (8 + 2), 18 the corner
// bit (16 + 2) and 6 the value bit (4 + 2); the offset functions do not read the 2.
constexpr unsigned AnchorValueBit = 4;
constexpr unsigned AnchorCentreBit = 8;
constexpr unsigned AnchorCornerBit = 16;

QColor chartBlueGrey()
{
    return QColor::fromRgbF(220 / 255.0f, 228 / 255.0f, 235 / 255.0f, 1);
}

QColor lightGrey()
{
    return QColor::fromRgbF(2 / 3.0f, 2 / 3.0f, 2 / 3.0f);
}

double radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

QDateTime midnight(const QDate &day)
{
    // In UTC every day has 86400 seconds, so adding seconds to a midnight cannot slip over a clock
    // change.
    return QDateTime(day, QTime(0, 0), QTimeZone::utc());
}

QString currencyText(double value)
{
    const float single = float(value);
    // A value that is not finite in single precision gets an empty label.
    if (!std::isfinite(single))
        return {};
    return CurrencyFormatter::shared().format(Decimal::fromFloat(single));
}

// The rotated measures of one label: M and m its longer and shorter side.
struct LabelMeasures
{
    double Mc, Ms, mc, ms, height;
};

LabelMeasures measuresOf(const GraphText &text, double degrees)
{
    const double w = text.size().width(), h = text.size().height();
    const double M = std::max(w, h), m = std::min(w, h);
    const double c = std::cos(radians(degrees)), s = std::sin(radians(degrees));
    // The products are the parts of the turned box along each axis: a text 40 by 10 at 90 degrees
    // has Mc 0, Ms 40, mc 0 and ms 10.
    return {M * c, M * s, m * c, m * s, h};
}

enum class TickPlace { First, Between, Last };

TickPlace placeOf(qsizetype index, qsizetype count)
{
    // Last is tested first, so a lone label counts as Last and not as First.
    if (index == count - 1)
        return TickPlace::Last;
    return index == 0 ? TickPlace::First : TickPlace::Between;
}

// How a value label sits against its tick, by the anchor's bits (bit 4 first, then 8 or 16).
QPointF valueLabelOffset(unsigned anchor, TickPlace place, const LabelMeasures &m)
{
    double dx = 0, dy = 0;
    if (anchor & AnchorValueBit) {
        dx = m.ms;
        dy = place == TickPlace::Last ? 0 : -m.mc;
    }
    // At angle 0 a label 12 high is shifted by 0 at the first tick, -6 between and -12 at the
    // last. The outer labels thus stay within the height of the plot while the others are centred
    // on their lines.
    if (anchor & AnchorCentreBit) {
        if (place != TickPlace::Last)
            dx = m.ms / 2;
        if (place == TickPlace::Between)
            dy = -m.height / 2;
    } else if (anchor & AnchorCornerBit) {
        dx = dy = 0;
    }
    if (place == TickPlace::Last)
        dy -= m.mc;
    return {dx, dy};
}

QPointF dateLabelOffset(unsigned anchor, TickPlace place, const LabelMeasures &m)
{
    double dx = 0, dy = 0;
    // An anchor of 6 has neither bit tested here, so such a label is moved only at the last tick,
    // to the left.
    if (anchor & AnchorCentreBit) {
        dy = m.mc / 2;
        if (place == TickPlace::Between)
            dx = -m.height / 2;
    } else if (anchor & AnchorCornerBit) {
        dy = m.mc;
        dx = place == TickPlace::Last ? 0 : -m.ms;
    }
    if (place == TickPlace::Last)
        dx -= m.ms;
    return {dx, dy};
}

GraphText axisLabel(const QString &text, double degrees, double regularAngle)
{
    // Values are regular at 0 degrees and dates at 90; with the default date angle of 20 the dates
    // come out bold.
    return degrees == regularAngle ? GraphText::regular(text) : GraphText::bold(text);
}
} // namespace

Graph::Graph()
{
    // The setters are used because each one also picks the anchor that goes with its angle.
    setHorizontalLabelAngle(0);
    setVerticalLabelAngle(20);
    setBackground(chartBlueGrey(), chartBlueGrey());
}

Graph::~Graph() = default;

void Graph::setHorizontalLabelAngle(double degrees)
{
    m_horizontalLabelAngle = degrees;
    m_horizontalLabelAnchor = degrees == 0 ? 10 : 18;
}

void Graph::setVerticalLabelAngle(double degrees)
{
    m_verticalLabelAngle = degrees;
    m_verticalLabelAnchor = degrees == 90 ? 10 : 6;
}

void Graph::setBackground(QColor start, QColor end)
{
    m_backgroundStart = std::move(start);
    m_backgroundEnd = std::move(end);
}

void Graph::setHorizontalMinimum(const QDate &start, const QDate &end)
{
    // A range of one day would have no width to divide by, so it grows by a day on both sides: 5
    // March becomes 4 to 6 March.
    if (start.daysTo(end) == 0) {
        m_xMin = start.addDays(-1);
        m_xMax = start.addDays(1);
    } else {
        m_xMin = start;
        m_xMax = end;
    }
    // The labels are built from the adjusted range, not from the arguments, and with the tick
    // count held at this moment.
    m_verticalLines = labelsArrayWithStartDate(m_xMin, m_xMax);
}

void Graph::setVerticalMinimum(double minimum, double maximum)
{
    // An empty or reversed range is replaced by one around the minimum: 5 to 5 becomes 4 to 6.
    // This keeps later divisions by the range away from zero.
    if (maximum - minimum <= 0) {
        m_yMin = minimum - 1;
        m_yMax = minimum + 1;
    } else {
        m_yMin = minimum;
        m_yMax = maximum;
    }
    m_horizontalLines = labelsArrayStartingAt(m_yMin, m_yMax);
}

QStringList Graph::labelsArrayStartingAt(double minimum, double maximum) const
{
    return labelsArrayStartingAt(minimum, maximum, m_tickMarks);
}

QStringList Graph::labelsArrayStartingAt(double minimum, double maximum, unsigned tickMarks)
{
    // At least two ticks, so the division below never meets zero.
    const unsigned ticks = std::max(2u, tickMarks);
    // Five ticks from 0 to 100 give a step of 25. The loop runs half a step past the maximum, so
    // rounding in the additions cannot lose the label for 100.
    const double step = (maximum - minimum) / (ticks - 1);
    QStringList labels;
    // A step that is zero, negative or not finite would keep the loop from ending properly, so
    // there are no labels then.
    if (!std::isfinite(step) || !std::isfinite(minimum) || step <= 0)
        return labels;
    // Repeated addition, so the last label is the maximum give or take rounding.
    for (double v = minimum; v < maximum + step / 2; v += step)
        labels.append(currencyText(v));
    return labels;
}

QStringList Graph::labelsArrayWithStartDate(const QDate &start, const QDate &end) const
{
    return labelsArrayWithStartDate(start, end, m_tickMarks);
}

QStringList Graph::labelsArrayWithStartDate(const QDate &start, const QDate &end, unsigned tickMarks)
{
    QStringList labels;
    if (!start.isValid() || !end.isValid())
        return labels;
    const qint64 ticks = std::max(2u, tickMarks);
    const qint64 days = start.daysTo(end);
    // A short range gets one label a day: 3 days with 5 ticks give 4 labels, as both ends count. A
    // reversed range brings the count to 0 or less and gives none.
    const qint64 count = days < ticks ? days + 1 : ticks;
    if (count <= 0)
        return labels;
    // The step is in seconds so that it can be part of a day: 10 days with 5 labels step by 2.5
    // days, and the labels show days 0, 2, 5, 7 and 10.
    const qint64 step = count > 1 ? days * SecondsPerDay / (count - 1) : 0;
    const ShortDateFormatter &formatter = ShortDateFormatter::shared();
    QDateTime at = midnight(start);
    for (qint64 i = 0; i < count; ++i) {
        labels.append(formatter.format(at.date()));
        at = at.addSecs(step);
    }
    return labels;
}

GraphText Graph::attributedStringForString(const QString &text)
{
    return GraphText::regular(text);
}

GraphText Graph::boldAttributedStringForString(const QString &text)
{
    return GraphText::bold(text);
}

double Graph::largeDiagonalLengthOf(const GraphText &text, double degrees, bool adjacent)
{
    const double side = std::max(text.size().width(), text.size().height());
    // With adjacent set this is the side's horizontal extent at the given angle, otherwise its
    // vertical one.
    return side * (adjacent ? std::cos(radians(degrees)) : std::sin(radians(degrees)));
}

double Graph::smallDiagonalLengthOf(const GraphText &text, double degrees, bool adjacent)
{
    const double side = std::min(text.size().width(), text.size().height());
    return side * (adjacent ? std::cos(radians(degrees)) : std::sin(radians(degrees)));
}

double Graph::maximumLabelLengthOf(const QStringList &labels, double degrees, bool adjacent)
{
    double largest = 0;
    for (const QString &label : labels) {
        const GraphText text = attributedStringForString(label);
        // The two sides of a turned box add up along an axis, one by cosine and the other by sine,
        // hence the negated flag. A text 40 by 10 at 90 degrees needs 10 across and 40 down.
        const double extent =
            largeDiagonalLengthOf(text, degrees, adjacent) + smallDiagonalLengthOf(text, degrees, !adjacent);
        largest = std::max(largest, extent);
    }
    return largest;
}

double Graph::locationForLineAtPoint(double point, double a, double b)
{
    // A point outside a to b gives a fraction below 0 or above 1. The two ends must differ, as the
    // division is not guarded.
    return (point - a) / (b - a);
}

double Graph::locationForLineAtDate(const QDate &date, const QDate &a, const QDate &b)
{
    const qint64 whole = a.daysTo(b);
    return whole == 0 ? 0 : double(a.daysTo(date)) / double(whole);
}

QDate Graph::dateAtPoint(double fraction, const QDate &a, const QDate &b)
{
    // The reverse of locationForLineAtDate. The time of day is cut off: 0.25 of 10 days is 2.5
    // days, which gives the date 2 days after a.
    const double seconds = fraction * double(a.daysTo(b) * SecondsPerDay);
    if (!std::isfinite(seconds))
        return a;
    return midnight(a).addSecs(qint64(seconds)).date();
}

double Graph::deltaAlongAxis(double length, qsizetype count)
{
    // Five labels have four gaps, so a length of 200 gives 50.
    return count > 1 ? length / double(count - 1) : length;
}

QRectF Graph::plotRectInBounds(const QRectF &bounds) const
{
    double w = bounds.width() - 2, h = bounds.height() - 2;
    if (w <= 0)
        w = 1;
    if (h <= 0)
        h = 1;
    // Margins follow the regular font although the date labels are drawn bold.
    const double firstDate = m_verticalLines.isEmpty() ? 0
                                                       : maximumLabelLengthOf({m_verticalLines.first()},
                                                                              m_verticalLabelAngle, true);
    // The left margin has to hold the widest value label and also the first date label, which
    // reaches left from its tick.
    const double left =
        std::max(firstDate, maximumLabelLengthOf(m_horizontalLines, m_horizontalLabelAngle, true));
    const double firstValue =
        m_horizontalLines.isEmpty()
            ? 0
            : maximumLabelLengthOf({m_horizontalLines.first()}, m_horizontalLabelAngle, false);
    // The bottom margin holds the tallest date label or the part of the first value label that
    // hangs below its tick.
    const double bottom =
        std::max(firstValue, maximumLabelLengthOf(m_verticalLines, m_verticalLabelAngle, false));
    // With y upward the rectangle's y is the bottom margin, so the plot starts above the date
    // labels.
    return QRectF(left + 2, bottom + 2, w - left - 2, h - bottom - 2);
}

void Graph::drawInBounds(QPainter &painter, const QRectF &bounds, const QRectF &dirtyRect,
                         GraphTarget *target)
{
    painter.save();
    // The one flip: every step below draws with y upward from the bottom-left corner.
    painter.translate(0, bounds.height());
    // After both steps y = 0 lands on the lower edge and y = height on the upper one; the
    // translation has to come first, since it is in unflipped units.
    painter.scale(1, -1);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setClipRect(dirtyRect, Qt::IntersectClip);

    const QRectF plot = plotRectInBounds(QRectF(QPointF(0, 0), bounds.size()));
    // Later steps paint over earlier ones: the data covers the grid, the border covers the ends of
    // the data, and the legend lies on top of all.
    drawBackgroundInBounds(painter, plot, target);
    drawHorizontalLabelsInBounds(painter, plot, target);
    drawVerticalLabelsInBounds(painter, plot, target);
    drawOriginLineInBounds(painter, plot, target);
    drawTodayLineInBounds(painter, plot, target);
    graphSpecificCallbackInBounds(painter, plot, target);
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
    painter.restore();
    drawLegendInBounds(painter, plot, target);
    painter.restore();
}

QImage Graph::graphOfSize(const QSize &size)
{
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF whole(0, 0, size.width(), size.height());
    // There is no widget behind an image, so a drawing override has to cope with a null target.
    drawInBounds(painter, whole, whole, nullptr);
    // The painter has to let go of the image before it is handed out.
    painter.end();
    return image;
}

void Graph::drawBackgroundInBounds(QPainter &painter, const QRectF &rect, GraphTarget *)
{
    // At 270 degrees the gradient starts at the top edge and runs down.
    QLinearGradient gradient(rect.left(), rect.bottom(), rect.left(), rect.top());
    gradient.setColorAt(0, m_backgroundStart);
    gradient.setColorAt(1, m_backgroundEnd);
    painter.fillRect(rect, gradient);
}

void Graph::drawHorizontalLabelsInBounds(QPainter &painter, const QRectF &rect, GraphTarget *)
{
    const qsizetype count = m_horizontalLines.size();
    if (count == 0)
        return;
    const double step = deltaAlongAxis(rect.height(), count);
    // An interval of 0 is raised to 1, as the remainder below would otherwise divide by zero.
    const unsigned every = std::max(1u, m_horizontalLabelsEvery);
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF tick(rect.x(), rect.y() + double(i) * step);
        painter.save();
        // The first and last ticks lie on the border that drawInBounds draws, so they get no grid
        // line.
        if (i != 0 && i != count - 1) {
            painter.setPen(QPen(lightGrey(), 1));
            painter.drawLine(tick, QPointF(rect.x() + rect.width(), tick.y()));
        }
        if (i % every == 0) {
            const GraphText text = axisLabel(m_horizontalLines.at(i), m_horizontalLabelAngle, 0);
            const LabelMeasures m = measuresOf(text, m_horizontalLabelAngle);
            const QPointF d = valueLabelOffset(m_horizontalLabelAnchor, placeOf(i, count), m);
            // The text is moved back by its turned length so that it ends at the tick, one point
            // clear of the plot.
            text.drawAt(painter, QPointF(tick.x() - m.Mc + d.x() - 1, tick.y() - m.Ms + d.y()),
                        m_horizontalLabelAngle);
        }
        painter.restore();
    }
}

void Graph::drawVerticalLabelsInBounds(QPainter &painter, const QRectF &rect, GraphTarget *)
{
    const qsizetype count = m_verticalLines.size();
    if (count == 0)
        return;
    const double step = deltaAlongAxis(rect.width(), count);
    const unsigned every = std::max(1u, m_verticalLabelsEvery);
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF tick(rect.x() + double(i) * step, rect.y());
        painter.save();
        painter.setPen(QPen(lightGrey(), 1));
        if (i != 0 && i != count - 1)
            painter.drawLine(tick, QPointF(tick.x(), rect.y() + rect.height()));
        if (i % every == 0) {
            const GraphText text = axisLabel(m_verticalLines.at(i), m_verticalLabelAngle, 90);
            const LabelMeasures m = measuresOf(text, m_verticalLabelAngle);
            const QPointF d = dateLabelOffset(m_verticalLabelAnchor, placeOf(i, count), m);
            // As with the value labels the text ends at its tick, but here it also drops by its
            // turned height to stay below the plot.
            text.drawAt(painter, QPointF(tick.x() - m.Mc + m.ms + d.x(), tick.y() - m.Ms - m.mc + d.y() - 1),
                        m_verticalLabelAngle);
        }
        painter.restore();
    }
}

std::optional<double> Graph::originLineFraction() const
{
    if (!m_shouldDrawOriginLine)
        return std::nullopt;
    // A negative location means none was set, and the line goes where the value 0 falls: a quarter
    // of the way up for -100 to 300.
    const double f =
        m_originLineLocation >= 0 ? m_originLineLocation : locationForLineAtPoint(0, m_yMin, m_yMax);
    // A line within 2 percent of an edge would run into the border and is left out. Written as a
    // negation, the test also turns away a fraction that is not a number.
    if (!(f > 0.02 && f < 0.98))
        return std::nullopt;
    return f;
}

std::optional<double> Graph::todayLineFraction() const
{
    if (!m_shouldDrawTodayLine)
        return std::nullopt;
    // A today outside the charted dates gives a fraction outside 0 to 1, which the test below
    // turns away.
    const double f = m_todayLineLocation >= 0 ? m_todayLineLocation
                                              : locationForLineAtDate(Clock::today(), m_xMin, m_xMax);
    if (!(f > 0.02 && f < 0.98))
        return std::nullopt;
    return f;
}

void Graph::drawOriginLineInBounds(QPainter &painter, const QRectF &rect, GraphTarget *)
{
    const std::optional<double> f = originLineFraction();
    if (!f)
        return;
    const GraphText text = GraphText::regular(
        m_originLabel.isNull() ? CurrencyFormatter::shared().format(Decimal()) : m_originLabel);
    const double y = rect.y() + *f * rect.height();
    const QSizeF size = text.size();
    painter.save();
    painter.setPen(QPen(Qt::black, 2));
    // The line stops one point short of its label, which stands at the right end centred on the
    // line's height.
    painter.drawLine(QPointF(rect.x(), y), QPointF(rect.x() + rect.width() - size.width() - 4, y));
    text.drawAt(painter, QPointF(rect.x() + rect.width() - size.width() - 3, y - size.height() / 2));
    painter.restore();
}

void Graph::drawTodayLineInBounds(QPainter &painter, const QRectF &rect, GraphTarget *)
{
    const std::optional<double> f = todayLineFraction();
    if (!f)
        return;
    const GraphText text = GraphText::regular(
        m_todayLabel.isNull() ? ShortDateFormatter::shared().format(Clock::today()) : m_todayLabel);
    const double x = rect.x() + *f * rect.width();
    const QSizeF size = text.size();
    painter.save();
    QPen dashed(Qt::black, 2);
    // Dash lengths are in pen widths: 10 drawn and 5 gap.
    dashed.setDashPattern({5, 2.5});
    // Qt's default square cap would lengthen each dash by a point at both ends, making 12 drawn
    // and 3 gap.
    dashed.setCapStyle(Qt::FlatCap);
    painter.setPen(dashed);
    // The label is turned by 90 degrees, so its width runs upward and the line starts above it.
    painter.drawLine(QPointF(x, rect.y() + size.width() + 4), QPointF(x, rect.y() + rect.height()));
    text.drawAt(painter, QPointF(x + size.height() / 2, rect.y() + 3), 90);
    painter.restore();
}

void Graph::drawLegendInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target)
{
    drawLegendInBounds(painter, rect, legendCorner(), target);
}

void Graph::drawLegendInBounds(QPainter &painter, const QRectF &rect, unsigned corner, GraphTarget *)
{
    m_legend.draw(painter, rect, corner);
}

QRectF Graph::recalculateLegendRectInBounds(const QRectF &rect, unsigned corner)
{
    return m_legend.recalculateRect(rect, corner);
}

// A subclass draws its data here, after the grid and before the border, in the flipped
// coordinates.
void Graph::graphSpecificCallbackInBounds(QPainter &, const QRectF &, GraphTarget *) {}

void Graph::mouseEntered(const GraphMouseEvent &, GraphTarget *) {}
void Graph::mouseMoved(const GraphMouseEvent &, GraphTarget *) {}
void Graph::mouseExited(const GraphMouseEvent &, GraphTarget *) {}

void Graph::mouseDown(const GraphMouseEvent &event, GraphTarget *)
{
    m_legend.mouseDown(event.position);
}

void Graph::mouseDragged(const GraphMouseEvent &event, GraphTarget *target)
{
    // Without a target there are no bounds to drag within and nothing to repaint.
    if (!target)
        return;
    // A repaint is asked for only when the legend reports a changed area, and only for that area.
    if (const std::optional<QRectF> changed = m_legend.mouseDragged(event.position, target->bounds()))
        target->redisplayRect(*changed);
}

void Graph::mouseUp(const GraphMouseEvent &, GraphTarget *)
{
    m_legend.mouseUp();
}
