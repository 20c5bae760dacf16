/*
 * Paints a GradientBarView into an image and checks its pixels, and asks it directly for its
 * defaults and title positions. No window has to be shown, because render draws the widget
 * straight into the image.
 */
#include "document/GradientBarView.h"

#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {
QImage render(GradientBarView &bar)
{
    // The image starts transparent, so a pixel the bar did not paint keeps alpha 0.
    QImage image(bar.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Empty flags leave out the window background and child widgets that Qt would draw by default.
    bar.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}
} // namespace

TEST(GradientBarView, DefaultsMatchAFreshBar)
{
    GradientBarView bar;
    EXPECT_EQ(bar.titleAlignment(), GradientBarView::Left);
    EXPECT_EQ(bar.title2Alignment(), GradientBarView::Centred);
    EXPECT_EQ(bar.titlePadding(), 2);
    EXPECT_EQ(bar.titleColor(), QColor(Qt::black));
    EXPECT_GT(bar.titleSize(), 0);
}

// A 23-high bar: unpainted top line, one grey line, the 19 gradient rows, one grey line, unpainted.
TEST(GradientBarView, PaintsGradientRowsBetweenGreyLines)
{
    GradientBarView bar;
    bar.resize(40, 23);
    const QImage image = render(bar);
    const int x = 20;
    EXPECT_EQ(qAlpha(image.pixel(x, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(x, 22)), 0);
    EXPECT_NEAR(qGray(image.pixel(x, 1)), 128, 1);
    EXPECT_NEAR(qGray(image.pixel(x, 21)), 128, 1);
    // Row i lies at y = 2 + i, so the gradient covers 2 to 20, between the grey lines at 1 and 21.
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(qGray(image.pixel(x, 2 + i)), GradientBarView::GradientLevels[i]) << "row " << i;
    // The rows leave one grey point at either end.
    EXPECT_NEAR(qGray(image.pixel(0, 10)), 128, 1);
    EXPECT_NEAR(qGray(image.pixel(39, 10)), 128, 1);
}

TEST(GradientBarView, PlacesTitlesByAlignment)
{
    GradientBarView bar;
    bar.resize(200, 23);
    bar.setTitlePadding(5);
    const QSizeF text(40, 10);
    struct Case
    {
        int alignment;
        qreal x;
        bool drawn;
    };
    // With a bar of 200, a text of 40 and a padding of 5, left starts at 5, centre at (200 - 40) /
    // 2 = 80 and right at 200 - 40 - 5 = 155. The values 2 and -2 name no place, so the rectangle
    // is null.
    const Case cases[] = {{-1, 5, true}, {0, 80, true}, {1, 155, true}, {2, 0, false}, {-2, 0, false}};
    for (const Case &c : cases) {
        const QRectF rect = bar.titleRect(text, c.alignment);
        EXPECT_EQ(!rect.isNull(), c.drawn) << c.alignment;
        if (c.drawn) {
            EXPECT_DOUBLE_EQ(rect.x(), c.x) << c.alignment;
            EXPECT_DOUBLE_EQ(rect.y(), 23 / 2.0 - 5) << c.alignment;
        }
    }
}

TEST(GradientBarView, DrawsTheTitleInItsColourOnlyWhenShown)
{
    GradientBarView bar;
    bar.resize(200, 23);
    bar.setTitleColor(Qt::red);
    bar.setTitle(QStringLiteral("MMMM"));
    // Counts pixels that are clearly red and not only pure red, because smoothed letter edges
    // blend with the gradient.
    auto redPixels = [&bar] {
        const QImage image = render(bar);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qRed(image.pixel(x, y)) > 150 && qGreen(image.pixel(x, y)) < 100)
                    ++count;
        return count;
    };
    EXPECT_GT(redPixels(), 0);
    // An alignment without a place hides the title, though its text and colour are still set.
    bar.setTitleAlignment(2);
    EXPECT_EQ(redPixels(), 0);
}
