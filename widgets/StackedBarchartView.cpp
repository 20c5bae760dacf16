/*
 * Splits one bar among the debts of a snapshot and leaves the rest as the share paid off. The
 * private layout method works out every rectangle and text from the snapshot and a size; painting,
 * the tooltips and the public queries all go through it, so what the mouse hits matches what is
 * drawn. Nothing but the snapshot is kept between calls.
 */
#include "widgets/StackedBarchartView.h"

#include "finance/plans/DebtSnapshot.h"
#include "platform/CurrencyFormatter.h"
#include "platform/PercentFormatter.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

StackedBarchartView::StackedBarchartView(QWidget *parent) : GradientBarView(parent)
{
    setMinimumHeight(22);
    setMouseTracking(true);
}

void StackedBarchartView::setDebtSnapshot(std::shared_ptr<const DebtSnapshot> snapshot)
{
    m_snapshot = std::move(snapshot);
    update();
}

StackedBarchartView::Layout StackedBarchartView::layout(qreal w, qreal h) const
{
    Layout result;
    const Decimal total = m_snapshot ? m_snapshot->startingTotalDebt() : Decimal();
    // Without debt at the start there is nothing to split: all of it counts as paid off, and no
    // share is ever divided by zero.
    const bool hasDebt = m_snapshot && m_snapshot->size() > 0 && total.isPositive();
    qreal x = 1;
    Decimal sumOfShares;
    if (hasDebt) {
        const float totalF = float(total.toDouble());
        for (qsizetype i = 0; i < m_snapshot->size(); ++i) {
            const Decimal balance = m_snapshot->balance(i);
            // The float share sets the width, while the Decimal share feeds the percentage text
            // and the paid remainder.
            const float share = float(balance.toDouble()) / totalF;
            const Decimal exactShare = balance / total;
            Segment segment;
            segment.rect = QRectF(x, 2, w * share, h - 4);
            segment.color = m_snapshot->color(i).toRgb();
            segment.color.setAlphaF(0.5);
            segment.tooltip = QStringLiteral("%1\n%2 outstanding\n%3 of debt")
                                  .arg(m_snapshot->name(i), CurrencyFormatter::shared().format(balance),
                                       PercentFormatter::shared().format(exactShare));
            result.segments.append(segment);
            // The next segment starts on a whole point: in a bar 200 wide a share of 0.333 runs
            // from 1 to 67.6, and its neighbour begins at 67.
            x = std::trunc(x + w * share);
            sumOfShares += exactShare;
        }
    }
    // Shares of 0.6 and 0.15 leave 0.25 paid off; without debt the sum stays 0 and the paid share
    // is 1.
    const Decimal paid = Decimal(1) - sumOfShares;
    result.paidText = QStringLiteral("%1 of debt paid off").arg(PercentFormatter::shared().format(paid));
    result.paidOff = QRectF(x, 0, w * paid.toDouble(), h);
    return result;
}

QList<StackedBarchartView::Segment> StackedBarchartView::segments(qreal width, qreal height) const
{
    return layout(width, height).segments;
}

QRectF StackedBarchartView::paidOffRect(qreal width, qreal height) const
{
    return layout(width, height).paidOff;
}

QString StackedBarchartView::totalPaidString() const
{
    return layout(width(), height()).paidText;
}

void StackedBarchartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawBar(painter);
    for (const Segment &segment : segments(width(), height()))
        painter.fillRect(segment.rect, segment.color);
}

bool StackedBarchartView::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return GradientBarView::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const Layout bar = layout(width(), height());
    QString text;
    // The loop runs on after a hit, so where two segments share a point the right-hand one names
    // it.
    for (const Segment &segment : bar.segments)
        if (segment.rect.contains(help->pos()))
            text = segment.tooltip;
    // Segments come first because the paid-off area can share their edge.
    if (text.isEmpty() && bar.paidOff.contains(help->pos()))
        text = bar.paidText;
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, this);
    // The event counts as handled even without a text, so it does not travel on to the parent
    // widget.
    return true;
}
