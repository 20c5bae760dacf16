#pragma once

#include <QWidget>

class MaskToggleGrid;
class QComboBox;
class QSpinBox;
class RepeatObjectController;

// The controls of one custom repeat rule: every N units, and the choices that rule uses of the
// item (weekdays, days of the month, months, weekday codes from the start or the end of the
// month). They edit the item through the editor's controller, so nothing is stored until the
// editor commits.
class RepeatRuleView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 252;

    RepeatRuleView(int customRule, RepeatObjectController &controller, QWidget *parent = nullptr);

    int customRule() const { return m_rule; }
    // Shows the controller's present values.
    void showValues();

    QSpinBox *multiplierField() const { return m_multiplier; }
    MaskToggleGrid *weekdays() const { return m_weekdays; }
    MaskToggleGrid *months() const { return m_months; }
    MaskToggleGrid *days() const { return m_days; }
    QComboBox *weekendChoice() const { return m_weekend; }

private:
    void addDays(class QVBoxLayout *layout);
    void addWeekdayCodes(class QVBoxLayout *layout, bool fromEnd);
    void addWeekendChoice(class QVBoxLayout *layout);
    void watch(MaskToggleGrid *grid, const QString &key);

    int m_rule;
    RepeatObjectController &m_controller;
    QSpinBox *m_multiplier;
    MaskToggleGrid *m_weekdays = nullptr;
    MaskToggleGrid *m_months = nullptr;
    MaskToggleGrid *m_days = nullptr;
    QComboBox *m_weekend = nullptr;
};
