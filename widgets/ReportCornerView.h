#pragma once

#include <QWidget>

class ReportView;

// The small button at the top right of the report table that drops down the column menu.
class ReportCornerView : public QWidget
{
    Q_OBJECT
public:
    explicit ReportCornerView(ReportView &table, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    ReportView &m_table;
};
