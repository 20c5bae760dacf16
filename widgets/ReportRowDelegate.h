#pragma once

#include <QStyledItemDelegate>

class ReportView;

// Paints each cell's share of its row's bar under the text, and keeps text that would vanish
// into the bar (or into the selection) readable: black where it is like the bar, and over a bar
// that fills the cell, whichever of black and the light text of selected rows stands out more
// when the text itself does not.
class ReportRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ReportRowDelegate(ReportView &table, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The colour a cell's text is drawn in over a bar of colour `bar`.
    static QColor textColorOverBar(const QColor &text, const QColor &bar, bool barFillsCell,
                                   const QColor &lightText);

private:
    ReportView &m_table;
};
