#pragma once

#include "widgets/charts/LineGraph.h"

#include <QPainterPath>

// Several series stacked on each other: each is added to the running sum of those before it, and
// the band between one sum and the next is filled with a vertical gradient of the series colour.
// Not interactive: it installs no hover areas.
class AreaGraph : public LineGraph
{
public:
    AreaGraph();

    static std::unique_ptr<AreaGraph> graph() { return std::make_unique<AreaGraph>(); }

    bool extractedAreaLines() const { return m_extractedAreaLines; }

    // The running sums. An empty series that has a legend entry is dropped with its entry and its
    // colour; a missing value counts as 0.
    QList<GraphLine> areaLinesFromLines(const QList<GraphLine> &lines);
    // Turns the series into running sums once and scales the values from 0 to the largest sum.
    void extractAreaLines();

    void drawInBounds(QPainter &painter, const QRectF &bounds, const QRectF &dirtyRect,
                      GraphTarget *target) override;
    void graphSpecificCallbackInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target) override;
    void drawGraphLinesInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target);

    // The closed shape of each band, bottom band first, with the colour it is painted in.
    struct Band
    {
        QPainterPath shape;
        QColor color;
    };
    QList<Band> bandsInBounds(const QRectF &rect) const;

private:
    float largestValue() const;

    bool m_extractedAreaLines = false;
};
