/*
 * Holds one content widget and clips it, paints an optional rounded backdrop, and turns Return,
 * Enter and Escape into two callbacks. It does not resize itself: refitContent() sizes only the
 * content, and the owner reads contentSize() and sets the panel's geometry.
 */
#include "widgets/editors/EditorWindow.h"

#include "widgets/RoundedRectPath.h"

#include <QKeyEvent>
#include <QPainter>

EditorWindow::EditorWindow(QWidget *hostWindow) : QFrame(hostWindow)
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void EditorWindow::setContent(QWidget *content)
{
    m_content = content;
    content->setParent(this);
    refitContent();
}

QSize EditorWindow::contentSize() const
{
    return m_content ? m_content->size() : QSize();
}

void EditorWindow::refitContent()
{
    if (!m_content)
        return;
    m_content->adjustSize();
    m_content->move(0, 0);
    // Needed even for a widget that was visible before, because setParent() in setContent() hides
    // it.
    m_content->show();
}

void EditorWindow::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    update();
}

void EditorWindow::paintEvent(QPaintEvent *)
{
    if (!m_drawsBackground || height() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel outline on the edge pixels, so the panel's border
    // does not cut it in half.
    const QPainterPath path = RoundedRectPath::bezierPathWithRoundedRect(
        QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), RoundedRectPath::StandardRadius);
    painter.fillPath(path, palette().base());
    painter.setPen(QPen(palette().dark().color(), 1));
    painter.drawPath(path);
}

void EditorWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (onCancel)
            onCancel();
        // Accepted even without a callback, so the key does not travel on to the document window.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onAccept)
            onAccept();
        event->accept();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}
