#pragma once

#include <QHeaderView>

// The column header of every list and outline: each section is drawn over a 16-row grey gradient
// (light at the top, a dark last row as the bottom border) with a black separator at its right
// edge, except for a section that reaches the right end of the header.
class GradientHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    static const int BandLevels[16];
    static constexpr int BandCount = 16;

    explicit GradientHeaderView(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    // Whether the section drawn in `rect` (viewport coordinates) gets a separator line.
    bool drawsSeparator(const QRect &rect) const;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};
