#pragma once

#include <QPointF>
#include <QVariantMap>

// A mouse event as a chart sees it: the position in the target's own coordinates (y grows upward,
// as the charts draw) and, for entering or leaving a hover area, that area's user data.
struct GraphMouseEvent
{
    QPointF position;
    QVariantMap userData;
};
