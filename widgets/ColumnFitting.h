#pragma once

#include <QList>

class QTableView;

// Column widths a list opens with: each column as wide as its content, and when that is wider
// than the list, the widest columns give way first. Short content (figures, dates) always shows
// whole; long names are elided, and the list scrolls when even that is not enough.
class ColumnFitting
{
public:
    // Widths for columns that need `needed` and may shrink to no less than `least`, in `available`
    // pixels. Where everything fits, every column gets what it needs.
    static QList<int> widths(const QList<int> &needed, const QList<int> &least, int available);

    // Fits the table's columns to its rows and its viewport; the last column keeps stretching
    // over what is left.
    static void fit(QTableView *table);

    // The width the table needs to show every column whole, its frame and a scroll bar included.
    static int neededWidth(const QTableView *table);
};
