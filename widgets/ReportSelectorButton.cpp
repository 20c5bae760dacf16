/*
 * Offers the plans in a drop-down menu and announces each accepted choice through planChosen.
 * constructMenu() takes the starting plan from the host's metadata and ends in chooseReport(),
 * which updates the plan, the first menu item and the button's text together. The stored plan is
 * only read here, not written.
 */
#include "widgets/ReportSelectorButton.h"

#include "document/PaneHost.h"
#include "finance/plans/Report.h"

#include <QMenu>

ReportSelectorButton::ReportSelectorButton(PaneHost &host, QWidget *parent)
    : QToolButton(parent), m_host(host)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setMinimumWidth(240);
    // This emits planChosen before an owner can have connected to it, so the starting plan has to
    // be read from chosenPlan().
    constructMenu();
}

void ReportSelectorButton::constructMenu()
{
    const QVariant stored = m_host.metadataValueForKey(LastReportedKey);
    int current = stored.isValid() ? stored.toInt() : DefaultPlan;
    if (current < 0 || current > MinimumOnlyPlan)
        current = DefaultPlan;

    auto *menu = new QMenu(QStringLiteral("Report Selector Menu"), this);
    auto addPlan = [this](QMenu *into, int plan) {
        QAction *item = into->addAction(Report::nameOfReport(plan));
        connect(item, &QAction::triggered, this, [this, plan] { chooseReport(plan); });
        return item;
    };
    // Must be set before chooseReport() runs below, which rewrites this item and not one of the
    // menu being replaced.
    m_selectedMenuItem = addPlan(menu, current);
    menu->addSeparator();
    const char *const groups[] = {"Better performing scenarios", "Worse performing scenarios",
                                  "Indeterminate scenarios"};
    for (int speed = 0; speed < 3; ++speed) {
        QMenu *submenu = menu->addMenu(QString::fromLatin1(groups[speed]));
        for (int plan = 0; plan < MinimumOnlyPlan; ++plan)
            if (Report::speedOfReport(plan) == speed)
                addPlan(submenu, plan);
    }
    addPlan(menu, MinimumOnlyPlan);
    // Deleted only once control is back in the event loop, so a rebuild started from one of the
    // old menu's actions does not destroy it midway.
    if (QMenu *old = this->menu())
        old->deleteLater();
    setMenu(menu);
    chooseReport(current);
}

void ReportSelectorButton::chooseReport(int plan)
{
    // A number outside 0 to 21 leaves the earlier choice standing and emits nothing.
    if (plan < 0 || plan > MinimumOnlyPlan)
        return;
    m_plan = plan;
    // The first item follows the choice, so the face reads it while the groups keep every plan.
    if (m_selectedMenuItem) {
        m_selectedMenuItem->setText(Report::nameOfReport(plan));
        // The old connection carries the previous plan; left in place, one click would choose both
        // plans in turn.
        disconnect(m_selectedMenuItem, &QAction::triggered, this, nullptr);
        connect(m_selectedMenuItem, &QAction::triggered, this, [this, plan] { chooseReport(plan); });
    }
    setText(Report::nameOfReport(plan));
    emit planChosen(plan);
}
