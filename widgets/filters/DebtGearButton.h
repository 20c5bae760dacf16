#pragma once

#include "widgets/filters/MenuButton.h"

class DebtViewChooser;

// The debt pane's gear: switches between the simple and the complex view of a debt and records
// whether the complex view is always to be used.
class DebtGearButton : public MenuButton
{
    Q_OBJECT
public:
    static inline const QString AlwaysComplexKey = QStringLiteral("alwaysUseComplexDebtView");
    static inline const QString ComplexNotice =
        QStringLiteral("This debt is complex and\ncannot be viewed in the simple view");
    static inline const QString SwitchToSimpleTitle = QStringLiteral("Switch to simple view");
    static inline const QString SwitchToComplexTitle = QStringLiteral("Switch to complex view");
    static inline const QString SimpleWhenPossibleTitle = QStringLiteral("Use simple view when possible");
    static inline const QString AlwaysComplexTitle = QStringLiteral("Always use complex view");

    using MenuButton::MenuButton;

    DebtViewChooser *debtViewController() const { return m_debtView; }
    void setDebtViewController(DebtViewChooser *debtView) { m_debtView = debtView; }

    QMenu *contextMenu();
    QMenu *buildMenu() override { return contextMenu(); }
    // Tag 0 records "always complex" and switches to the complex view; any other tag records
    // "simple when possible" and leaves the view as it is.
    void toggleComplexity(int tag);

private:
    bool alwaysComplex() const;

    DebtViewChooser *m_debtView = nullptr;
};
