/*
 * Runs the life of a pop-up panel: place it, roll it down, commit or refuse, roll it up, then call
 * back. Two flags carry the state: m_poppedUp holds from showing until the panel is hidden again,
 * and m_popping holds while it rolls. Work that must wait for a roll sits in m_animationDone,
 * which either the animation's finished signal or finishAnimation() runs. With a duration of 0 the
 * same steps happen inside the call, so flags are set before animatePanel() is called.
 */
#include "widgets/editors/PopUpEditor.h"

#include "widgets/editors/EditorWindow.h"
#include "widgets/editors/WindowSizeLock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>

namespace {
// In milliseconds and shared by all editors; a change applies from the next animatePanel() on.
int s_animationDuration = 150;
}

PopUpEditor::PopUpEditor(QWidget *hostWindow)
    : QObject(hostWindow), m_host(hostWindow), m_window(new EditorWindow(hostWindow)),
      m_messageLabel(new QLabel), m_animation(new QPropertyAnimation(m_window, "geometry", this))
{
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_messageLabel->hide();
    m_window->onAccept = [this] { acceptValue(); };
    m_window->onCancel = [this] { cancelValue(); };
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        // The member is emptied before the call, so a callback that starts another animation does
        // not have its new follow-up wiped.
        if (auto done = std::exchange(m_animationDone, nullptr))
            done();
    });
}

// The panel goes with its editor. Nothing in it may reach the editor or its caller while it goes:
// a control that loses the focus then would commit what is half typed into an editor partly
// destroyed already. An editor that goes with its window finds the window closed and hidden;
// one that goes on its own gives the window its size back.
PopUpEditor::~PopUpEditor()
{
    if (!m_window)
        return;
    m_window->onAccept = nullptr;
    m_window->onCancel = nullptr;
    m_window->blockSignals(true);
    for (QObject *part : m_window->findChildren<QObject *>())
        part->blockSignals(true);
    if (m_poppedUp && m_host && m_host->isVisible())
        WindowSizeLock::unlock(m_host);
    delete m_window;
}

void PopUpEditor::cancelAllEditors()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (PopUpEditor *editor : top->findChildren<PopUpEditor *>(Qt::FindDirectChildrenOnly))
            editor->cancelValue();
    }
}

void PopUpEditor::clearCallbacks()
{
    m_acceptCallback = nullptr;
    m_cancelCallback = nullptr;
    m_acceptCheck = nullptr;
}

void PopUpEditor::setContent(QWidget *content, QWidget *firstResponder)
{
    m_window->setContent(content);
    m_firstResponder = firstResponder;
}

QString PopUpEditor::refusal() const
{
    // isHidden() reads the label's own state, whereas isVisible() would also be false whenever the
    // panel around it is hidden.
    return m_messageLabel->isHidden() ? QString() : m_messageLabel->text();
}

void PopUpEditor::showRefusal(const QString &reason)
{
    m_messageLabel->setText(reason);
    m_messageLabel->setVisible(!reason.isEmpty());
    layOutContent();
    // During a roll the animation owns the geometry, so the panel is refitted only when it stands
    // still.
    if (m_poppedUp && !m_popping)
        refitPanel();
}

// ---- showing ----

void PopUpEditor::popUpEditorFor(QWidget *sender)
{
    // mapTo() needs the host to be an ancestor of the widget mapped from, so a control of another
    // window is ignored.
    if (!sender || sender->window() != m_host)
        return;
    QWidget *reference = sender->parentWidget() ? sender->parentWidget() : sender;
    const QRect frame = sender->parentWidget() ? sender->geometry() : sender->rect();
    popUpAt(QRect(reference->mapTo(m_host, frame.topLeft()), frame.size()));
}

void PopUpEditor::popUpEditorFor(QAbstractItemView *view, const QModelIndex &cell)
{
    if (!view || !cell.isValid() || view->window() != m_host)
        return;
    const QRect rect = view->visualRect(cell);
    popUpAt(QRect(view->viewport()->mapTo(m_host, rect.topLeft()), rect.size()));
}

void PopUpEditor::popUpAt(const QRect &anchor)
{
    // Ending the running roll settles which state counts: a panel that was rolling up is now
    // hidden and opens again below, while one that was rolling down is fully shown and the call
    // returns.
    if (m_popping)
        finishAnimation();
    if (m_poppedUp)
        return;
    m_popping = true;
    showRefusal(QString());
    // Runs while m_poppedUp is still false, so an editor that lays itself out here can tell that
    // no panel is on screen and skip its animation.
    prepareToPopUp();
    m_window->refitContent();
    const QRect frame = panelFrame(anchor, m_window->contentSize(), placementBounds());

    m_previousFocus = QApplication::focusWidget();
    // Height 0 is set before show(), so the panel does not flash at full size before it unrolls.
    m_window->setGeometry(frame.x(), frame.y(), frame.width(), 0);
    m_window->show();
    m_window->raise();
    WindowSizeLock::lock(m_host);
    m_poppedUp = true;
    animatePanel(frame, [this] { m_popping = false; });
    QWidget *focus = m_firstResponder ? m_firstResponder.data() : m_window;
    focus->setFocus(Qt::PopupFocusReason);
}

