/*
 * Paints a report cell in layers: first the slice of the row's bar that falls inside this cell,
 * then the style's usual item drawing with a text colour fitted to that bar. Colour and length of
 * the bar come from ReportView::barFor, asked again for each cell, so nothing is kept between
 * calls. A selected cell gets no bar, and its text changes only where the model supplies a colour
 * of its own.
 */
#include "widgets/ReportRowDelegate.h"

#include "finance/plans/ReportRow.h"
#include "foundation/colors/ColorAdditions.h"
#include "widgets/ReportRowModel.h"
#include "widgets/ReportView.h"
#include "widgets/RoundedRectPath.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>

ReportRowDelegate::ReportRowDelegate(ReportView &table, QObject *parent)
    : QStyledItemDelegate(parent), m_table(table)
{
}

void ReportRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    const ReportRow *row = m_table.reportModel()->rowAt(index.row());
    const std::optional<ReportView::Bar> bar =
        row ? ReportView::barFor(*row, m_table.colorCodedRows()) : std::nullopt;
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const bool selected = option.state & QStyle::State_Selected;
    if (bar && !selected) {
        const int rowWidth = m_table.horizontalHeader()->length();
        // Laid out for the whole row, not the cell: the row's left edge is at minus the scroll
        // offset, so neighbouring cells compute the same rectangle and their slices join. A row
        // 600 wide with fraction 0.5, scrolled by 100, has its bar from -100 to 200.
        const QRectF barRect(-m_table.horizontalHeader()->offset(), option.rect.top(),
                             rowWidth * bar->fraction, option.rect.height());
        if (barRect.width() > 0) {
            painter->save();
            // The cell rectangle keeps the bar out of the neighbouring cells; the path,
            // intersected with it, rounds the bar's right end.
            painter->setClipRect(option.rect);
            painter->setClipPath(RoundedRectPath::bezierPathWithRoundedRect(
                                     barRect, RoundedRectPath::StandardRadius,
                                     RoundedRectPath::TopRightRound | RoundedRectPath::BottomRightRound),
                                 Qt::IntersectClip);
            const QColor c = bar->color.toRgb();
            const int bands = int(std::size(ReportView::BandShades));
            for (int i = 0; i < option.rect.height(); ++i) {
                // Each pixel line takes the next shade; in a row taller than the table of shades
                // the last one repeats.
                const qreal f = ReportView::BandShades[std::min(i, bands - 1)] / 255.0;
                painter->fillRect(QRectF(barRect.left(), barRect.top() + i, barRect.width(), 1),
                                  QColor::fromRgbF(c.redF() * f, c.greenF() * f, c.blueF() * f));
            }
            painter->restore();
        }
        const bool fillsCell = barRect.left() <= option.rect.left() && barRect.right() >= option.rect.right();
        cell.palette.setColor(QPalette::Text,
                              textColorOverBar(cell.palette.color(QPalette::Text), bar->color, fillsCell,
                                               cell.palette.color(QPalette::HighlightedText)));
    }
    if (selected && index.data(Qt::ForegroundRole).isValid())
        cell.palette.setColor(QPalette::HighlightedText, Qt::black);
    // Drawn from our own option: the base would read the row's colour back over the correction.
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}

QColor ReportRowDelegate::textColorOverBar(const QColor &text, const QColor &bar, bool barFillsCell,
                                           const QColor &lightText)
{
    const QColor black(Qt::black);
    // The contrast test further down judges this colour, so text already turned black is measured
    // as black.
    const QColor drawn = ColorAdditions::isSimilarTo(text, bar) ? black : text;
    // Part of a cell that a shorter bar leaves bare shows the list's own background: the text
    // must stay readable there, so only a bar under the whole cell changes it further.
    if (!barFillsCell)
        return drawn;
    // One shade stands for the whole bar: index 19 / 2 = 9 holds 196, about 0.77 of each channel,
    // so a pure blue bar is measured as a blue of 196.
    const qreal f = ReportView::BandShades[std::size(ReportView::BandShades) / 2] / 255.0;
    const QColor c = bar.toRgb();
    const QColor shade = QColor::fromRgbF(c.redF() * f, c.greenF() * f, c.blueF() * f);
    if (ColorAdditions::contrastRatio(drawn, shade) >= ColorAdditions::ReadableContrast)
        return drawn;
    // The dark blue of a paid-off row and the red of a shortfall want light text.
    return ColorAdditions::contrastRatio(lightText, shade) >= ColorAdditions::contrastRatio(black, shade)
               ? lightText
               : black;
}
