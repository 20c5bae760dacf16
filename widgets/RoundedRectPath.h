#pragma once

#include <QPainterPath>
#include <QRectF>

// The one builder of every drawn shape that is a rectangle with some round or flared corners:
// colour-coded rows, report rows, tab views, group boxes and the receipt well. It only builds the
// path; callers fill, stroke or clip with it.
//
// Corner names are what the user sees on screen, on Qt's y-down axes: "top" is the rectangle's
// top() edge. A round corner is the usual convex quarter circle inside the rectangle; a flared
// corner runs its top or bottom edge on by r past the side and turns into the side with a concave
// quarter circle outside the rectangle, the way a tab joins its box. When both bits of a corner
// are set the round one wins. The path starts at the middle of the top edge and runs leftwards
// (anticlockwise on screen).
class RoundedRectPath
{
public:
    enum Corner : unsigned {
        TopLeftRound = 1,
        TopLeftFlared = 2,
        BottomLeftRound = 4,
        BottomLeftFlared = 8,
        TopRightRound = 16,
        TopRightFlared = 32,
        BottomRightRound = 64,
        BottomRightFlared = 128,
        // The left side and its two corners are not drawn and the path is left open.
        OpenLeftSide = 256,
        // No closing segment: the right half of the top edge is left out.
        NotClosed = 512,
        AllRound = TopLeftRound | BottomLeftRound | TopRightRound | BottomRightRound, // 85
    };
    using Corners = unsigned;

    // Rows, boxes and tabs all use this radius.
    static constexpr qreal StandardRadius = 8;

    // All four corners round.
    static QPainterPath bezierPathWithRoundedRect(const QRectF &rect, qreal radius);
    // The radius is clamped to half the shorter side.
    static QPainterPath bezierPathWithRoundedRect(const QRectF &rect, qreal radius, Corners flags);

    // The same shape seen in a mirror across the horizontal centre line: top and bottom bits
    // swapped. For callers that think of a shape upside down.
    static Corners mirroredVertically(Corners flags);
};
