#pragma once

#include <QWidget>

// The dark translucent panel the repeat-rule editor shows its controls on: white 0.2 at alpha
// 0.85 with a rounded white outline. What lies beneath shows through, so it never claims to be
// opaque.
class OpaqueView : public QWidget
{
    Q_OBJECT
public:
    explicit OpaqueView(QWidget *parent = nullptr);

    bool isOpaque() const { return false; }
    static QColor panelColor() { return QColor::fromRgbF(0.2, 0.2, 0.2, 0.85); }
    static constexpr qreal CornerRadius = 5;

    // Paints the part of the panel inside `dirty`: the whole panel with its rounded outline,
    // or a plain patch of the panel colour for a partial repaint.
    void drawPanel(QPainter &painter, const QRect &dirty) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
