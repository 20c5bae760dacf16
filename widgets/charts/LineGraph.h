#pragma once

#include "widgets/charts/Graph.h"
#include "widgets/charts/GraphPoint.h"
#include "widgets/charts/GraphShadow.h"

#include <QList>
#include <QVariantMap>

class QPainterPath;

// One line per series across the date range, each in its legend colour with a soft shadow. Drawn
// in a view, every point gets a small hover area: entering it rings the point and shows its amount
// and date; a click then hands that point's data to the chart's delegate.
class LineGraph : public Graph
{
public:
    static constexpr qreal MarkerSize = 10;
    static constexpr qreal LineWidth = 2.5;

    // User data keys of a hover area.
    static inline const QString LabelKey = QStringLiteral("label");
    static inline const QString LabelPointKey = QStringLiteral("labelPoint");
    static inline const QString LabelColorKey = QStringLiteral("labelColor");
    static inline const QString BoundsKey = QStringLiteral("bounds");
    static inline const QString DateKey = QStringLiteral("date");

    LineGraph();

    static std::unique_ptr<LineGraph> graph() { return std::make_unique<LineGraph>(); }

    // Stores the series and takes the value range from them: the top never below 0, the bottom
    // the smallest value; a chart without any value runs from 0 to 1.
    void setLines(QList<GraphLine> lines);
    const QList<GraphLine> &lines() const { return m_lines; }
    qsizetype maxPoints() const { return m_maxPoints; }

    QPointF labelPoint() const { return m_labelPoint; }
    void setLabelPoint(QPointF point) { m_labelPoint = point; }
    // Null: no hover text shown.
    const QString &label() const { return m_label; }
    void setLabel(QString label) { m_label = std::move(label); }
    QColor labelColor() const { return m_labelColor; }
    void setLabelColor(QColor color) { m_labelColor = std::move(color); }
    // Kept after the pointer leaves the point, so a later click still names it.
    const QVariantMap &lastUserData() const { return m_lastUserData; }
    void setLastUserData(QVariantMap data) { m_lastUserData = std::move(data); }

    // Where each series' points stand in the plot rectangle, gaps left out.
    struct PlacedPoint
    {
        QPointF position;
        qsizetype index;
    };
    QList<PlacedPoint> placedPoints(const GraphLine &line, const QRectF &rect) const;

    void drawGraphLinesInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target);
    void graphSpecificCallbackInBounds(QPainter &painter, const QRectF &rect, GraphTarget *target) override;
    static QRectF labelDotRectAtPoint(const QPointF &point);
    static QRectF textRectForLabel(const QString &label, const QPointF &point, const QRectF &bounds);
    // The hover text of a point: its amount and its own date.
    static QString labelText(const Decimal &amount, const QDate &date);

    void mouseEntered(const GraphMouseEvent &event, GraphTarget *target) override;
    void mouseExited(const GraphMouseEvent &event, GraphTarget *target) override;
    void mouseUp(const GraphMouseEvent &event, GraphTarget *target) override;

    // The calling thread's line shadow.
    static const GraphShadow &lineShadow();

protected:
    // The path of one series, one element a dot in the middle; empty without any value.
    QPainterPath pathOfLine(const GraphLine &line, const QRectF &rect) const;
    void strokeLine(QPainter &painter, const QPainterPath &path, const QColor &color) const;

private:
    void addHoverAreas(const GraphLine &line, const QColor &color, const QRectF &rect, GraphTarget *target);

    QList<GraphLine> m_lines;
    qsizetype m_maxPoints = 0;
    QPointF m_labelPoint;
    QString m_label;
    QColor m_labelColor;
    QVariantMap m_lastUserData;
};
