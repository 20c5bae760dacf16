#pragma once

#include <QColor>

class QAbstractItemView;
class QHeaderView;

// The look every list and outline shares: gradient header sections, solid grid lines, no
// alternating rows, whole-row selection and the pale blue-grey background the charts share.
class TableLook
{
public:
    // RGB 220/228/235.
    static QColor backgroundColor() { return QColor(220, 228, 235); }
    static QColor gridColor() { return QColor(170, 178, 186); }

    static void apply(QAbstractItemView &view);
};
