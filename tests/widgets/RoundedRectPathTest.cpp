/*
 * Checks paths built from a rectangle, a radius and a set of corner flags. Most expectations are
 * literal outlines: a path is flattened to text, so a wrong corner shows up as a readable
 * difference. The remaining tests compare paths element by element, probe single points for being
 * filled, and check the flag arithmetic that swaps top and bottom. Flag values appear as plain
 * numbers, so changing a bit's value breaks the tables here.
 */
#include "widgets/RoundedRectPath.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Path = RoundedRectPath;

// Rounds to hundredths so that floating-point noise from the curve arithmetic does not reach the
// compared text: 4.9999999 becomes 500 / 100.0 and prints as "5". Going through an integer also
// turns a tiny negative into 0 instead of "-0".
QString number(qreal value)
{
    return QString::number(qRound(value * 100) / 100.0, 'g', 6);
}

// The path's outline as text: moves (M), straight lines (L) and curves (C, end point only),
// closing adds nothing of its own when the path is already back at its start.
QString outline(const QPainterPath &path)
{
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const auto point = [](const QPainterPath::Element &element) {
            return number(element.x) + QLatin1Char(',') + number(element.y);
        };
        switch (e.type) {
        case QPainterPath::MoveToElement:
            parts << QStringLiteral("M ") + point(e);
            break;
        case QPainterPath::LineToElement:
            parts << QStringLiteral("L ") + point(e);
            break;
        case QPainterPath::CurveToElement:
            // Qt stores a cubic curve as three elements: this one and the next hold the control
            // points, the third holds the end point. The index then skips both data elements, so
            // the loop's own step lands on the next segment.
            parts << QStringLiteral("C ") + point(path.elementAt(i + 2));
            i += 2;
            break;
        default:
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

// One row of the outline table. The radius is the one asked for, before clamping, and the
// description is printed when the row fails.
struct OutlineCase
{
    const char *what;
    QRectF rect;
    qreal radius;
    Path::Corners flags;
    const char *expected;
};

} // namespace

// A 20 by 10 rectangle at the origin, y downwards: the top edge is y = 0. Radius 8 clamps to 5.
TEST(RoundedRectPath, OutlinesFollowTheCornerFlags)
{
    const QRectF wide(0, 0, 20, 10);
    // Each corner has a round bit and a flared bit: top-left 1 and 2, bottom-left 4 and 8,
    // top-right 16 and 32, bottom-right 64 and 128. Adding 256 leaves the left side open, and 512
    // leaves out the closing line. The last row's 105 is 64 + 32 + 8 + 1, so with radius 8 its
    // flares reach x = 9 - 8 = 1 at the bottom left and 49 + 8 = 57 at the top right.
    const OutlineCase cases[] = {
        {"square corners, closed back to the top middle", wide, 8, 0,
         "M 10,0 L 0,0 L 0,10 L 20,10 L 20,0 L 10,0"},
        {"all round, radius clamped to half the height", wide, 8, 85,
         "M 10,0 L 5,0 C 0,5 C 5,10 L 15,10 C 20,5 C 15,0 L 10,0"},
        {"square of side 10 becomes a circle of radius 5", QRectF(0, 0, 10, 10), 8, 85,
         "M 5,0 C 0,5 C 5,10 C 10,5 C 5,0"},
        {"round and flared at one corner: round wins", wide, 8, 3,
         "M 10,0 L 5,0 C 0,5 L 0,10 L 20,10 L 20,0 L 10,0"},
        {"top-left flared runs the top edge past the side", wide, 8, 2,
         "M 10,0 L -5,0 C 0,5 L 0,10 L 20,10 L 20,0 L 10,0"},
        {"bottom-left flared", wide, 8, 8, "M 10,0 L 0,0 L 0,5 C -5,10 L 20,10 L 20,0 L 10,0"},
        {"bottom-right round", wide, 8, 64, "M 10,0 L 0,0 L 0,10 L 15,10 C 20,5 L 20,0 L 10,0"},
        {"bottom-right flared", wide, 8, 128, "M 10,0 L 0,0 L 0,10 L 25,10 C 20,5 L 20,0 L 10,0"},
        {"top-right round", wide, 8, 16, "M 10,0 L 0,0 L 0,10 L 20,10 L 20,5 C 15,0 L 10,0"},
        {"top-right flared ends past the right side", wide, 8, 32,
         "M 10,0 L 0,0 L 0,10 L 20,10 L 20,5 C 25,0 L 10,0"},
        {"not closed: the right half of the top edge is missing", wide, 8, 512,
         "M 10,0 L 0,0 L 0,10 L 20,10 L 20,0"},
        {"open left side with round top-left ends the top edge at minX + r", wide, 8, 256 + 1,
         "M 0,10 L 20,10 L 20,0 L 5,0"},
        {"open left side with round bottom-left still starts at minX", wide, 8, 256 + 4,
         "M 0,10 L 20,10 L 20,0 L 0,0"},
        {"open left side, round and flared top-left ends at minX - r", wide, 8, 256 + 3,
         "M 0,10 L 20,10 L 20,0 L -5,0"},
        {"open left side starts flared bottom-left at minX - r", wide, 8, 256 + 8,
         "M -5,10 L 20,10 L 20,0 L 0,0"},
        {"radius 0 is a plain rectangle even with flares", wide, 0, 2 + 8 + 32 + 128,
         "M 10,0 L 0,0 L 0,10 L 20,10 L 20,0 L 10,0"},
        {"a tab between others: wave flags 105", QRectF(9, 4, 40, 20), 8, 105,
         "M 29,4 L 17,4 C 9,12 L 9,16 C 1,24 L 41,24 C 49,16 L 49,12 C 57,4 L 29,4"},
    };
    for (const OutlineCase &c : cases)
        EXPECT_EQ(outline(Path::bezierPathWithRoundedRect(c.rect, c.radius, c.flags)).toStdString(),
                  std::string(c.expected))
            << c.what;
}

TEST(RoundedRectPath, TwoArgumentFormIsAllRound)
{
    const QRectF rect(3, 4, 50, 30);
    const QPainterPath plain = Path::bezierPathWithRoundedRect(rect, 8);
    const QPainterPath flagged = Path::bezierPathWithRoundedRect(rect, 8, Path::AllRound);
    // The loop indexes both paths by the first one's count, so unequal counts must end the test
    // here.
    ASSERT_EQ(plain.elementCount(), flagged.elementCount());
    for (int i = 0; i < plain.elementCount(); ++i) {
        EXPECT_EQ(plain.elementAt(i).type, flagged.elementAt(i).type) << i;
        EXPECT_EQ(QPointF(plain.elementAt(i)), QPointF(flagged.elementAt(i))) << i;
    }
    // 85 is 1 + 4 + 16 + 64, the four round bits, which the outline table writes as a number.
    EXPECT_EQ(unsigned(Path::AllRound), 85u);
}

TEST(RoundedRectPath, RoundCornersStayInsideAndFlaresReachOutside)
{
    const QRectF rect(0, 0, 40, 20);
    const QPainterPath round = Path::bezierPathWithRoundedRect(rect, 8, Path::AllRound);
    // The corner's circle has its centre at (8, 8). This point is about 10.6 away from it, more
    // than the radius of 8, so it must be unfilled.
    EXPECT_FALSE(round.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(round.contains(QPointF(20, 10)));
    EXPECT_TRUE(rect.contains(round.boundingRect()));

    const QPainterPath flared = Path::bezierPathWithRoundedRect(rect, 8, Path::TopRightFlared);
    EXPECT_DOUBLE_EQ(flared.boundingRect().right(), 48);
    // The concave curve leaves the corner just outside the side unfilled, below the top edge.
    EXPECT_TRUE(flared.contains(QPointF(40.5, 0.2)));
    // Taking the flare as a quarter circle about (48, 8), this point is about 7.8 from the centre
    // and so in the hollow, while the one above is about 10.8 away and filled.
    EXPECT_FALSE(flared.contains(QPointF(40.5, 6)));
}

// Top and bottom bits trade places on the same side, while 256 and 512 stay put. For example 97 =
// 64 + 32 + 1 becomes 16 + 128 + 4 = 148. Checking both directions shows that mirroring twice
// gives back the flags.
TEST(RoundedRectPath, MirroringSwapsTopAndBottomBits)
{
    const struct
    {
        Path::Corners flags;
        Path::Corners mirrored;
    } cases[] = {{0, 0}, {85, 85}, {68, 17}, {64, 16}, {97, 148}, {2 | 256, 8 | 256}, {128 | 512, 32 | 512}};
    for (const auto &c : cases) {
        EXPECT_EQ(Path::mirroredVertically(c.flags), c.mirrored) << c.flags;
        EXPECT_EQ(Path::mirroredVertically(c.mirrored), c.flags) << c.flags;
    }
}
