/*
 * Turns each entry of the day map into stacked rectangles and paints them. piecesInBounds does all
 * the geometry, with y upward, and the drawing callback only adds gradient and outline. Both
 * stacks of an entry start at the origin line, credits growing up and debits down.
 */
#include "widgets/charts/BarGraph.h"

#include "foundation/colors/ColorAdditions.h"
#include "platform/CalendarDay.h"

#include <QLinearGradient>
#include <QPainter>

bool BarGraph::spansMonths(const QDate &first, const QDate &last)
{
    // Exactly 366 days already counts as months: 1 January 2011 to 1 January 2012 is 365 and stays
    // daily, one day more does not.
    return first.isValid() && last.isValid() && first.daysTo(last) >= MonthlySpanDays;
}

bool BarGraph::barsByMonth() const
{
    if (m_barsByMonth)
        return *m_barsByMonth;
    return xMax().isValid() && spansMonths(xMin(), xMax().addDays(-1));
}

QList<BarGraph::Piece> BarGraph::piecesInBounds(const QRectF &rect) const
{
    QList<Piece> pieces;
    if (m_bars.isEmpty())
        return pieces;
    const float days = float(xMin().daysTo(xMax()));
    const float dayWidth = days == 0 ? float(rect.width()) : float(rect.width()) / days;
    // Points per unit of money: a range of -100 to 300 over 200 points gives 0.5, with the origin
    // line at a quarter of the height.
    const float scale = float(rect.height()) / float(yMax() - yMin());
    // An origin location of 0 or more was set explicitly and wins over the place of the value 0.
    const double f0 =
        originLineLocation() >= 0 ? originLineLocation() : locationForLineAtPoint(0, yMin(), yMax());
    const double base = rect.y() + f0 * rect.height();
    const bool oneSeries = legend() && legend()->size() == 1;
    const bool byMonth = barsByMonth();

    for (auto it = m_bars.cbegin(); it != m_bars.cend(); ++it) {
        const double x = rect.x() + locationForLineAtDate(it.key(), xMin(), xMax()) * rect.width();
        // A monthly bar is as many day widths wide as its month has days, 30 for June.
        const float width = dayWidth * float(byMonth ? CalendarDay::lastDayOfMonth(it.key()) : 1);
        auto stack = [&](const QList<BarDay::Segment> &segments, bool credit) {
            double height = 0;
            for (const BarDay::Segment &segment : segments) {
                const QColor color =
                    oneSeries ? (credit ? ColorAdditions::greenColor() : ColorAdditions::redColor())
                              : segment.color;
                const float h = float(segment.amount.toDouble()) * scale;
                if (h == 0)
                    continue;
                // A rectangle is placed by its lower edge, so a debit also subtracts its own
                // height: from a base of 50, debits 10 and 20 high start at 40 and 20.
                const double y = credit ? base + height : base - height - h;
                pieces.append({QRectF(x, y, width, h), color, credit});
                height += h;
            }
        };
        stack(it->credits, true);
        stack(it->debits, false);
    }
    return pieces;
}

void BarGraph::graphSpecificCallbackInBounds(QPainter &painter, const QRectF &rect, GraphTarget *)
{
    for (const Piece &piece : piecesInBounds(rect)) {
        painter.save();
        // Dark at the origin line, the pure colour at the bar's far end.
        const QRectF &r = piece.rect;
        // With y upward r.top() is the lower edge on screen, which for a credit is the end nearest
        // the origin line.
        QLinearGradient gradient = piece.credit ? QLinearGradient(r.left(), r.top(), r.left(), r.bottom())
                                                : QLinearGradient(r.left(), r.bottom(), r.left(), r.top());
        gradient.setColorAt(0, ColorAdditions::darkenBy(piece.color, 127, 1));
        gradient.setColorAt(1, piece.color);
        painter.fillRect(r, gradient);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        painter.restore();
    }
}
