#pragma once

#include <QSplitter>

// A splitter whose divider takes no room and draws nothing, so its two sides touch (the debt
// pane's list and details). The divider can still be dragged where the sides meet.
class DebtSplitView : public QSplitter
{
    Q_OBJECT
public:
    explicit DebtSplitView(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    int dividerThickness() const { return 0; }
};
