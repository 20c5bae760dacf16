#pragma once

#include "widgets/charts/BarDay.h"
#include "widgets/charts/Graph.h"

#include <optional>

// Cash flow: for each day with money movements a bar of credits rising from the origin line and
// a bar of debits hanging below it, each stacked from one segment per series. With one legend
// entry the credits are green and the debits red; with several each segment has its series'
// colour. Over long ranges the feeder gives one entry per month and each bar is a month wide.
class BarGraph : public Graph
{
public:
    static std::unique_ptr<BarGraph> graph() { return std::make_unique<BarGraph>(); }

    // Money is charted by month when its days span this many days or more; the feeders fold their
    // days by the same rule, so the chart's bar width and its entries always agree.
    static constexpr int MonthlySpanDays = 366;
    static bool spansMonths(const QDate &first, const QDate &last);

    const BarDays &bars() const { return m_bars; }
    void setBars(BarDays bars) { m_bars = std::move(bars); }
    // Whether each bar is a month wide; unless the feeder says, decided from the range, whose end
    // is the day after the last day charted.
    bool barsByMonth() const;
    void setBarsByMonth(bool byMonth) { m_barsByMonth = byMonth; }

    // One drawn rectangle of a bar.
    struct Piece
    {
        QRectF rect;
        QColor color;
        bool credit;
    };
    QList<Piece> piecesInBounds(const QRectF &rect) const;

    void graphSpecificCallbackInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target) override;

private:
    BarDays m_bars;
    std::optional<bool> m_barsByMonth;
};
