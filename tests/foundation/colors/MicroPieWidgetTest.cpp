/*
 * Renders small pies and samples single pixels by angle and distance, so the checks depend on
 * which sector a point falls in and not on a stored picture. The text form of a share is tested
 * separately, without drawing.
 */
#include "foundation/colors/MicroPieWidget.h"

#include <QtMath>
#include <gtest/gtest.h>

namespace {

const QColor Share = QColor(0, 0, 255);
const QColor Background = QColor(255, 255, 255);

QImage pie(double percentage, double start = 90)
{
    return MicroPieWidget::pieChartOfSize(QSize(23, 23), percentage, start, QString(), QPointF(), Share,
                                          Background);
}

// The pixel at a distance from the centre along an angle counted counter-clockwise from three o'clock.
QColor pixelAt(const QImage &image, double degrees, double distance)
{
    // For a 19-pixel image the centre is 9.5, so 180 degrees at distance 8.5 reads column 1, row
    // 9. The sine is subtracted because image rows grow downwards.
    const double cx = image.width() / 2.0;
    const double cy = image.height() / 2.0;
    const double radians = qDegreesToRadians(degrees);
    return image.pixelColor(int(cx + distance * std::cos(radians)), int(cy - distance * std::sin(radians)));
}

bool isShare(const QColor &c)
{
    return c.alpha() == 255 && c.blue() > 150 && c.red() < 60 && c.green() < 60;
}

bool isBackground(const QColor &c)
{
    return c.alpha() == 255 && c.red() > 150 && c.red() == c.green() && c.green() == c.blue();
}

TEST(MicroPieWidget, QuarterShareRunsClockwiseFromTheTop)
{
    const QImage image = pie(0.25);
    // The 23-pixel request yields a 19-pixel image, so sampling must use the image's own size.
    ASSERT_EQ(image.size(), QSize(19, 19));
    EXPECT_TRUE(isShare(pixelAt(image, 45, 5)));
    EXPECT_TRUE(isBackground(pixelAt(image, 135, 5)));
    EXPECT_TRUE(isBackground(pixelAt(image, 225, 5)));
    EXPECT_TRUE(isBackground(pixelAt(image, 315, 5)));
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0); // outside the circle stays clear
}

TEST(MicroPieWidget, OverfullShareIsAFullPieWithARedRim)
{
    const QImage image = pie(1.3);
    // If 1.3 wrapped round to 0.3, the share would cover 108 degrees and three of these four
    // samples would show background.
    for (double angle : {45.0, 135.0, 225.0, 315.0})
        EXPECT_TRUE(isShare(pixelAt(image, angle, 5))) << angle;
    const QColor rim = pixelAt(image, 180, 8.5);
    EXPECT_GT(rim.red(), 100);
    EXPECT_LT(rim.green(), 80);
}

TEST(MicroPieWidget, NoShareNoImage)
{
    EXPECT_TRUE(pie(0).isNull());
}

TEST(MicroPieWidget, PercentageText)
{
    // Exactly 1 drops the decimals, 1.01 is still written out, and 1.02 is already capped as
    // ">100%".
    const std::pair<double, const char *> texts[] = {
        {1.0, "100% of total"},   {0.999, "99.90% of total"}, {1.01, "101.00% of total"},
        {1.02, ">100% of total"}, {0.455, "45.50% of total"}, {0, "0.00% of total"},
    };
    for (const auto &[percentage, text] : texts)
        EXPECT_EQ(MicroPieWidget::formatPercentage(percentage, "of total").toStdString(), text) << percentage;
}

} // namespace
