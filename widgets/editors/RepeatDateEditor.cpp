/*
 * Edits an item's custom repeat rule in a dark box that holds one prebuilt view per rule and shows
 * one at a time. The rule number ties everything together: it is the index in the pop-up, the
 * index in m_viewLookup and the value stored on the item. Typed values pass through m_controller,
 * which is asked to commit before the rule changes or the panel closes. Switching views lays the
 * box out at its final size first and then animates only the panel around it.
 */
#include "widgets/editors/RepeatDateEditor.h"

#include "finance/UndoGroup.h"
#include "foundation/RepeatDateObject.h"
#include "foundation/repeat/RepeatRule.h"
#include "platform/store/ObjectContext.h"
#include "widgets/OpaqueView.h"
#include "widgets/editors/EditorWindow.h"
#include "widgets/editors/RepeatRuleView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int Margin = 14;
constexpr int Gap = 8;
constexpr int BoxWidth = Margin + RepeatRuleView::Width + Margin;
const QString BoxStyle = QStringLiteral(
    "#editorBox QLabel { color: white; }"
    "#editorBox QToolButton { color: white; background: rgba(255, 255, 255, 30);"
    "  border: 1px solid rgba(255, 255, 255, 90); border-radius: 3px; min-width: 24px; min-height: 20px; }"
    "#editorBox QToolButton:checked { background: #3d7fd9; border-color: #8fb8ef; }");
} // namespace

RepeatDateEditor::RepeatDateEditor(QWidget *hostWindow)
    : PopUpEditor(hostWindow), m_controller(this), m_box(new OpaqueView), m_blankView(new QWidget),
      m_customFrequencyButton(new QComboBox), m_doneButton(new QPushButton(QStringLiteral("Done")))
{
    // Must match the #editorBox selector in BoxStyle, or none of its rules apply.
    m_box->setObjectName(QStringLiteral("editorBox"));
    m_box->setStyleSheet(BoxStyle);
    window()->setDrawsBackground(false);

    // The position in this list is the rule number that gets stored, so reordering entries would
    // change what existing items mean.
    m_customRepeatRules = {QStringLiteral("Daily"),
                           QStringLiteral("Weekly"),
                           QStringLiteral("Monthly"),
                           QStringLiteral("Yearly"),
                           QStringLiteral("Monthly, by weekday"),
                           QStringLiteral("Monthly, by last weekday")};
    m_customFrequencyButton->setParent(m_box);
    m_customFrequencyButton->addItems(m_customRepeatRules);
    m_customFrequencyButton->setGeometry(Margin, 4, RepeatRuleView::Width, 25);
    m_blankView->setParent(m_box);
    m_blankView->hide();
    for (int rule = 0; rule < m_customRepeatRules.size(); ++rule) {
        auto *view = new RepeatRuleView(rule, m_controller, m_box);
        view->hide();
        m_viewLookup.append(view);
    }
    messageLabel()->setParent(m_box);
    // Light enough to read on the dark panel.
    messageLabel()->setStyleSheet(QStringLiteral("color: #ff9e94;"));
    m_doneButton->setParent(m_box);
    m_doneButton->setDefault(true);
    // Gives the box a size before setContent() fits the panel to it; no view is shown yet, hence
    // height 0.
    layOutBox(0);
    setContent(m_box, m_customFrequencyButton);

    // activated comes only from the user's choice, so the setCurrentIndex() calls below do not
    // lead back here.
    connect(m_customFrequencyButton, &QComboBox::activated, this,
            [this](int rule) { selectViewEditorFor(rule); });
    connect(m_doneButton, &QPushButton::clicked, this, [this] { acceptValue(m_doneButton); });
    // There is no current view until showView() has finished once.
    connect(&m_controller, &RepeatObjectController::valuesChanged, this, [this] {
        if (m_currentView)
            m_currentView->showValues();
    });
}

void RepeatDateEditor::setRepeatDateObject(RepeatDateObject *item)
{
    if (item != m_controller.content())
        m_controller.setContent(item);
}

// ---- the item's standard menu ----

void RepeatDateEditor::selectRepeatRule(QWidget *anchor, int selectedIndex)
{
    RepeatDateObject *item = repeatDateObject();
    if (!item)
        return;
    const bool custom = item->repeatRule() == RepeatRule::Custom;
    if (custom && !poppedUp())
        popUpEditorFor(anchor);
    else if (poppedUp())
        popDownEditorFor(anchor);
    if (!custom)
        m_lastSelection = selectedIndex;
}

void RepeatDateEditor::selectRepeatRule(QComboBox *repeatRulePopUp)
{
    if (repeatRulePopUp)
        selectRepeatRule(repeatRulePopUp, repeatRulePopUp->currentIndex());
}

void RepeatDateEditor::selectRepeatRule(QAbstractItemView *view, const QModelIndex &cell, int selectedIndex)
{
    RepeatDateObject *item = repeatDateObject();
    if (!item)
        return;
    const bool custom = item->repeatRule() == RepeatRule::Custom;
    if (custom && !poppedUp())
        popUpEditorFor(view, cell);
    else if (poppedUp())
        popDownEditorFor(view);
    if (!custom)
        m_lastSelection = selectedIndex;
}

// ---- showing and closing ----

void RepeatDateEditor::prepareToPopUp()
{
    // Clamps a stored number that has no view: with six views, 9 becomes 5 and -3 becomes 0.
    // selectViewEditorFor() then stores the clamped number on the item.
    if (RepeatDateObject *item = repeatDateObject())
        selectViewEditorFor(qBound(0, item->customRepeatRule(), int(m_viewLookup.size()) - 1));
}

