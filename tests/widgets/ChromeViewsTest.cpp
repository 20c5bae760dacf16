/*
 * Checks how small decorative widgets look and lay themselves out by drawing them into images and
 * sampling single pixels. Most tests go through render(), which needs no visible window; the split
 * view is shown instead, because its layout is what counts, and the opaque view's panel is painted
 * directly. Expected positions and levels are exact where the geometry is fixed, and have a
 * tolerance where rounding or smoothed text is involved.
 */
#include "widgets/DebtSplitView.h"
#include "widgets/GrayView.h"
#include "widgets/HTMLButton.h"
#include "widgets/OpaqueView.h"
#include "widgets/ResizeView.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// The image starts fully transparent, so a pixel the widget leaves unpainted can be told from a
// painted one by its alpha. The widget must have its size before the call.
QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}
} // namespace

TEST(GrayView, RunsFromLightAtTheTopToDarkerAtTheBottom)
{
    // Two sizes show that the gradient stretches with the height. The grey levels expected are
    // about 234.6 in the first row and 209.1 in the last.
    for (QSize size : {QSize(40, 30), QSize(300, 200)}) {
        GrayView view;
        view.resize(size);
        const QImage image = render(view);
        EXPECT_NEAR(qGray(image.pixel(size.width() / 2, 0)), 0.92 * 255, 1.5) << size.height();
        EXPECT_NEAR(qGray(image.pixel(size.width() / 2, size.height() - 1)), 0.82 * 255, 1.5)
            << size.height();
        EXPECT_EQ(qAlpha(image.pixel(0, size.height() / 2)), 255);
    }
}

TEST(ResizeView, DrawsThreeGripLinesAtTheRightEnd)
{
    ResizeView bar;
    bar.resize(200, 23);
    // The lines sit 13, 10 and 7 points from the right edge of a bar 200 wide, so another width
    // moves them along.
    const QList<QRect> lines = bar.gripLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].x(), 187);
    EXPECT_EQ(lines[1].x(), 190);
    EXPECT_EQ(lines[2].x(), 193);
    // 10 points high, from 6 to 16 points above the bottom edge.
    EXPECT_EQ(lines[0], QRect(187, 7, 1, 10));
    EXPECT_EQ(bar.grabStrip(), QRect(177, 0, 23, 23));
    for (const QRect &line : lines)
        EXPECT_TRUE(bar.grabStrip().contains(line));

    const QImage image = render(bar);
    // A line covers rows 7 to 16, both included. Rows 6 and 17 are just outside it and catch a
    // line that is too long or shifted by one.
    for (int x : {187, 190, 193}) {
        EXPECT_EQ(image.pixel(x, 7), qRgb(0, 0, 0)) << x;
        EXPECT_EQ(image.pixel(x, 16), qRgb(0, 0, 0)) << x;
        EXPECT_NE(image.pixel(x, 17), qRgb(0, 0, 0)) << x;
        EXPECT_NE(image.pixel(x, 6), qRgb(0, 0, 0)) << x;
    }
    EXPECT_NE(image.pixel(188, 10), qRgb(0, 0, 0));
    // The bar itself is still drawn beneath.
    EXPECT_EQ(qGray(image.pixel(100, 2)), GradientBarView::GradientLevels[0]);
}

TEST(ResizeView, KeepsTheBarsTitles)
{
    ResizeView bar;
    bar.resize(200, 23);
    bar.setTitle(QStringLiteral("Debts"));
    bar.setTitleColor(Qt::red);
    const QImage image = render(bar);
    // Smoothed glyph edges blend with the bar, so the test counts clearly red pixels and compares
    // no exact shape. Only the left half is scanned, which keeps the grip out of it.
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < 100; ++x)
            red += qRed(image.pixel(x, y)) > 150 && qGreen(image.pixel(x, y)) < 100;
    EXPECT_GT(red, 5);
}

TEST(HTMLButton, LooksLikeALinkAndStillClicks)
{
    HTMLButton button(QStringLiteral("Help"));
    button.resize(80, 24);
    EXPECT_EQ(button.text(), QStringLiteral("Help"));
    EXPECT_TRUE(button.font().underline());
    EXPECT_DOUBLE_EQ(button.font().pointSizeF(), 12);
    EXPECT_EQ(button.palette().color(QPalette::Active, QPalette::ButtonText), QColor(0, 0, 255));
    QSignalSpy clicks(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);

    const QImage image = render(button);
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue += qBlue(image.pixel(x, y)) > 180 && qRed(image.pixel(x, y)) < 90;
    EXPECT_GT(blue, 5);
}

TEST(DebtSplitView, DividerTakesNoRoom)
{
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        DebtSplitView split(orientation);
        EXPECT_EQ(split.dividerThickness(), 0);
        EXPECT_EQ(split.handleWidth(), 0);
        split.addWidget(new QLabel(QStringLiteral("left")));
        split.addWidget(new QLabel(QStringLiteral("right")));
        split.resize(200, 200);
        // The splitter places its children once it is shown and its events have run; before that
        // their geometry means nothing.
        split.show();
        QCoreApplication::processEvents();
        const QWidget *first = split.widget(0);
        const QWidget *second = split.widget(1);
        // QRect::right() and bottom() give the last pixel inside, so touching neighbours differ by
        // exactly one.
        if (orientation == Qt::Horizontal)
            EXPECT_EQ(first->geometry().right() + 1, second->geometry().left());
        else
            EXPECT_EQ(first->geometry().bottom() + 1, second->geometry().top());
    }
}

// The rectangle passed to drawPanel() decides the style: the whole view gets the rounded, outlined
// panel, a smaller one a flat fill.
TEST(OpaqueView, WholeRedrawIsARoundedPanelAndPartialRedrawAPlainPatch)
{
    OpaqueView view;
    view.resize(100, 60);
    EXPECT_FALSE(view.isOpaque());

    QImage whole(view.size(), QImage::Format_ARGB32);
    whole.fill(Qt::transparent);
    {
        // The block ends the painter before the image is read.
        QPainter painter(&whole);
        view.drawPanel(painter, view.rect());
    }
    // Dark and translucent inside, rounded off at the corner, a light outline on the edge.
    EXPECT_NEAR(qAlpha(whole.pixel(50, 30)), 0.85 * 255, 2);
    // This format keeps colour apart from alpha, so the red level reads as about 51 although the
    // panel is translucent.
    EXPECT_NEAR(qRed(whole.pixel(50, 30)), 0.2 * 255, 3);
    EXPECT_LT(qAlpha(whole.pixel(0, 0)), 40);
    EXPECT_GT(qGray(whole.pixel(50, 0)), qGray(whole.pixel(50, 30)));

    QImage part(view.size(), QImage::Format_ARGB32);
    part.fill(Qt::transparent);
    {
        QPainter painter(&part);
        view.drawPanel(painter, QRect(0, 0, 20, 20));
    }
    // No outline and no rounding: the corner is panel colour, and nothing outside the patch.
    EXPECT_NEAR(qAlpha(part.pixel(0, 0)), 0.85 * 255, 2);
    EXPECT_EQ(qAlpha(part.pixel(30, 30)), 0);
}
