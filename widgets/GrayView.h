#pragma once

#include <QWidget>

// A plain background in the grey gradient our drawn containers share: white 0.92 at the top edge
// down to 0.82 at the bottom edge. Put other widgets on it.
class GrayView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal TopWhite = 0.92;
    static constexpr qreal BottomWhite = 0.82;

    explicit GrayView(QWidget *parent = nullptr);

    // The gradient over a rectangle, top to bottom; boxes and tab views fill with it too.
    static void fillGradient(QPainter &painter, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
};
