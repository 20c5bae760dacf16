#pragma once

#include "document/GradientBarView.h"

// A title bar with three grip marks at its right end. The pane base makes the rightmost
// GrabStripWidth points of it an extra handle of the pane's splitter divider; the marks show
// the user where to drag.
class ResizeView : public GradientBarView
{
    Q_OBJECT
public:
    static constexpr int GrabStripWidth = 23;

    explicit ResizeView(QWidget *parent = nullptr);

    // The grip lines in widget coordinates (y downwards), left to right.
    QList<QRect> gripLines() const;
    // The strip at the right end that drags the divider, in widget coordinates.
    QRect grabStrip() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
