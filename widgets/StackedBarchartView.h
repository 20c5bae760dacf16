#pragma once

#include "document/GradientBarView.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <memory>

class DebtSnapshot;

// One stacked bar under the report table: for the selected row, one translucent segment per
// debt as wide as its share of the debt the run started with, and after them the share already
// paid off. Hovering a segment names the debt, what it still owes and its share.
class StackedBarchartView : public GradientBarView
{
    Q_OBJECT
public:
    struct Segment
    {
        QRectF rect;
        QColor color;
        QString tooltip;
    };

    explicit StackedBarchartView(QWidget *parent = nullptr);

    // Null, or a snapshot without debts, for no single selected row.
    void setDebtSnapshot(std::shared_ptr<const DebtSnapshot> snapshot);
    const std::shared_ptr<const DebtSnapshot> &debtSnapshot() const { return m_snapshot; }

    // The layout for a bar of the given size.
    QList<Segment> segments(qreal width, qreal height) const;
    QRectF paidOffRect(qreal width, qreal height) const;
    QString totalPaidString() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Layout
    {
        QList<Segment> segments;
        QRectF paidOff;
        QString paidText;
    };
    Layout layout(qreal width, qreal height) const;

    std::shared_ptr<const DebtSnapshot> m_snapshot;
};
