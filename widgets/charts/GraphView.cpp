/*
 * Hosts one chart at a time and translates between the widget's downward y and the chart's upward
 * y. Painting passes the chart its bounds and the dirty area, and the chart may call back
 * meanwhile to replace its hover areas. Mouse moves first go through the pointer tracking, which
 * compares the pointer with those areas and reports exits and entries, and then reach the chart as
 * a move or a drag.
 */
#include "widgets/charts/GraphView.h"

#include "widgets/charts/GraphMouseEvent.h"
#include "widgets/charts/GraphText.h"
#include "widgets/charts/GraphViewDelegate.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

GraphView::GraphView(QWidget *parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events just while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
}

GraphView::~GraphView() = default;

void GraphView::setDelegate(GraphViewDelegate *delegate)
{
    m_delegate = delegate;
    // The old chart's hover areas name its points, not the new chart's.
    m_trackingAreas.clear();
    update();
}

QRectF GraphView::bounds() const
{
    return QRectF(0, 0, width(), height());
}

void GraphView::redisplay()
{
    update();
}

void GraphView::redisplayRect(const QRectF &rect)
{
    // Rounds outward, so a fractional edge is repainted too.
    update(widgetRect(rect).toAlignedRect());
}

void GraphView::removeAllTrackingAreas()
{
    m_trackingAreas.clear();
}

void GraphView::addTrackingArea(const QRectF &rect, const QVariantMap &userData)
{
    // An area rebuilt under a resting pointer counts as already entered, so redrawing after an
    // entry does not enter it again.
    m_trackingAreas.append({rect, userData, m_pointer && rect.contains(*m_pointer)});
}

QPointF GraphView::chartPoint(const QPointF &widgetPoint) const
{
    return QPointF(widgetPoint.x(), height() - widgetPoint.y());
}

QRectF GraphView::widgetRect(const QRectF &chartRect) const
{
    const QRectF r = chartRect.normalized();
    // In a view 100 high, a chart rectangle at y 10 with height 20 gets its top at 70. The same
    // flip turns a widget rectangle into a chart one, which paintEvent relies on.
    return QRectF(r.x(), height() - r.y() - r.height(), r.width(), r.height());
}

void GraphView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_delegate) {
        m_delegate->drawInBounds(painter, bounds(), widgetRect(QRectF(event->rect())), this);
        return;
    }
    const GraphText text = GraphText::regular(EmptyText, 9);
    const QSizeF size = text.size();
    painter.translate(0, height());
    painter.scale(1, -1);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    text.drawAt(painter, QPointF(width() / 2.0 - size.width() / 2, height() / 2.0 - size.height() / 2));
}

void GraphView::trackPointer(const std::optional<QPointF> &position)
{
    // Stored even without a chart, since addTrackingArea looks at it for areas added later.
    m_pointer = position;
    if (!m_delegate)
        return;
    // Copies: the chart redraws on entry and exit, which may rebuild the areas under us.
    QList<GraphMouseEvent> exits, entries;
    for (TrackingArea &area : m_trackingAreas) {
        const bool inside = position && area.rect.contains(*position);
        if (inside == area.inside)
            continue;
        area.inside = inside;
        // Once the pointer has left the widget there is no position, and the exit carries (0, 0).
        GraphMouseEvent event{position.value_or(QPointF()), area.userData};
        (inside ? entries : exits).append(event);
    }
    // Exits go first: when the pointer jumps from one point to another, a later exit would wipe
    // the label the entry had just set.
    for (const GraphMouseEvent &event : exits)
        m_delegate->mouseExited(event, this);
    for (const GraphMouseEvent &event : entries)
        m_delegate->mouseEntered(event, this);
}

void GraphView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF position = chartPoint(event->position());
    trackPointer(position);
    if (!m_delegate)
        return;
    const GraphMouseEvent chartEvent{position, {}};
    if (event->buttons() & Qt::LeftButton)
        m_delegate->mouseDragged(chartEvent, this);
    else
        m_delegate->mouseMoved(chartEvent, this);
}

void GraphView::mousePressEvent(QMouseEvent *event)
{
    if (m_delegate && event->button() == Qt::LeftButton)
        m_delegate->mouseDown({chartPoint(event->position()), {}}, this);
}

void GraphView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_delegate && event->button() == Qt::LeftButton)
        m_delegate->mouseUp({chartPoint(event->position()), {}}, this);
}

void GraphView::leaveEvent(QEvent *event)
{
    // No position lies in no area, so whatever was entered is exited.
    trackPointer(std::nullopt);
    QWidget::leaveEvent(event);
}
