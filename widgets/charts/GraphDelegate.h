#pragma once

#include <QVariantMap>

class GraphTarget;
struct GraphMouseEvent;

// Whoever wants to hear of clicks on a chart. Every operation is optional; the charts send only
// mouseUp, with the user data of the point last under the pointer (empty when there was none).
class GraphDelegate
{
public:
    virtual ~GraphDelegate() = default;

    virtual void mouseEntered(const GraphMouseEvent &, GraphTarget *, const QVariantMap &) {}
    virtual void mouseMoved(const GraphMouseEvent &, GraphTarget *, const QVariantMap &) {}
    virtual void mouseExited(const GraphMouseEvent &, GraphTarget *, const QVariantMap &) {}
    virtual void mouseDown(const GraphMouseEvent &, GraphTarget *, const QVariantMap &) {}
    virtual void mouseUp(const GraphMouseEvent &, GraphTarget *, const QVariantMap &) {}
    virtual void mouseDragged(const GraphMouseEvent &, GraphTarget *, const QVariantMap &) {}
};
