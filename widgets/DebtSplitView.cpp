#include "widgets/DebtSplitView.h"

DebtSplitView::DebtSplitView(Qt::Orientation orientation, QWidget *parent) : QSplitter(orientation, parent)
{
    setHandleWidth(dividerThickness());
}
