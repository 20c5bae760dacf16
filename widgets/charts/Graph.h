#pragma once

#include "widgets/charts/GraphLegend.h"
#include "widgets/charts/GraphViewDelegate.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <memory>
#include <optional>

class GraphDelegate;
class GraphText;

// The base of every chart: money values over a range of calendar days. It holds the two ranges
// and their tick labels, the legend, the today and origin lines, lays out the plot rectangle from
// the rotated label extents and draws the parts in a fixed order, into a view or an image. All
// geometry has y upward; the one flip to the painter's pixels happens in drawInBounds.
//
// A chart is used by one thread at a time: a worker may build and render it into an image, then
// hand it to the main thread, which alone draws it in a view from then on.
class Graph : public GraphViewDelegate
{
public:
    using LegendCorner = GraphLegend::Corner;

    Graph();
    ~Graph() override;
    Graph(const Graph &) = delete;
    Graph &operator=(const Graph &) = delete;

    static std::unique_ptr<Graph> graph() { return std::make_unique<Graph>(); }

    // Not owned; hears the clicks of a line chart.
    GraphDelegate *delegate() const { return m_delegate; }
    void setDelegate(GraphDelegate *delegate) { m_delegate = delegate; }

    const QStringList &verticalLines() const { return m_verticalLines; }
    void setVerticalLines(QStringList lines) { m_verticalLines = std::move(lines); }
    const QStringList &horizontalLines() const { return m_horizontalLines; }
    void setHorizontalLines(QStringList lines) { m_horizontalLines = std::move(lines); }

    double horizontalLabelAngle() const { return m_horizontalLabelAngle; }
    void setHorizontalLabelAngle(double degrees);
    double verticalLabelAngle() const { return m_verticalLabelAngle; }
    void setVerticalLabelAngle(double degrees);
    unsigned horizontalLabelAnchor() const { return m_horizontalLabelAnchor; }
    void setHorizontalLabelAnchor(unsigned anchor) { m_horizontalLabelAnchor = anchor; }
    unsigned verticalLabelAnchor() const { return m_verticalLabelAnchor; }
    void setVerticalLabelAnchor(unsigned anchor) { m_verticalLabelAnchor = anchor; }
    unsigned verticalLabelsEvery() const { return m_verticalLabelsEvery; }
    void setVerticalLabelsEvery(unsigned every) { m_verticalLabelsEvery = every; }
    unsigned horizontalLabelsEvery() const { return m_horizontalLabelsEvery; }
    void setHorizontalLabelsEvery(unsigned every) { m_horizontalLabelsEvery = every; }
    unsigned tickMarks() const { return m_tickMarks; }
    void setTickMarks(unsigned ticks) { m_tickMarks = ticks; }

    const std::optional<QStringList> &legend() const { return m_legend.entries(); }
    void setLegend(std::optional<QStringList> legend) { m_legend.setEntries(std::move(legend)); }
    const QList<QColor> &legendColors() const { return m_legend.colors(); }
    void setLegendColors(QList<QColor> colors) { m_legend.setColors(std::move(colors)); }
    unsigned legendCorner() const { return m_legend.corner(); }
    void setLegendCorner(unsigned corner) { m_legend.setCorner(corner); }
    QPointF legendOffset() const { return m_legend.offset(); }
    void setLegendOffset(QPointF offset) { m_legend.setOffset(offset); }
    QRectF legendRect() const { return m_legend.rect(); }
    void setLegendRect(QRectF rect) { m_legend.setRect(rect); }
    QPointF lastPoint() const { return m_legend.lastPoint(); }
    void setLastPoint(QPointF point) { m_legend.setLastPoint(point); }
    bool draggingLegend() const { return m_legend.dragging(); }
    void setDraggingLegend(bool dragging) { m_legend.setDragging(dragging); }

    // Null texts mean today's date and zero as currency.
    const QString &todayLabel() const { return m_todayLabel; }
    void setTodayLabel(QString label) { m_todayLabel = std::move(label); }
    const QString &originLabel() const { return m_originLabel; }
    void setOriginLabel(QString label) { m_originLabel = std::move(label); }
    // Fractions across and up the plot rectangle; negative means computed from today and from 0.
    double todayLineLocation() const { return m_todayLineLocation; }
    void setTodayLineLocation(double location) { m_todayLineLocation = location; }
    double originLineLocation() const { return m_originLineLocation; }
    void setOriginLineLocation(double location) { m_originLineLocation = location; }
    bool shouldDrawTodayLine() const { return m_shouldDrawTodayLine; }
    void setShouldDrawTodayLine(bool draw) { m_shouldDrawTodayLine = draw; }
    bool shouldDrawOriginLine() const { return m_shouldDrawOriginLine; }
    void setShouldDrawOriginLine(bool draw) { m_shouldDrawOriginLine = draw; }

