/*
 * Paints header sections itself: grey bands first, then the separator, the title and the sort
 * arrow, so that later parts lie over earlier ones. Only the title and the arrow come from the
 * style.
 */
#include "widgets/GradientHeaderView.h"

#include <QPainter>
#include <QStyleOptionHeader>

const int GradientHeaderView::BandLevels[16] = {233, 228, 223, 216, 210, 202, 194, 186,
                                                178, 170, 163, 156, 150, 144, 140, 102};

GradientHeaderView::GradientHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

QSize GradientHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // The bands are 16 rows; one more keeps the title clear of the bottom border.
    size.setHeight(qMax(BandCount + 1, fontMetrics().height() + 2));
    return size;
}

bool GradientHeaderView::drawsSeparator(const QRect &rect) const
{
    // In a viewport 400 wide, a section ending at 397 gets a line and one ending at 398 does not.
    return rect.x() + rect.width() < viewport()->width() - 2;
}

void GradientHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    // A taller header shows the plain header colour below the bands.
    painter->fillRect(rect, palette().button());
    for (int i = 0; i < BandCount; ++i) {
        const int g = BandLevels[i];
        painter->fillRect(QRect(rect.x(), rect.y() + i, rect.width(), 1), QColor(g, g, g));
    }
    if (drawsSeparator(rect))
        painter->fillRect(QRect(rect.x() + rect.width() - 1, rect.y() - 1, 1, rect.height() + 2), Qt::black);

    QStyleOptionHeader option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect.adjusted(3, 0, -3, 0);
    // Without these states a pressed or highlighted section keeps its title drawn as at rest.
    option.state &= ~(QStyle::State_Sunken | QStyle::State_On);
    style()->drawControl(QStyle::CE_HeaderLabel, &option, painter, this);
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex) {
        QStyleOptionHeader arrow = option;
        // The arrow shrinks with a low header: a height of 17 gives the full 9 pixels, a height of
        // 12 gives 6.
        const int side = qMin(rect.height() - 6, 9);
        arrow.rect = QRect(rect.right() - side - 5, rect.center().y() - side / 2, side, side);
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
    }
    painter->restore();
}
