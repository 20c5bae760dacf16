#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

// A chart's styled text: the words, the font and the colour, measured and drawn in the charts'
// coordinates (y upward). Chart texts are in the program's font at a size given in points; a point
// is taken at 96 dots per inch so a chart measures the same in a view, an image and a printout.
class GraphText
{
public:
    GraphText() = default;
    GraphText(QString text, QFont font, QColor color = Qt::black);

    // The regular and bold program font of that many points.
    static QFont font(qreal points, bool bold = false);
    static GraphText regular(const QString &text, qreal points = 10);
    static GraphText bold(const QString &text, qreal points = 10);

    // Golden images need the same glyphs everywhere; empty goes back to the program's own font.
    // Set before any chart is drawn: workers read it without a lock.
    static void setFontFamily(const QString &family);

    const QString &text() const { return m_text; }
    const QFont &textFont() const { return m_font; }
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    QSizeF size() const { return m_size; }

    // Draws with the lower-left corner of the unrotated text box at `origin`, turned `degrees`
    // counter-clockwise about it. The painter is in chart coordinates.
    void drawAt(QPainter &painter, const QPointF &origin, qreal degrees = 0) const;

private:
    QString m_text;
    QFont m_font;
    QColor m_color = Qt::black;
    QSizeF m_size;
    qreal m_descent = 0;
};
