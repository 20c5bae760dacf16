#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The glossy grey strip used for titles and status lines. Drawn with y upwards like the rest of
// our chrome, so the rows of the gradient table run from the top of the bar downwards.
class GradientBarView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString title2 READ title2 WRITE setTitle2)
public:
    enum Alignment { Left = -1, Centred = 0, Right = 1 };

    explicit GradientBarView(QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString title2() const { return m_title2; }
    void setTitle2(const QString &title);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &color);
    float titleSize() const { return m_titleSize; }
    void setTitleSize(float size);
    int titleAlignment() const { return m_titleAlignment; }
    void setTitleAlignment(int alignment);
    int title2Alignment() const { return m_title2Alignment; }
    void setTitle2Alignment(int alignment);
    int titlePadding() const { return m_titlePadding; }
    void setTitlePadding(int padding);

    // Where a title of the given laid-out size goes, in widget coordinates (y downwards);
    // empty when the alignment code hides it.
    QRectF titleRect(QSizeF textSize, int alignment) const;

    static const int GradientLevels[19];

protected:
    void paintEvent(QPaintEvent *event) override;
    // Subclasses draw on top of the bar after calling this.
    void drawBar(QPainter &painter);

private:
    void drawTitle(QPainter &painter, const QString &text, int alignment);

    QString m_title;
    QString m_title2;
    QColor m_titleColor = Qt::black;
    float m_titleSize;
    int m_titleAlignment = Left;
    int m_title2Alignment = Centred;
    int m_titlePadding = 2;
};
