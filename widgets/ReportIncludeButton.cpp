/*
 * Builds the menu of report filters and carries out the choices made in it. contextMenu reads the
 * stored maps, fills in missing switches, writes them back and connects each entry to apply. apply
 * reads the maps again, changes its own copies and stores them before it emits choicesChanged.
 * Event switches and funding-source switches share one metadata map, so a choice on one side
 * usually has to adjust the other. Building the menu first matters, because most choices skip a
 * kind that has no dictionary yet.
 */
#include "widgets/ReportIncludeButton.h"

#include "document/CorvalenDocument.h"
#include "foundation/ActionObject.h"
#include "widgets/MenuMarks.h"
#include "widgets/ReportView.h"

#include <QMenu>
#include <QMouseEvent>
#include <QSet>

namespace {

using Choice = ReportIncludeButton::Choice;

// The order of the submenus. These are entity names plus FundingSourcesKey; a group whose key is
// not listed here is not added to the menu.
const char *const GroupOrder[] = {"Debt", "Expense", "Income", "Account", "Transfer", "dna"};

QString entityOf(const ActionObject &item)
{
    return item.entity()->name();
}

// The row choices being edited: the per-kind event switches and the funding-source switches.
struct Choices
{
    // Maps an entity name to a map from event name to bool; the funding sources sit in the same
    // map under FundingSourcesKey. Events are keyed by name, so two items of one kind with the
    // same event name share a switch.
    QVariantMap included;
    // A working copy of the funding-source map, which has to be put back into included before
    // storing.
    QVariantMap sources;

    bool hasEntity(const ActionObject &item) const { return included.contains(entityOf(item)); }
    QVariant entry(const ActionObject &item) const
    {
        return included.value(entityOf(item)).toMap().value(item.eventName());
    }
    // Writing for a kind without its dictionary does nothing.
    void setEntry(const ActionObject &item, bool value)
    {
        if (!hasEntity(item))
            return;
        // QVariantMap hands out copies, so the inner map is read, changed and inserted again;
        // changing the copy alone would lose the switch.
        QVariantMap events = included.value(entityOf(item)).toMap();
        events.insert(item.eventName(), value);
        included.insert(entityOf(item), events);
    }
    bool isVisible(const ActionObject &item) const
    {
        return item.canSetReportVisibility() && entry(item).toBool();
    }
};

void addAll(QSet<QString> &set, const QStringList &names)
{
    for (const QString &name : names)
        set.insert(name);
}

} // namespace

ReportIncludeButton::ReportIncludeButton(CorvalenDocument &document, QWidget *parent)
    : QPushButton(QStringLiteral("Show…"), parent), m_document(document)
{
    setToolTip(QStringLiteral("Choose which events the report shows"));
}

QList<ActionObject *> ReportIncludeButton::scheduledItems() const
{
    QList<ActionObject *> items;
    for (ManagedObject *object : ActionObject::retrieveAllFromContext(m_document.managedObjectContext()))
        if (auto *item = dynamic_cast<ActionObject *>(object))
            items.append(item);
    return items;
}

// Sources are switched by name, so two with the same name share one switch.
QStringList ReportIncludeButton::fundingSourceNames() const
{
    QStringList names;
    for (ManagedObject *source : m_document.debtsAndAccounts())
        names.append(source->value(QStringLiteral("name")).toString());
    return names;
}

bool ReportIncludeButton::isItemVisible(const ActionObject &item) const
{
    // sources can stay empty here, since isVisible looks only at included.
    Choices choices;
    choices.included = m_document.metadataValueForKey(IncludedRowsKey).toMap();
    return choices.isVisible(item);
}

// Gives, for example, "debts" for "Debt", "funding sources" for FundingSourcesKey, and "account
// interest" and "income" without a plural s.
QString ReportIncludeButton::groupTitle(const QString &group)
{
    QString display = group == u"Account"          ? QStringLiteral("Account Interest")
                      : group == FundingSourcesKey ? QStringLiteral("Funding Source")
                                                   : group;
    display = display.toLower();
    if (display != u"account interest" && display != u"income")
        display += u's';
    return display;
}

