#pragma once

#include "widgets/editors/EditorWindow.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <typeinfo>

class QAbstractItemView;
class QLabel;
class QPropertyAnimation;

// The base of the small editors that unroll from the control being edited (a button, a field or a
// table cell), take the focus, and roll up again when the user accepts or cancels. The panel is an
// overlay inside the document window, so it is placed the same way on every windowing system;
// while it is shown the window keeps its size. There is one editor of each kind per window, made
// on first use, and it owns the values it edits.
class PopUpEditor : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(PopUpEditor &)>;
    // Answers why the editor's values cannot be accepted; empty when they can.
    using AcceptCheck = std::function<QString(PopUpEditor &)>;

    ~PopUpEditor() override;

    // The window's editor of kind E, made on first use; null without a window.
    template <class E> static E *editor(QWidget *widgetInWindow);
    // The same without making one.
    template <class E> static E *existingEditor(QWidget *widgetInWindow);
    // Closes every shown editor of every window as cancelled.
    static void cancelAllEditors();

    // The window the panel is shown over; the panel stays inside it. Set before each showing.
    QWidget *parentWindow() const { return m_parentWindow; }
    void setParentWindow(QWidget *widget) { m_parentWindow = widget; }

    void setAcceptCallback(Callback callback) { m_acceptCallback = std::move(callback); }
    void setCancelCallback(Callback callback) { m_cancelCallback = std::move(callback); }
    void setAcceptCheck(AcceptCheck check) { m_acceptCheck = std::move(check); }
    // Forgets the callbacks and the check of an earlier caller.
    void clearCallbacks();

    // Shows the panel with its top-left corner at the control's top-left corner, moved in where
    // it would leave the window. Ignored while the panel is shown.
    virtual void popUpEditorFor(QWidget *sender);
    // The same at a table cell.
    void popUpEditorFor(QAbstractItemView *view, const QModelIndex &cell);
    // Rolls the panel up. Answers false when the editor refused to close (it then shows why).
    virtual bool popDownEditorFor(QWidget *sender = nullptr);

    // The panel's accept and cancel: close, then tell the caller once the panel has rolled up. An
    // accept that the editor or the caller's check refuses keeps the panel open with the reason.
    void acceptValue(QWidget *sender = nullptr);
    void cancelValue(QWidget *sender = nullptr);

    // Ends a running roll at once, as if it had run its course: for callers that must have the
    // window free again before they go on (a pane switch resizes it).
    void finishAnimation();

    bool poppedUp() const { return m_poppedUp; }
    bool popping() const { return m_popping; }
    EditorWindow *window() const { return m_window; }
    QWidget *firstResponder() const { return m_firstResponder; }
    // What the panel shows after a refusal; empty otherwise.
    QString refusal() const;

    // Where a panel of `size` goes for a control at `anchor`, kept within `bounds` (all in the
    // window's coordinates): at the anchor's top-left, moved left and up as far as needed.
    static QRect panelFrame(const QRect &anchor, const QSize &size, const QRect &bounds);
    // How long rolling takes; 0 shows and hides at once (the tests use it).
    static int animationDuration();
    static void setAnimationDuration(int milliseconds);

protected:
    explicit PopUpEditor(QWidget *hostWindow);

    // The editor's controls; the panel takes them over.
    void setContent(QWidget *content, QWidget *firstResponder);
    // The label where refusals are shown, for the editor to place among its controls.
    QLabel *messageLabel() const { return m_messageLabel; }
    void showRefusal(const QString &reason);
    // Sent when the controls changed what they show, before the panel is refitted to them.
    virtual void layOutContent() {}

    // Sent before the panel is placed, to let the editor set up what it will show.
    virtual void prepareToPopUp() {}
    // Applies what the user entered; false with a reason keeps the panel open.
    virtual bool commitEditing(QString *reason);
    virtual void performAcceptCallback();
    virtual void performCancelCallback();

    // Rolls the panel up; `then` runs once it is hidden.
    void rollUp(std::function<void()> then);
    // Moves the panel to `frame`, animated; `then` runs at the end.
    void animatePanel(const QRect &frame, std::function<void()> then);
    // The area of the window the panel must stay in.
    QRect placementBounds() const;
    // Refits the panel to its controls after they changed size, keeping its top-left corner.
    void refitPanel();

private:
    void popUpAt(const QRect &anchor);

    QPointer<QWidget> m_host;
    QPointer<EditorWindow> m_window;
    QLabel *m_messageLabel;
    QPointer<QWidget> m_firstResponder;
    QPointer<QWidget> m_parentWindow;
    QPointer<QWidget> m_previousFocus;
    QPropertyAnimation *m_animation;
    std::function<void()> m_animationDone;
    Callback m_acceptCallback;
    Callback m_cancelCallback;
    AcceptCheck m_acceptCheck;
    bool m_poppedUp = false;
    bool m_popping = false;
    bool m_rollingUp = false;
};

template <class E> E *PopUpEditor::existingEditor(QWidget *widgetInWindow)
{
    if (!widgetInWindow)
        return nullptr;
    // The editors are children of their window, so they go with it.
    for (QObject *child : widgetInWindow->window()->children()) {
        if (auto *found = dynamic_cast<E *>(child); found && typeid(*found) == typeid(E))
            return found;
    }
    return nullptr;
}

template <class E> E *PopUpEditor::editor(QWidget *widgetInWindow)
{
    if (!widgetInWindow)
        return nullptr;
    if (E *found = existingEditor<E>(widgetInWindow))
        return found;
    return new E(widgetInWindow->window());
}
