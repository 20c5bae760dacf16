/*
 * Paints the gradient table header and the gradient row into images and reads back single pixels.
 * Expected shades come from the classes' own band values where exact equality is wanted, and from
 * written-out factors with a tolerance of one where rounding may differ.
 */
#include "widgets/GradientHeaderView.h"
#include "widgets/RowGradient.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {
QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}
} // namespace

TEST(GradientHeaderView, DrawsSixteenBandsAndSeparatorsButNotAtTheEnd)
{
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({"Name", "Amount"});
    QTableView table;
    auto *header = new GradientHeaderView(Qt::Horizontal, &table);
    table.setHorizontalHeader(header);
    table.setModel(&model);
    table.verticalHeader()->hide();
    table.resize(300, 100);
    header->resizeSection(0, 100);
    header->setStretchLastSection(true);
    table.show();
    // Stops before the pixel reads below could fall outside a header that is too short.
    ASSERT_GE(header->height(), 17);
    const QImage image = render(*header);
    for (int i = 0; i < GradientHeaderView::BandCount; ++i)
        EXPECT_EQ(qGray(image.pixel(90, i)), GradientHeaderView::BandLevels[i]) << "band " << i;
    // The first column ends in a black line; the last one reaches the end and has none.
    EXPECT_EQ(image.pixel(99, 5), qRgb(0, 0, 0));
    EXPECT_NE(image.pixel(header->width() - 1, 5), qRgb(0, 0, 0));
    EXPECT_TRUE(header->drawsSeparator(QRect(0, 0, 100, 17)));
    // A section ending one point short of the viewport's end still counts as reaching it. With a
    // viewport 300 wide, this one ends at 299 and gets no line, while the next ends at 297 and
    // does.
    EXPECT_FALSE(header->drawsSeparator(QRect(100, 0, header->viewport()->width() - 101, 17)));
    EXPECT_TRUE(header->drawsSeparator(QRect(100, 0, header->viewport()->width() - 103, 17)));
}

TEST(RowGradient, DarkensTheColourDownwardsInsideTheRoundedRow)
{
    const QColor color(200, 100, 50, 128); // the alpha plays no part
    EXPECT_EQ(RowGradient::bandColor(color, 0).alpha(), 255);
    // The top band scales each channel by 212/255, so red 200 becomes about 166; the bottom band
    // uses 179/255, so green 100 becomes about 70.
    EXPECT_NEAR(RowGradient::bandColor(color, 0).red(), 200 * 212 / 255.0, 1);
    EXPECT_NEAR(RowGradient::bandColor(color, 18).green(), 100 * 179 / 255.0, 1);

    QImage image(100, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter, so painting is finished before the pixels are read.
        QPainter painter(&image);
        RowGradient::paint(painter, QRect(0, 0, 100, 25), color);
    }
    for (int band : {0, 9, 18})
        EXPECT_EQ(image.pixel(50, band), RowGradient::bandColor(color, band).rgb()) << band;
    // Only the top 19 points of a taller row are painted, and the corners stay round.
    EXPECT_EQ(image.pixel(50, 21), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
}
