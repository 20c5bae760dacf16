/*
 * Offers a menu of plans on a mouse press and keeps the choice as a map from report name to 1 or 0
 * in the document's metadata. The button holds no copy: check marks and group states are read from
 * the document, and both toggles read the map, change it and write it back whole through store().
 * Entries under other names therefore survive a change.
 */
#include "widgets/GraphIncludeButton.h"

#include "document/CorvalenDocument.h"
#include "finance/plans/Report.h"
#include "widgets/MenuMarks.h"

#include <QMenu>
#include <QMouseEvent>

namespace {
constexpr int PlanCount = 22;
// Plans 0 to 20 are sorted into the speed groups; this last one stands outside them, directly in
// the menu, and group toggles leave it alone.
constexpr int MinimumOnlyPlan = 21;
} // namespace

GraphIncludeButton::GraphIncludeButton(CorvalenDocument &document, std::function<bool()> running,
                                       QWidget *parent)
    : QPushButton(QStringLiteral("Plans…"), parent), m_document(document), m_running(std::move(running))
{
}

void GraphIncludeButton::mousePressEvent(QMouseEvent *event)
{
    // The base class is not called, so the button neither goes down nor emits clicked(); the menu
    // opens on the press itself.
    event->accept();
    // An empty function counts as not running.
    if (m_running && m_running()) {
        m_document.displaySheetWith(
            QStringLiteral("Currently graphing"),
            QStringLiteral(
                "Cancel the current graphing operation before attempting to change which plans to graph."));
        return;
    }
    QMenu *menu = contextMenu(this);
    // popup() returns at once, so the menu has to delete itself on closing; otherwise each press
    // would leave another one under the button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())));
}

// A plan with no entry in the map yields false and so counts as not included.
bool GraphIncludeButton::isIncluded(int plan) const
{
    return m_document.metadataValueForKey(IncludedGraphsKey)
        .toMap()
        .value(Report::nameOfReport(plan))
        .toBool();
}

Qt::CheckState GraphIncludeButton::speedState(int speed) const
{
    int total = 0, on = 0;
    for (int plan = 0; plan < MinimumOnlyPlan; ++plan) {
        if (Report::speedOfReport(plan) != speed)
            continue;
        ++total;
        on += isIncluded(plan) ? 1 : 0;
    }
    // Testing for none first makes a group without plans unchecked, not checked. With 2 of 5 plans
    // on, the group is partially checked.
    return on == 0 ? Qt::Unchecked : on == total ? Qt::Checked : Qt::PartiallyChecked;
}

QMenu *GraphIncludeButton::contextMenu(QWidget *parent)
{
    auto *menu = new QMenu(QStringLiteral("Contextual Menu"), parent);
    const char *const groups[] = {"Better performing reports", "Worse performing reports",
                                  "Indeterminate reports"};
    auto addPlan = [this](QMenu *into, int plan) {
        QAction *item = into->addAction(Report::nameOfReport(plan));
        item->setCheckable(true);
        item->setChecked(isIncluded(plan));
        connect(item, &QAction::triggered, this, [this, plan] { toggleVisible(plan); });
    };
    // The speed is also the index into the group titles, so their order must match the values of
    // speedOfReport().
    for (int speed = 0; speed < 3; ++speed) {
        QMenu *submenu =
            menu->addMenu(MenuMarks::icon(speedState(speed)), QString::fromLatin1(groups[speed]));
        connect(submenu->addAction(QStringLiteral("All / None")), &QAction::triggered, this,
                [this, speed] { toggleBySpeed(speed); });
        submenu->addSeparator();
        for (int plan = 0; plan < MinimumOnlyPlan; ++plan)
            if (Report::speedOfReport(plan) == speed)
                addPlan(submenu, plan);
    }
    addPlan(menu, MinimumOnlyPlan);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Include all")), &QAction::triggered, this,
            [this] { toggleVisible(IncludeAll); });
    connect(menu->addAction(QStringLiteral("Include none")), &QAction::triggered, this,
            [this] { toggleVisible(IncludeNone); });
    return menu;
}

void GraphIncludeButton::toggleVisible(int plan)
{
    // A number outside the known plans changes no entry, though the map is still stored.
    QVariantMap included = m_document.metadataValueForKey(IncludedGraphsKey).toMap();
    if (plan == IncludeAll || plan == IncludeNone) {
        for (int p = 0; p < PlanCount; ++p)
            included.insert(Report::nameOfReport(p), plan == IncludeAll ? 1 : 0);
    } else if (plan >= 0 && plan < PlanCount) {
        const QString name = Report::nameOfReport(plan);
        included.insert(name, included.value(name).toBool() ? 0 : 1);
    }
    store(included);
}

void GraphIncludeButton::toggleBySpeed(int speed)
{
    // Read once, before entries change. A group with 2 of 5 plans on goes off as a whole; the next
    // toggle turns all 5 on.
    const int value = speedState(speed) == Qt::Unchecked ? 1 : 0;
    QVariantMap included = m_document.metadataValueForKey(IncludedGraphsKey).toMap();
    for (int plan = 0; plan < MinimumOnlyPlan; ++plan)
        if (Report::speedOfReport(plan) == speed)
            included.insert(Report::nameOfReport(plan), value);
    store(included);
}

void GraphIncludeButton::store(const QVariantMap &included)
{
    m_document.setMetadataValue(included, IncludedGraphsKey);
    m_document.updateChangeCount();
}