// The visible part of the window, in its own coordinates: a window 1000 wide with 200 hanging off
// the right of the screen gives bounds 800 wide. A window entirely off the available area keeps
// its full rectangle.
QRect PopUpEditor::placementBounds() const
{
    QRect bounds = m_host->rect();
    if (QScreen *screen = m_host->screen()) {
        const QRect available = screen->availableGeometry();
        const QRect onScreen(m_host->mapFromGlobal(available.topLeft()), available.size());
        if (bounds.intersects(onScreen))
            bounds = bounds.intersected(onScreen);
    }
    return bounds;
}

// In bounds of 800 by 600 at the origin, a 300 by 200 panel anchored at (700, 100) goes to (500,
// 100). One 700 high gets y = -100 from the first step and 0 from the second. The edges are
// computed as left plus width because QRect::right() is one less.
QRect PopUpEditor::panelFrame(const QRect &anchor, const QSize &size, const QRect &bounds)
{
    int x = anchor.left();
    int y = anchor.top();
    // Move in from the right and bottom edges first, so a panel larger than the window still
    // shows its top-left part, where its main controls are.
    x = std::min(x, bounds.left() + bounds.width() - size.width());
    y = std::min(y, bounds.top() + bounds.height() - size.height());
    x = std::max(x, bounds.left());
    y = std::max(y, bounds.top());
    return QRect(QPoint(x, y), size);
}

void PopUpEditor::refitPanel()
{
    m_window->refitContent();
    // panelFrame() uses only the anchor's top-left corner, so the 1 by 1 size has no effect.
    const QRect anchor(m_window->pos(), QSize(1, 1));
    m_window->setGeometry(panelFrame(anchor, m_window->contentSize(), placementBounds()));
}

// ---- hiding ----

bool PopUpEditor::popDownEditorFor(QWidget *)
{
    if (!m_poppedUp)
        return true;
    rollUp(nullptr);
    return true;
}

// Accepting calls this twice, first through popDownEditorFor() and then with the callback. While
// the roll runs, the second call chains its callback onto the first; with a duration of 0 the
// panel is already down, so the callback runs at once.
void PopUpEditor::rollUp(std::function<void()> then)
{
    if (m_popping && m_rollingUp) {
        // Already on its way up: `then` runs when it gets there.
        if (then)
            m_animationDone = [done = std::move(m_animationDone), then] {
                if (done)
                    done();
                then();
            };
        return;
    }
    // A panel still rolling down is first brought to its full frame, so that `shown` below is not
    // a half-open size.
    if (m_popping)
        finishAnimation();
    if (!m_poppedUp) {
        if (then)
            then();
        return;
    }
    m_popping = true;
    m_rollingUp = true;
    const QRect shown = m_window->geometry();
    animatePanel(QRect(shown.topLeft(), QSize(shown.width(), 0)), [this, shown, then] {
        m_rollingUp = false;
        m_messageLabel->clear();
        m_messageLabel->hide();
        m_window->hide();
        // The full frame is restored only after hiding, so it is not seen jumping back open.
        m_window->setGeometry(shown);
        WindowSizeLock::unlock(m_host);
        // Both flags are cleared before the focus moves and `then` runs, so either may open the
        // panel again.
        m_popping = false;
        m_poppedUp = false;
        if (m_previousFocus && m_previousFocus->isVisible())
            m_previousFocus->setFocus(Qt::PopupFocusReason);
        if (then)
            then();
    });
}

void PopUpEditor::animatePanel(const QRect &frame, std::function<void()> then)
{
    if (s_animationDuration <= 0) {
        m_window->setGeometry(frame);
        if (then)
            then();
        return;
    }
    m_animation->stop();
    m_animation->setDuration(s_animationDuration);
    m_animation->setStartValue(m_window->geometry());
    m_animation->setEndValue(frame);
    m_animationDone = std::move(then);
    m_animation->start();
}

void PopUpEditor::finishAnimation()
{
    // Stopping by hand does not emit finished, so the end frame and the pending callback are
    // applied here.
    if (m_animation->state() == QAbstractAnimation::Stopped && !m_animationDone)
        return;
    m_animation->stop();
    m_window->setGeometry(m_animation->endValue().toRect());
    if (auto done = std::exchange(m_animationDone, nullptr))
        done();
}

// ---- outcome ----

bool PopUpEditor::commitEditing(QString *)
{
    return true;
}

void PopUpEditor::acceptValue(QWidget *sender)
{
    if (!m_poppedUp)
        return;
    QString reason;
    // The caller's check runs only after the editor has committed, so it sees the new values. Its
    // answer replaces `reason`, and an empty one means accepted.
    if (!commitEditing(&reason) || (m_acceptCheck && !(reason = m_acceptCheck(*this)).isEmpty())) {
        showRefusal(reason);
        return;
    }
    if (!popDownEditorFor(sender))
        return;
    rollUp([this] { performAcceptCallback(); });
}

void PopUpEditor::cancelValue(QWidget *sender)
{
    if (!m_poppedUp)
        return;
    // An override can refuse a cancel as well; the panel then stays open and the cancel callback
    // does not run.
    if (!popDownEditorFor(sender))
        return;
    rollUp([this] { performCancelCallback(); });
}

void PopUpEditor::performAcceptCallback()
{
    if (m_acceptCallback)
        m_acceptCallback(*this);
}

void PopUpEditor::performCancelCallback()
{
    if (m_cancelCallback)
        m_cancelCallback(*this);
}

int PopUpEditor::animationDuration()
{
    return s_animationDuration;
}

void PopUpEditor::setAnimationDuration(int milliseconds)
{
    s_animationDuration = milliseconds;
}
