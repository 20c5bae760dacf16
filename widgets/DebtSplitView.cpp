/*
 * Keeps the first side at a remembered extent while the second takes the rest. A divider move
 * records the first side's new frame and announces it; a resize or a newly set frame lays both
 * sides out from the record. Until there is a record, the sizes are left to QSplitter.
 */
#include "widgets/DebtSplitView.h"

#include <QRegularExpression>
#include <QResizeEvent>

DebtSplitView::DebtSplitView(Qt::Orientation orientation, QWidget *parent) : QSplitter(orientation, parent)
{
    setHandleWidth(dividerThickness());
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, [this] {
        // A move reported during layOutSubviews() must not count as the user's, or a clamped
        // extent would replace the remembered one.
        if (m_layingOut || count() < 2)
            return;
        m_remembered = firstSubviewFrame();
        emit firstSubviewResized(*m_remembered);
    });
}

QRect DebtSplitView::firstSubviewFrame() const
{
    QWidget *first = count() > 0 ? widget(0) : nullptr;
    return first ? first->geometry() : QRect();
}

void DebtSplitView::setRememberedFirstFrame(const QRect &frame)
{
    m_remembered = frame;
    layOutSubviews();
}

void DebtSplitView::resizeEvent(QResizeEvent *event)
{
    QSplitter::resizeEvent(event);
    layOutSubviews();
}

void DebtSplitView::layOutSubviews()
{
    if (count() < 2 || !m_remembered)
        return;
    const bool sideBySide = orientation() == Qt::Horizontal;
    const int total = sideBySide ? width() : height();
    const int first = sideBySide ? m_remembered->width() : m_remembered->height();
    if (total <= 0)
        return;
    // Clamps for this layout without touching the record: with 400 remembered and 300 available it
    // asks for 300 and 0, and at 1000 it asks for 400 and 600 again.
    const int kept = std::clamp(first, 0, std::max(0, total - dividerThickness()));
    m_layingOut = true;
    setSizes({kept, total - kept - dividerThickness()});
    m_layingOut = false;
}

QString DebtSplitView::frameText(const QRect &frame)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

std::optional<QRect> DebtSplitView::frameFromText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*\{\s*\{\s*(-?[\d.]+)\s*,\s*(-?[\d.]+)\s*\}\s*,\s*\{\s*(-?[\d.]+)\s*,\s*(-?[\d.]+)\s*\}\s*\}\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = match.captured(i + 1).toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Fractions are cut towards zero, so a width of 210.7 becomes 210.
    return QRect(int(values[0]), int(values[1]), int(values[2]), int(values[3]));
}
