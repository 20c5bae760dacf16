#pragma once

#include <QStyledItemDelegate>

class ReportView;

// Paints each cell's share of its row's bar under the text, and keeps text that would vanish
// into the bar (or into the selection) readable by drawing it black.
class ReportRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ReportRowDelegate(ReportView &table, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    ReportView &m_table;
};
