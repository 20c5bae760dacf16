#pragma once

#include <QAbstractItemView>
#include <QHeaderView>
#include <QScrollBar>
#include <QStringList>
#include <QTableView>
#include <string>

// The titles of the table's shown columns that are narrower than their widest cell or their
// title, and "scrolls sideways" when the table needs its horizontal scroll bar; empty when
// everything shows whole.
inline std::string columnsCutShort(QTableView *table)
{
    QStringList cut;
    const QHeaderView *header = table->horizontalHeader();
    const QAbstractItemView *view = table;
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const int needed = std::max(view->sizeHintForColumn(column), header->sectionSizeHint(column));
        if (header->sectionSize(column) < needed)
            cut << table->model()->headerData(column, Qt::Horizontal).toString();
    }
    if (table->horizontalScrollBar()->maximum() > 0)
        cut << QStringLiteral("scrolls sideways");
    return cut.join(QStringLiteral(", ")).toStdString();
}
