#pragma once

#include <QList>
#include <QString>

// One entry of a filter button's menu: its text and the value it stands for (the item's tag).
struct FilterMenuItem
{
    QString label;
    int value;
};

using FilterMenuContents = QList<FilterMenuItem>;
