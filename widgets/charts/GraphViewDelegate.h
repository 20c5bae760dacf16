#pragma once

#include <QRectF>

class GraphTarget;
class QPainter;
struct GraphMouseEvent;

// The chart's side of its host view: the view hands its drawing and its mouse events to the chart
// it shows. `target` is the view (null for an image); positions and rectangles have y upward.
class GraphViewDelegate
{
public:
    virtual ~GraphViewDelegate() = default;

    virtual void mouseEntered(const GraphMouseEvent &event, GraphTarget *target) = 0;
    virtual void mouseMoved(const GraphMouseEvent &event, GraphTarget *target) = 0;
    virtual void mouseExited(const GraphMouseEvent &event, GraphTarget *target) = 0;
    virtual void mouseDown(const GraphMouseEvent &event, GraphTarget *target) = 0;
    virtual void mouseUp(const GraphMouseEvent &event, GraphTarget *target) = 0;
    virtual void mouseDragged(const GraphMouseEvent &event, GraphTarget *target) = 0;

    // `painter` draws in the target's own pixels (y downward, origin top-left); `bounds` and
    // `dirtyRect` are given with y upward.
    virtual void drawInBounds(QPainter &painter, const QRectF &bounds, const QRectF &dirtyRect,
                              GraphTarget *target) = 0;
};
