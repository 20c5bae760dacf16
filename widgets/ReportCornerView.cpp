/*
 * Paints a narrow three-bar button and, on a mouse press, opens the menu that ReportView builds,
 * placed at the button's bottom left corner.
 */
#include "widgets/ReportCornerView.h"

#include "widgets/ReportView.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

ReportCornerView::ReportCornerView(ReportView &table, QWidget *parent) : QWidget(parent), m_table(table)
{
    setFixedWidth(16);
    setMinimumHeight(16);
    setToolTip(QStringLiteral("change sort columns"));
    setCursor(Qt::PointingHandCursor);
}

void ReportCornerView::paintEvent(QPaintEvent *)
{
    // Three short bars: the usual sign for "choose what is listed".
    QPainter painter(this);
    painter.fillRect(rect(), QColor(220, 228, 235));
    painter.setPen(QColor(90, 90, 90));
    // At the minimum height of 16, top is 5 and the bars lie at 5, 8 and 11.
    const int top = height() / 2 - 3;
    for (int i = 0; i < 3; ++i)
        painter.drawLine(4, top + 3 * i, 11, top + 3 * i);
}

void ReportCornerView::mousePressEvent(QMouseEvent *event)
{
    QMenu *menu = m_table.contextMenu(this);
    // popup returns at once, so the menu has to free itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())));
    event->accept();
}