bool RepeatDateEditor::commitEditing(QString *reason)
{
    return m_controller.commitEditing(reason);
}

// Cancelling and closing from the menu commit the fields here, so a value the controller refuses
// keeps the panel open in those cases too. An accept has already committed once in commitEditing()
// before it arrives.
bool RepeatDateEditor::popDownEditorFor(QWidget *sender)
{
    if (!poppedUp())
        return true;
    QString reason;
    if (!m_controller.commitEditing(&reason)) {
        showRefusal(reason);
        return false;
    }
    return PopUpEditor::popDownEditorFor(sender);
}

void RepeatDateEditor::closeForDeactivation()
{
    // This close must not be refused, so values that cannot be committed are dropped and the base
    // version is called directly, past the override that could answer false. The item is let go
    // last because the commit still needs it; the roll may still be running then.
    if (!m_controller.commitEditing(nullptr))
        m_controller.discardEditing();
    PopUpEditor::popDownEditorFor(nullptr);
    setRepeatDateObject(nullptr);
}

// ---- switching views ----

bool RepeatDateEditor::selectViewEditorFor(int rule, bool validate)
{
    if (rule < 0 || rule >= m_viewLookup.size())
        return false;
    // The fields belong to the rule still shown, so they are committed before the rule changes. If
    // Weekly (1) is shown and Monthly (2) is picked, a refusal puts the pop-up back to 1 and
    // leaves the item's rule alone.
    if (validate) {
        QString reason;
        if (!m_controller.commitEditing(&reason)) {
            // The item still follows the rule shown; the pop-up goes back to it.
            const QSignalBlocker quiet(m_customFrequencyButton);
            m_customFrequencyButton->setCurrentIndex(m_lastCustomRule);
            showRefusal(reason);
            return false;
        }
    }
    m_lastCustomRule = rule;
    {
        const QSignalBlocker quiet(m_customFrequencyButton);
        m_customFrequencyButton->setCurrentIndex(rule);
    }
    // The rule is stored before showView() so that the new view reads its values from an item that
    // already follows it. The old refusal is cleared first too, so that the box height is worked
    // out without the message.
    storeCustomRule(rule);
    showRefusal(QString());
    showView(m_viewLookup[rule]);
    return true;
}

void RepeatDateEditor::storeCustomRule(int rule)
{
    RepeatDateObject *item = repeatDateObject();
    // Leaving here when nothing changes avoids opening an undo group with no change in it.
    if (!item || item->customRepeatRule() == rule)
        return;
    // The group has to stay in scope until setValue() has run. An item without a context gets a
    // null undo manager.
    UndoGroup group(item->context() ? item->context()->undoManager() : nullptr,
                    QStringLiteral("Repeat Rule"));
    item->setValue(rule, RepeatDateObject::CustomRepeatRuleKey.name());
}

void RepeatDateEditor::showView(RepeatRuleView *view)
{
    // The first view has no predecessor, so the blank starts at the view position with height 0.
    const QRect current =
        m_currentView ? m_currentView->geometry() : QRect(ViewX, ViewY, RepeatRuleView::Width, 0);
    view->move(current.topLeft());
    // The blank stands in while the panel changes size, so no half-drawn view shows.
    m_blankView->setGeometry(current);
    m_blankView->show();
    if (m_currentView && m_currentView != view)
        m_currentView->hide();
    const int height = layOutBox(view->height());
    // Runs when the panel has its new size. Until then m_currentView is still the old view,
    // although that one is already hidden.
    const auto finish = [this, view] {
        m_currentView = view;
        view->showValues();
        view->show();
        m_blankView->hide();
    };
    // Before the panel is shown there is nothing to animate; popUpAt() reads the content size
    // afterwards and sets the frame.
    if (!poppedUp()) {
        window()->refitContent();
        finish();
        return;
    }
    // The panel keeps its top edge and grows or shrinks by the difference between the views.
    window()->refitContent();
    // Near the bottom the panel also moves up: in bounds 600 high starting at 0, a panel at y =
    // 300 that grows to 350 goes to y = 250.
    const QRect target =
        panelFrame(QRect(window()->pos(), QSize(1, 1)), QSize(BoxWidth, height), placementBounds());
    animatePanel(target, finish);
}

// Called by showRefusal() before the panel is refitted, so the box gains or loses the room for the
// message in time.
void RepeatDateEditor::layOutContent()
{
    layOutBox(m_currentView ? m_currentView->height() : 0);
}

// Stacks the view, the message if there is one, and the button from the top down. With a view 100
// high and a message 20 high, the message starts at ViewY + 108 and the button at ViewY + 136.
int RepeatDateEditor::layOutBox(int viewHeight)
{
    int y = ViewY + viewHeight + Gap;
    QLabel *message = messageLabel();
    if (!message->isHidden() && !message->text().isEmpty()) {
        const int messageHeight = message->heightForWidth(RepeatRuleView::Width);
        message->setGeometry(Margin, y, RepeatRuleView::Width, messageHeight);
        y += messageHeight + Gap;
    }
    const QSize button = m_doneButton->sizeHint();
    m_doneButton->setGeometry(BoxWidth - Margin - button.width(), y, button.width(), button.height());
    const int height = y + button.height() + 10;
    // The fixed size keeps adjustSize() in refitContent() from choosing another one.
    m_box->setFixedSize(BoxWidth, height);
    return height;
}