void ReportIncludeButton::mousePressEvent(QMouseEvent *event)
{
    // The base class handler is not called, so a mouse press opens the menu without putting the
    // button into its pressed state.
    QMenu *menu = contextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())));
    event->accept();
}

// Groups are gathered while the items are walked and added to the menu afterwards, because a
// group's check state is known only once its last entry is counted. The menu is returned unshown,
// and the caller decides when it is deleted; the submenus are its children and go with it.
QMenu *ReportIncludeButton::contextMenu(QWidget *parent)
{
    auto *menu = new QMenu(QStringLiteral("Contextual Menu"), parent);
    // Without this, a group that has no entries any more would keep reporting its state from the
    // previous build.
    m_groupStates.clear();
    QVariantMap included = m_document.metadataValueForKey(IncludedRowsKey).toMap();
    struct Group
    {
        QMenu *submenu = nullptr;
        int total = 0;
        int shown = 0;
    };
    QMap<QString, Group> groups;
    // Creates a group's submenu on first use, so a group exists only when it has at least one
    // entry. The key is captured by value because the actions fire long after this call has
    // returned.
    auto groupFor = [&](const QString &key) -> Group & {
        Group &group = groups[key];
        if (!group.submenu) {
            group.submenu = new QMenu(QStringLiteral("%1 menu").arg(key), menu);
            connect(group.submenu->addAction(QStringLiteral("All")), &QAction::triggered, this,
                    [this, key] { apply(Choice::GroupAll, key); });
            connect(group.submenu->addAction(QStringLiteral("None")), &QAction::triggered, this,
                    [this, key] { apply(Choice::GroupNone, key); });
            group.submenu->addSeparator();
        }
        return group;
    };
    auto addItem = [&](Group &group, const QString &title, bool on, std::function<void()> action) {
        QAction *entry = group.submenu->addAction(title);
        entry->setCheckable(true);
        entry->setChecked(on);
        // The action takes no checked state from the entry: apply flips the stored value instead,
        // so the defaults filled in below must be stored before an entry is triggered.
        connect(entry, &QAction::triggered, this, std::move(action));
        ++group.total;
        group.shown += on ? 1 : 0;
    };

    for (ActionObject *item : scheduledItems()) {
        if (!item->canSetReportVisibility() || item->isArchivedObject())
            continue;
        const QString entity = entityOf(*item);
        QVariantMap events = included.value(entity).toMap();
        // A new event starts shown. Storing that is needed because isVisible and apply read a
        // missing entry as off, and the insert below also creates the kind's dictionary that
        // setEntry requires.
        if (!events.contains(item->eventName()))
            events.insert(item->eventName(), true);
        included.insert(entity, events);
        // The item is captured as a plain pointer, so it must still exist when the entry is
        // triggered.
        addItem(groupFor(entity), item->eventName(), events.value(item->eventName()).toBool(),
                [this, item] { apply(Choice::Event, {}, item); });
    }
    QVariantMap sources = included.value(FundingSourcesKey).toMap();
    for (const QString &name : fundingSourceNames()) {
        if (!sources.contains(name))
            sources.insert(name, true);
        addItem(groupFor(FundingSourcesKey), name, sources.value(name).toBool(),
                [this, name] { apply(Choice::FundingSource, name); });
    }
    included.insert(FundingSourcesKey, sources);
    m_document.setMetadataValue(included, IncludedRowsKey);

    for (const char *key : GroupOrder) {
        const QString group = QString::fromLatin1(key);
        if (!groups.contains(group))
            continue;
        const Group &g = groups[group];
        // With three entries, none shown gives Unchecked, three give Checked, and one or two give
        // PartiallyChecked. total is at least 1 here, so the first test cannot hide a full group.
        const Qt::CheckState state = g.shown == 0         ? Qt::Unchecked
                                     : g.shown == g.total ? Qt::Checked
                                                          : Qt::PartiallyChecked;
        m_groupStates.insert(group, state);
        g.submenu->setTitle(groupTitle(group));
        g.submenu->setIcon(MenuMarks::icon(state));
        menu->addMenu(g.submenu);
    }
    if (menu->actions().isEmpty())
        menu->addAction(QStringLiteral("no events to filter"))->setEnabled(false);

    menu->addSeparator();
    const QVariantMap rowLevel = m_document.metadataValueForKey(RowLevelKey).toMap();
    const std::pair<const char *, Choice> commands[] = {
        {"Include all", Choice::IncludeAll},
        {"Include only debts", Choice::IncludeOnlyDebts},
        {"Include only entries with overpayments", Choice::OverpaymentsOnly},
        {"Include none", Choice::IncludeNone}};
    for (const auto &[title, choice] : commands) {
        QAction *entry = menu->addAction(QString::fromLatin1(title));
        if (choice == Choice::OverpaymentsOnly) {
            entry->setCheckable(true);
            entry->setChecked(rowLevel.value(OverpaymentsOnlyKey).toBool());
        }
        // The init capture copies choice, as a structured binding cannot be captured by name
        // before C++20.
        connect(entry, &QAction::triggered, this, [this, choice = choice] { apply(choice); });
    }
    menu->addSeparator();
    QAction *colors = menu->addAction(QStringLiteral("color code rows"));
    colors->setCheckable(true);
    colors->setChecked(m_document.metadataValueForKey(ReportView::ColorCodedRowsKey).toBool());
    connect(colors, &QAction::triggered, this, [this] { apply(Choice::ColorCode); });
    return menu;
}

