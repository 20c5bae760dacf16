#pragma once

#include "widgets/charts/GraphTarget.h"

#include <QList>
#include <QPointF>
#include <QWidget>
#include <optional>

class GraphViewDelegate;

// The view a pane shows a chart in. It draws nothing of its own but "Nothing to graph" when it
// has no chart; otherwise it hands its drawing and mouse events to the chart. Hover areas are
// rectangles the chart installs at each drawing; the view tracks the pointer over them and tells
// the chart when it enters or leaves one. The chart's coordinates have y upward.
class GraphView : public QWidget, public GraphTarget
{
    Q_OBJECT
public:
    static inline const QString EmptyText = QStringLiteral("Nothing to graph");

    explicit GraphView(QWidget *parent = nullptr);
    ~GraphView() override;

    // Not owned: the pane owns the chart and clears it here before deleting it.
    GraphViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(GraphViewDelegate *delegate);

    QRectF bounds() const override;
    void redisplay() override;
    void redisplayRect(const QRectF &rect) override;
    void removeAllTrackingAreas() override;
    void addTrackingArea(const QRectF &rect, const QVariantMap &userData) override;

    struct TrackingArea
    {
        QRectF rect;
        QVariantMap userData;
        bool inside = false;
    };
    const QList<TrackingArea> &trackingAreas() const { return m_trackingAreas; }

    // A point of the widget (y downward) in chart coordinates, and back.
    QPointF chartPoint(const QPointF &widgetPoint) const;
    QRectF widgetRect(const QRectF &chartRect) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Sends the chart the exits and entries that moving the pointer to `position` makes.
    void trackPointer(const std::optional<QPointF> &position);

    GraphViewDelegate *m_delegate = nullptr;
    QList<TrackingArea> m_trackingAreas;
    std::optional<QPointF> m_pointer;
};
