#pragma once

#include <QWidget>

// A group box in our grey look: a rounded, gradient-filled box with its title in a small grey
// pill at its top-left corner. Lay the box's children out inside contentsRect(), which leaves
// the pill clear.
class GrayBox : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal TitlePointSize = 11;

    explicit GrayBox(const QString &title = QString(), QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    QRectF boxRect() const { return QRectF(4, 4, width() - 8, height() - 8); }
    // The pill the title sits in.
    QRectF titlePillRect() const;
    static QFont titleFont();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateMargins();

    QString m_title;
};