    QDate xMin() const { return m_xMin; }
    QDate xMax() const { return m_xMax; }
    double yMin() const { return m_yMin; }
    double yMax() const { return m_yMax; }
    // The plot background runs between these two colours; both are the charts' blue-grey.
    QColor backgroundStart() const { return m_backgroundStart; }
    QColor backgroundEnd() const { return m_backgroundEnd; }
    void setBackground(QColor start, QColor end);
    bool isInteractive() const { return m_isInteractive; }
    void setIsInteractive(bool interactive) { m_isInteractive = interactive; }

    // The ranges: a range on one day is widened to the day before and after, a value range that
    // is not positive to one either side of the minimum. Each rebuilds its tick labels.
    void setHorizontalMinimum(const QDate &start, const QDate &end);
    void setVerticalMinimum(double minimum, double maximum);

    QStringList labelsArrayStartingAt(double minimum, double maximum) const;
    static QStringList labelsArrayStartingAt(double minimum, double maximum, unsigned tickMarks);
    QStringList labelsArrayWithStartDate(const QDate &start, const QDate &end) const;
    static QStringList labelsArrayWithStartDate(const QDate &start, const QDate &end, unsigned tickMarks);

    static GraphText attributedStringForString(const QString &text);
    static GraphText boldAttributedStringForString(const QString &text);
    static double largeDiagonalLengthOf(const GraphText &text, double degrees, bool adjacent);
    static double smallDiagonalLengthOf(const GraphText &text, double degrees, bool adjacent);
    // The largest extent of the labels turned by the angle: across (adjacent) or up; 0 for none.
    static double maximumLabelLengthOf(const QStringList &labels, double degrees, bool adjacent);

    static double locationForLineAtPoint(double point, double a, double b);
    static double locationForLineAtDate(const QDate &date, const QDate &a, const QDate &b);
    // The day a fraction of the way from a to b falls on, in whole seconds.
    static QDate dateAtPoint(double fraction, const QDate &a, const QDate &b);
    static double deltaAlongAxis(double length, qsizetype count);

    // Where the data goes inside bounds of that size (y upward).
    QRectF plotRectInBounds(const QRectF &bounds) const;

    void drawInBounds(QPainter &painter, const QRectF &bounds, const QRectF &dirtyRect,
                      GraphTarget *target) override;
    // The chart in a new transparent image; installs no hover areas, so safe on a worker.
    QImage graphOfSize(const QSize &size);

    // The drawing steps, each given the plot rectangle, in chart coordinates.
    void drawBackgroundInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target);
    void drawHorizontalLabelsInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target);
    void drawVerticalLabelsInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target);
    void drawOriginLineInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target);
    void drawTodayLineInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target);
    void drawLegendInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target);
    void drawLegendInBounds(QPainter &painter, const QRectF &rect, unsigned corner, GraphTarget *target);
    QRectF recalculateLegendRectInBounds(const QRectF &rect, unsigned corner);
    // Where a chart kind draws its data; the base draws none.
    virtual void graphSpecificCallbackInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target);

    // Where the today and origin lines stand as fractions; none when they are not drawn.
    std::optional<double> todayLineFraction() const;
    std::optional<double> originLineFraction() const;

    void mouseEntered(const GraphMouseEvent &event, GraphTarget *target) override;
    void mouseMoved(const GraphMouseEvent &event, GraphTarget *target) override;
    void mouseExited(const GraphMouseEvent &event, GraphTarget *target) override;
    void mouseDown(const GraphMouseEvent &event, GraphTarget *target) override;
    void mouseUp(const GraphMouseEvent &event, GraphTarget *target) override;
    void mouseDragged(const GraphMouseEvent &event, GraphTarget *target) override;

protected:
    // The line and area charts read their series colours from the legend's.
    QColor legendColorAt(qsizetype index) const { return m_legend.colorAt(index); }
    GraphLegend &legendBox() { return m_legend; }

private:
    GraphDelegate *m_delegate = nullptr;
    QStringList m_verticalLines;
    QStringList m_horizontalLines;
    double m_horizontalLabelAngle = 0;
    double m_verticalLabelAngle = 0;
    unsigned m_verticalLabelsEvery = 1;
    unsigned m_horizontalLabelsEvery = 1;
    GraphLegend m_legend;
    QString m_todayLabel;
    QString m_originLabel;
    double m_todayLineLocation = -1;
    double m_originLineLocation = -1;
    bool m_shouldDrawTodayLine = true;
    bool m_shouldDrawOriginLine = true;
    QDate m_xMin;
    QDate m_xMax;
    double m_yMin = 0;
    double m_yMax = 0;
    QColor m_backgroundStart;
    QColor m_backgroundEnd;
    unsigned m_horizontalLabelAnchor = 10;
    unsigned m_verticalLabelAnchor = 6;
    unsigned m_tickMarks = 10;
    bool m_isInteractive = true;
};
