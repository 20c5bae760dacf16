#pragma once

#include "widgets/editors/PopUpEditor.h"
#include "widgets/editors/RepeatObjectController.h"

#include <QList>
#include <QStringList>

class QComboBox;
class QPushButton;
class RepeatDateObject;
class RepeatRuleView;

// Edits the custom repeat rule of a scheduled item where its repeat rule is shown. Each custom
// rule has its own view; the editor keeps what the item refuses from being stored, and then
// neither switches to another rule's view nor closes, so the user can correct the entry.
class RepeatDateEditor : public PopUpEditor
{
    Q_OBJECT
public:
    explicit RepeatDateEditor(QWidget *hostWindow);

    RepeatDateObject *repeatDateObject() const { return m_controller.content(); }
    // A new item drops what was entered for the previous one.
    void setRepeatDateObject(RepeatDateObject *item);
    RepeatObjectController &controller() { return m_controller; }

    // The item's standard rule was just chosen at `anchor` (its repeat-rule pop-up or cell),
    // `selectedIndex` being that menu's entry: the custom entry opens the editor or, when it is
    // open, closes it; any other entry closes it and is remembered.
    void selectRepeatRule(QWidget *anchor, int selectedIndex);
    void selectRepeatRule(QComboBox *repeatRulePopUp);
    void selectRepeatRule(QAbstractItemView *view, const QModelIndex &cell, int selectedIndex);

    // Closes only when the item accepts what was entered.
    bool popDownEditorFor(QWidget *sender = nullptr) override;
    // Leaving a pane: what the item accepts is kept, the rest dropped, and the editor let go of
    // the item.
    void closeForDeactivation();

    // Shows the view of custom rule `rule`. With validation, what was entered in the present view
    // must be accepted first; a refusal keeps the present view and rule.
    bool selectViewEditorFor(int rule, bool validate = true);

    int lastCustomRule() const { return m_lastCustomRule; }
    int lastSelection() const { return m_lastSelection; }
    const QStringList &customRepeatRules() const { return m_customRepeatRules; }
    QComboBox *customFrequencyButton() const { return m_customFrequencyButton; }
    QPushButton *doneButton() const { return m_doneButton; }
    RepeatRuleView *currentView() const { return m_currentView; }
    RepeatRuleView *viewFor(int rule) const { return m_viewLookup.value(rule); }
    QWidget *editorBoxView() const { return m_box; }

    // Where the first view goes in the box, and the box's width.
    static constexpr int ViewX = 14;
    static constexpr int ViewY = 33;

protected:
    void prepareToPopUp() override;
    bool commitEditing(QString *reason) override;
    void layOutContent() override;

private:
    void storeCustomRule(int rule);
    // Places the controls under the view of height `viewHeight`; answers the box's height.
    int layOutBox(int viewHeight);
    void showView(RepeatRuleView *view);

    RepeatObjectController m_controller;
    QWidget *m_box;
    QWidget *m_blankView;
    QComboBox *m_customFrequencyButton;
    QPushButton *m_doneButton;
    QList<RepeatRuleView *> m_viewLookup;
    RepeatRuleView *m_currentView = nullptr;
    QStringList m_customRepeatRules;
    int m_lastCustomRule = 0;
    int m_lastSelection = 0;
};
