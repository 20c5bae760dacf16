#pragma once

#include "widgets/RoundedRectPath.h"

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class QStackedWidget;

// A tab view drawn in our grey look: the tabs form a connected wave-like strip along the top of a
// rounded, gradient-filled box, and the selected tab's page shows inside the box. It keeps a
// tab view's behaviour (items with labels and pages, one selected) but draws everything itself.
// The strip's geometry follows the labels' laid-out sizes in a fixed 13-point bold font.
//
// The corner flags are those of a shape seen upside down for the box (its flags name the corners
// that show at the top) and as named for the first tab; the subclasses change them.
class GrayTabView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal LabelPointSize = 13;
    // Between two tabs, and at the last one.
    static constexpr RoundedRectPath::Corners MiddleTabFlags = 105; // 1 + 8 + 32 + 64
    static constexpr RoundedRectPath::Corners LastTabFlags = 73;    // 1 + 8 + 64

    explicit GrayTabView(QWidget *parent = nullptr);

    int addTab(QWidget *page, const QString &label);
    int count() const { return int(m_labels.size()); }
    QString label(int index) const { return m_labels.value(index); }
    void setLabel(int index, const QString &label);
    QWidget *page(int index) const;
    int selectedIndex() const { return m_selected; }
    void selectTabViewItemAtIndex(int index);

    qint64 boxConstant() const { return m_boxConstant; }
    void setBoxConstant(qint64 flags);
    qint64 waveStartConstant() const { return m_waveStartConstant; }
    void setWaveStartConstant(qint64 flags);

    // The hit rectangles of the tabs as last drawn, 4 points above where each tab shows; empty
    // before the first draw. A click is moved up 4 points before it is tested against them.
    const QList<QRectF> &tabRects() const { return m_tabRects; }
    // The tab a click at this point selects, or -1.
    int tabAt(const QPointF &point) const;

    // The box the pages sit in, and the flags its path and a tab's path are built with.
    QRectF boxRect() const;
    RoundedRectPath::Corners tabFlags(int index) const;
    static QFont labelFont();
    // Where each tab starts for labels of these laid-out widths: each tab is its label plus 12,
    // and the next starts at the whole-number part of where this one ends.
    static QList<qreal> tabOrigins(const QList<qreal> &labelWidths);

signals:
    void selectedIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Subclasses draw over the tab view here.
    virtual void drawExtras(QPainter &) {}

private:
    void layoutPages();

    QStackedWidget *m_pages;
    QStringList m_labels;
    int m_selected = -1;
    qint64 m_boxConstant = 68;
    qint64 m_waveStartConstant = 97;
    QList<QRectF> m_tabRects;
};
