#pragma once

#include <QRectF>
#include <QVariantMap>

// What a chart drawing into a view may ask of it. An off-screen image has no such target: the
// chart then installs no hover areas and asks for no redisplay. Rectangles are in the target's
// coordinates with y growing upward.
class GraphTarget
{
public:
    virtual ~GraphTarget() = default;

    virtual QRectF bounds() const = 0;
    virtual void redisplay() = 0;
    virtual void redisplayRect(const QRectF &rect) = 0;

    // Hover areas: entering or leaving one sends the chart that area's user data.
    virtual void removeAllTrackingAreas() = 0;
    virtual void addTrackingArea(const QRectF &rect, const QVariantMap &userData) = 0;
};
