/*
 * Measures a text once, when it is built, and draws it later with the descent stored then, so
 * layout and drawing agree. Its font helper turns points into pixels and prefers the process-wide
 * family override when one is set.
 */
#include "widgets/charts/GraphText.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

namespace {
QString &familyOverride()
{
    static QString family;
    return family;
}
} // namespace

GraphText::GraphText(QString text, QFont font, QColor color)
    : m_text(std::move(text)), m_font(std::move(font)), m_color(std::move(color))
{
    const QFontMetricsF metrics(m_font);
    m_size = QSizeF(metrics.horizontalAdvance(m_text), metrics.ascent() + metrics.descent());
    m_descent = metrics.descent();
}

QFont GraphText::font(qreal points, bool bold)
{
    QFont font = familyOverride().isEmpty() ? QGuiApplication::font() : QFont(familyOverride());
    // 10 points give 13 pixels (13.33 rounded) whatever the device's resolution; a pixel size must
    // be at least 1.
    font.setPixelSize(qMax(1, qRound(points * 96.0 / 72.0)));
    font.setBold(bold);
    return font;
}

GraphText GraphText::regular(const QString &text, qreal points)
{
    return GraphText(text, font(points, false));
}

GraphText GraphText::bold(const QString &text, qreal points)
{
    return GraphText(text, font(points, true));
}

void GraphText::setFontFamily(const QString &family)
{
    familyOverride() = family;
}

void GraphText::drawAt(QPainter &painter, const QPointF &origin, qreal degrees) const
{
    painter.save();
    painter.translate(origin);
    // Turning before the flip below makes positive degrees counter-clockwise; after it they would
    // turn the other way.
    if (degrees != 0)
        painter.rotate(degrees);
    // Text reads downward in the painter's own sense, so it is turned back upright here only.
    painter.scale(1, -1);
    painter.setFont(m_font);
    painter.setPen(m_color);
    // drawText places the baseline, so it is raised by the descent to put the bottom of the box on
    // the origin.
    painter.drawText(QPointF(0, -m_descent), m_text);
    painter.restore();
}
