#pragma once

#include <QFrame>
#include <functional>

// The panel of a pop-up editor: a borderless overlay inside the document window that holds the
// editor's controls. Its frame is animated to roll it down and up, so the controls keep their own
// size and the panel clips them while it rolls.
class EditorWindow : public QFrame
{
    Q_OBJECT
public:
    explicit EditorWindow(QWidget *hostWindow);

    // The editor's controls; the panel takes them over and sizes itself to them.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // The size the panel has when fully shown.
    QSize contentSize() const;
    // Lays the controls out again after they changed what they show.
    void refitContent();

    // Whether the panel paints its own light rounded background; an editor whose controls paint
    // a panel of their own turns it off.
    void setDrawsBackground(bool draws);

    std::function<void()> onAccept; // Return or Enter
    std::function<void()> onCancel; // Escape

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_content = nullptr;
    bool m_drawsBackground = true;
};
