#pragma once

#include <QRect>
#include <QSplitter>
#include <optional>

// A splitter whose divider takes no room and draws nothing, so its two sides touch (the debt
// pane's list and details, the line items over their periods). Its first subview keeps a
// remembered extent (the width side by side, the height one above the other) whenever the split
// view changes size; the second subview takes the rest. A drag of the divider tells the new
// frame of the first subview, so the pane can remember it.
class DebtSplitView : public QSplitter
{
    Q_OBJECT
public:
    explicit DebtSplitView(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    int dividerThickness() const { return 0; }

    // The frame of the first subview, in the split view's coordinates.
    QRect firstSubviewFrame() const;
    std::optional<QRect> rememberedFirstFrame() const { return m_remembered; }
    // Lays the subviews out again around the frame's width or height.
    void setRememberedFirstFrame(const QRect &frame);

    // Moves the divider as a drag to that position would (a grab strip beside the divider
    // drags it from further away).
    void moveDividerTo(int position) { moveSplitter(position, 1); }

    // Rectangles as text, "{{x, y}, {w, h}}", as the document keeps them; nothing for any other.
    static QString frameText(const QRect &frame);
    static std::optional<QRect> frameFromText(const QString &text);

signals:
    void firstSubviewResized(const QRect &frame);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOutSubviews();

    std::optional<QRect> m_remembered;
    bool m_layingOut = false;
};
