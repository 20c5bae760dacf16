/*
 * Builds the gear's menu from the pane's present state: an entry about switching views when there
 * is a pane, then two choices for the stored preference. The preference is kept in the pane's
 * document and read again for each menu. The pane is a plain pointer, so it must be cleared before
 * the pane is destroyed.
 */
#include "widgets/filters/DebtGearButton.h"

#include "document/PaneHost.h"
#include "widgets/filters/DebtViewChooser.h"

#include <QMenu>

bool DebtGearButton::alwaysComplex() const
{
    // Without a pane the answer is false, so the menu ticks the simple choice.
    return m_debtView && m_debtView->chooserDocument().metadataValueForKey(AlwaysComplexKey).toBool();
}

QMenu *DebtGearButton::contextMenu()
{
    auto *menu = new QMenu(MenuTitle, this);
    if (m_debtView) {
        if (!m_debtView->displayingComplexView()) {
            connect(menu->addAction(SwitchToComplexTitle), &QAction::triggered, this,
                    [this] { m_debtView->chooseComplex(); });
        } else if (m_debtView->debtIsComplex()) {
            // Disabled, as it only explains why no switch is offered.
            menu->addAction(ComplexNotice)->setEnabled(false);
        } else {
            connect(menu->addAction(SwitchToSimpleTitle), &QAction::triggered, this,
                    [this] { m_debtView->chooseSimple(); });
        }
    }
    menu->addSeparator();
    const bool always = alwaysComplex();
    const struct
    {
        const QString &title;
        int tag;
        bool checked;
    } choices[] = {{SimpleWhenPossibleTitle, 1, !always}, {AlwaysComplexTitle, 0, always}};
    for (const auto &choice : choices) {
        QAction *item = menu->addAction(choice.title);
        item->setData(choice.tag);
        item->setCheckable(true);
        item->setChecked(choice.checked);
        connect(item, &QAction::triggered, this, [this, tag = choice.tag] { toggleComplexity(tag); });
    }
    return menu;
}

void DebtGearButton::toggleComplexity(int tag)
{
    if (!m_debtView)
        return;
    const bool always = tag == 0;
    // Stored before the switch, so code run by chooseComplex already finds the new preference.
    m_debtView->chooserDocument().setMetadataValue(always, AlwaysComplexKey);
    if (always)
        m_debtView->chooseComplex();
}