// Works on copies of the stored maps and writes them back together after the switch. A case that
// returns early therefore changes nothing in the row choices.
void ReportIncludeButton::apply(Choice choice, const QString &key, ActionObject *chosen)
{
    // Colour coding lives under its own key as 0 or 1, so this branch leaves before the row
    // choices are read.
    if (choice == Choice::ColorCode) {
        const bool on = m_document.metadataValueForKey(ReportView::ColorCodedRowsKey).toBool();
        m_document.setMetadataValue(on ? 0 : 1, ReportView::ColorCodedRowsKey);
        emit choicesChanged();
        return;
    }
    Choices c;
    c.included = m_document.metadataValueForKey(IncludedRowsKey).toMap();
    c.sources = c.included.value(FundingSourcesKey).toMap();
    QVariantMap rowLevel = m_document.metadataValueForKey(RowLevelKey).toMap();
    const QList<ActionObject *> items = scheduledItems();
    const QStringList sources = fundingSourceNames();
    // Decides every funding source: those in the set go on and the rest go off. setNames, by
    // contrast, touches only the names it is given.
    auto setSources = [&](const QSet<QString> &shown) {
        for (const QString &name : sources)
            c.sources.insert(name, shown.contains(name));
    };
    auto setNames = [&](const QStringList &names, bool value) {
        for (const QString &name : names)
            c.sources.insert(name, value);
    };
    auto applyGroup = [&](const QString &group, bool value) {
        // Switching all funding sources switches the events of every kind with them, so no visible
        // event is left with its source off.
        if (group == FundingSourcesKey) {
            for (const QString &name : sources)
                c.sources.insert(name, value);
            for (ActionObject *item : items)
                c.setEntry(*item, value);
            return;
        }
        // A source may serve several groups. If Debt is switched off and its items use Checking
        // and Savings while a visible Income item uses Checking, Checking stays on and Savings
        // goes off. Sources in neither set keep their value.
        QSet<QString> touched, stillShown;
        for (ActionObject *item : items) {
            if (entityOf(*item) == group) {
                c.setEntry(*item, value);
                addAll(touched, item->associatedAccounts());
            } else if (c.isVisible(*item)) {
                addAll(stillShown, item->associatedAccounts());
            }
        }
        for (const QString &name : sources) {
            // This test comes first so that a source still used by a visible item of another group
            // wins over the group's new value.
            if (stillShown.contains(name))
                c.sources.insert(name, true);
            else if (touched.contains(name))
                c.sources.insert(name, value);
        }
    };

    switch (choice) {
    case Choice::IncludeAll:
    case Choice::IncludeNone:
        for (ActionObject *item : items) {
            c.setEntry(*item, choice == Choice::IncludeAll);
            setNames(item->associatedAccounts(), choice == Choice::IncludeAll);
        }
        break;
    case Choice::IncludeOnlyDebts: {
        QSet<QString> named;
        for (ActionObject *item : items) {
            const bool debt = entityOf(*item) == u"Debt";
            c.setEntry(*item, debt);
            if (debt)
                addAll(named, item->associatedAccounts());
        }
        // Sources that no debt item names are switched off, even if they were on before.
        setSources(named);
        break;
    }
    case Choice::OverpaymentsOnly:
        rowLevel.insert(OverpaymentsOnlyKey, !rowLevel.value(OverpaymentsOnlyKey).toBool());
        break;
    case Choice::Group: {
        // One switch that is off, or has no entry, turns the whole group on; only a group that is
        // fully on is turned off. Two on and one off thus become three on, and the next toggle
        // gives three off.
        bool anyOff = false;
        if (key == FundingSourcesKey) {
            for (const QString &name : sources)
                anyOff |= !c.sources.value(name).toBool();
        } else {
            for (ActionObject *item : items)
                if (entityOf(*item) == key)
                    anyOff |= !c.entry(*item).toBool();
        }
        applyGroup(key, anyOff);
        break;
    }
    case Choice::GroupAll:
    case Choice::GroupNone:
        applyGroup(key, choice == Choice::GroupAll);
        break;
    case Choice::FundingSource: {
        // Items that use this source follow its new value. Only visible items that do not use it
        // add their accounts to shown, so a source just switched off cannot come back through
        // them.
        const bool value = !c.sources.value(key).toBool();
        QSet<QString> shown;
        if (value)
            shown.insert(key);
        for (ActionObject *item : items) {
            if (item->associatedAccounts().contains(key))
                c.setEntry(*item, value);
            else if (c.isVisible(*item))
                addAll(shown, item->associatedAccounts());
        }
        setSources(shown);
        break;
    }
    case Choice::Event: {
        // Without an item there is nothing to flip, so nothing is stored and no signal is sent.
        if (!chosen)
            return;
        // Writes the map directly instead of through setEntry, so it also works for a kind that
        // has no dictionary yet; a missing event reads as off and is switched on.
        QVariantMap events = c.included.value(entityOf(*chosen)).toMap();
        events.insert(chosen->eventName(), !events.value(chosen->eventName()).toBool());
        c.included.insert(entityOf(*chosen), events);
        // The sources are recomputed from all visible items, the flipped one included, so a source
        // goes off once its last visible item does.
        QSet<QString> shown;
        for (ActionObject *item : items)
            if (c.isVisible(*item))
                addAll(shown, item->associatedAccounts());
        setSources(shown);
        break;
    }
    // Handled before the switch; the case is here so that every Choice is covered.
    case Choice::ColorCode:
        break;
    }
    // Puts the working copy back; without this the source changes made above would be lost.
    c.included.insert(FundingSourcesKey, c.sources);
    m_document.setMetadataValue(c.included, IncludedRowsKey);
    m_document.setMetadataValue(rowLevel, RowLevelKey);
    // Sent after both maps are stored, so a receiver that calls isItemVisible sees the new
    // choices.
    emit choicesChanged();
    m_document.updateChangeCount();
}
