#include "widgets/RoundedRectPath.h"

#include <algorithm>

namespace {

bool has(RoundedRectPath::Corners flags, RoundedRectPath::Corner corner)
{
    return (flags & corner) != 0;
}

// A quarter circle of radius r about the centre, angles in Qt's on-screen degrees (anticlockwise,
// 0 at three o'clock). A zero radius still visits the arc's end, so every corner leaves the same
// run of elements whatever its size.
void quarterArc(QPainterPath &path, QPointF centre, qreal r, qreal startAngle, qreal sweep)
{
    if (r <= 0) {
        path.lineTo(centre);
        return;
    }
    path.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), startAngle, sweep);
}

} // namespace

QPainterPath RoundedRectPath::bezierPathWithRoundedRect(const QRectF &rect, qreal radius)
{
    return bezierPathWithRoundedRect(rect, radius, AllRound);
}

QPainterPath RoundedRectPath::bezierPathWithRoundedRect(const QRectF &rect, qreal radius, Corners flags)
{
    const qreal left = rect.left();
    const qreal right = rect.right();
    const qreal top = rect.top();
    const qreal bottom = rect.bottom();
    const qreal r = std::max<qreal>(0, std::min(radius, std::min(rect.width(), rect.height()) / 2));

    QPainterPath path;
    path.moveTo(rect.center().x(), top);

    if (has(flags, OpenLeftSide)) {
        path.moveTo(has(flags, BottomLeftFlared) ? left - r : left, bottom);
    } else {
        // Top-left, walking the top edge leftwards.
        if (has(flags, TopLeftRound)) {
            quarterArc(path, {left + r, top + r}, r, 90, 90);
        } else if (has(flags, TopLeftFlared)) {
            path.lineTo(left - r, top);
            quarterArc(path, {left - r, top + r}, r, 90, -90);
        } else {
            path.lineTo(left, top);
        }
        // Bottom-left, walking down the left side.
        if (has(flags, BottomLeftRound)) {
            quarterArc(path, {left + r, bottom - r}, r, 180, 90);
        } else if (has(flags, BottomLeftFlared)) {
            path.lineTo(left, bottom - r);
            quarterArc(path, {left - r, bottom - r}, r, 0, -90);
        } else {
            path.lineTo(left, bottom);
        }
    }

    // Bottom-right, walking the bottom edge rightwards.
    if (has(flags, BottomRightRound)) {
        quarterArc(path, {right - r, bottom - r}, r, 270, 90);
    } else if (has(flags, BottomRightFlared)) {
        path.lineTo(right + r, bottom);
        quarterArc(path, {right + r, bottom - r}, r, 270, -90);
    } else {
        path.lineTo(right, bottom);
    }
    // Top-right, walking up the right side.
    if (has(flags, TopRightRound)) {
        quarterArc(path, {right - r, top + r}, r, 0, 90);
    } else if (has(flags, TopRightFlared)) {
        path.lineTo(right, top + r);
        quarterArc(path, {right + r, top + r}, r, 180, -90);
    } else {
        path.lineTo(right, top);
    }

    if (has(flags, OpenLeftSide)) {
        const qreal end = has(flags, TopLeftFlared) ? left - r : has(flags, TopLeftRound) ? left + r : left;
        path.lineTo(end, top);
    }
    if (!has(flags, OpenLeftSide) && !has(flags, NotClosed))
        path.closeSubpath();
    return path;
}

RoundedRectPath::Corners RoundedRectPath::mirroredVertically(Corners flags)
{
    // Each top bit trades places with the bottom bit of the same side.
    struct Swap
    {
        Corner top;
        Corner bottom;
    };
    static constexpr Swap swaps[] = {{TopLeftRound, BottomLeftRound},
                                     {TopLeftFlared, BottomLeftFlared},
                                     {TopRightRound, BottomRightRound},
                                     {TopRightFlared, BottomRightFlared}};
    Corners result = flags & (OpenLeftSide | NotClosed);
    for (const Swap &swap : swaps) {
        if (flags & swap.top)
            result |= swap.bottom;
        if (flags & swap.bottom)
            result |= swap.top;
    }
    return result;
}
