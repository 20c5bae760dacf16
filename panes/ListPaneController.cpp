/*
 * Builds a pane around one array controller and one table, and gives subclasses the tools to
 * describe its columns and double-click actions. The constructor makes the widgets and connects
 * them, then the subclass calls setColumns, which loads the entity and attaches the table to the
 * controller. A double click goes from the cell to its column's key path, then to the action
 * registered for that path, which may open a menu or an editor. Export reads the same columns and
 * arranged objects as the table. The controller belongs to this class and the widgets to the view,
 * so their ties are cut on destruction.
 */
#include "panes/ListPaneController.h"

#include "document/CorvalenDocument.h"
#include "foundation/RepeatDateObject.h"
#include "panes/ArrayController.h"
#include "platform/CurrencyFormatter.h"
#include "platform/Error.h"
#include "platform/UserDefaults.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectContext.h"
#include "widgets/ColoredTableView.h"
#include "widgets/MoneyCellDelegate.h"
#include "widgets/ObjectItemRoles.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

ListPaneController::ListPaneController(CorvalenDocument &document, const QString &className,
                                       const QString &entity)
    : ViewController(document, className, entity), m_document(document), m_entity(entity),
      m_controller(std::make_unique<ArrayController>(document.managedObjectContext(), &document))
{
    // The widgets below are children of this view, and the members keep plain pointers to them.
    // The view is handed over by setView at the end, once everything is in place.
    auto view = std::make_unique<QWidget>();
    view->setObjectName(className);
    m_layout = new QVBoxLayout(view.get());
    m_totalLabel = new QLabel(view.get());
    m_totalLabel->setObjectName(QStringLiteral("totalLabel"));
    m_totalLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_layout->addWidget(m_totalLabel);

    m_table = new ColoredTableView(view.get());
    m_table->setObjectName(QStringLiteral("itemsTable"));
    m_delegate = new MoneyCellDelegate(m_table);
    // Input the delegate refuses is reported through the document's error display instead of being
    // dropped without a word.
    m_delegate->setRefusalHandler([this](const QString &message) { showRefusal(message); });
    m_table->setItemDelegate(m_delegate);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_layout->addWidget(m_table, 1);

    auto *buttons = new QHBoxLayout;
    m_addButton = new QPushButton(QStringLiteral("+"), view.get());
    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_removeButton = new QPushButton(QStringLiteral("-"), view.get());
    m_removeButton->setObjectName(QStringLiteral("removeButton"));
    for (QPushButton *button : {m_addButton, m_removeButton}) {
        button->setFixedWidth(32);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    m_layout->addLayout(buttons);

    m_controller->setArchivedItems(ArrayController::ArchivedItems::FollowDocument);
    m_controller->setViewController(this);
    m_controller->setAssociatedTableView(m_table);
    connect(m_table, &QAbstractItemView::doubleClicked, this, &ListPaneController::runCellAction);
    connect(m_addButton, &QPushButton::clicked, this, [this] { m_controller->add(); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { m_controller->remove(); });
    const auto updateRemove = [this] {
        m_removeButton->setEnabled(!m_controller->selectedObjects().isEmpty());
    };
    connect(m_controller.get(), &ArrayController::arrangedObjectsChanged, this, updateRemove);
    setView(std::move(view));
}

ListPaneController::~ListPaneController()
{
    // Members are destroyed before the base class, so the controller goes while the table in the
    // view still exists. Detaching it here keeps the table from using a controller that is gone.
    if (m_table)
        m_table->setAssociatedArrayController(nullptr);
}

void ListPaneController::setColumns(const QList<ListColumn> &columns)
{
    // The columns and the entity are set before the table is attached, so the table meets a
    // controller that is already configured.
    m_controller->setColumns(columns);
    m_controller->setEntityName(m_entity);
    m_table->setAssociatedArrayController(m_controller.get());
    m_table->setAutosaveName(viewKey() + QStringLiteral("Table"));
    // Right alignment is what marks a money column, so a text column aligned right would be edited
    // as currency too. In the expense pane this collects columns 1 (Amount) and 5 (Upcoming);
    // whether a cell can be edited is a separate setting of the column.
    QList<int> money;
    for (int column = 0; column < columns.size(); ++column)
        if (columns[column].alignment & Qt::AlignRight)
            money << column;
    m_delegate->setMoneyColumns(money);
    m_removeButton->setEnabled(false);
}

int ListPaneController::snapshotDuration()
{
    bool ok = false;
    // A missing or non-numeric setting leaves ok false and gives 30. A stored number is returned
    // as it is, without a range check.
    const int days = UserDefaults::standard().value(QStringLiteral("snapshotDuration")).toInt(&ok);
    return ok ? days : 30;
}

QString ListPaneController::currencyText(const QVariant &value)
{
    // An invalid value is written as a formatted zero, so a money cell isn't left blank.
    return CurrencyFormatter::shared().format(value.isValid() ? value.value<Decimal>() : Decimal());
}

ListColumn ListPaneController::moneyColumn(const QString &keyPath, const QString &title, bool editable)
{
    ListColumn column(keyPath, title, &ListPaneController::currencyText, editable);
    // Right-aligned columns are the money columns the cell delegate edits as currency.
    column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return column;
}

ViewController::ExportTable ListPaneController::exportTable(const QString &entityName) const
{
    // This list answers for its own entity and leaves other names to the base class.
    if (entityName != m_entity)
        return ViewController::exportTable(entityName);
    ExportTable table{entityName, {}, {}};
    const QList<ListColumn> &columns = m_controller->columns();
    for (const ListColumn &column : columns)
        table.headers << column.title;
    // Rows follow the arranged objects, so the export has the order and the filtering of the list
    // on screen.
    for (ManagedObject *object : m_controller->arrangedObjects()) {
        QStringList cells;
        // The key path is asked for by the copy-text role, since a column can show text from
        // another path than the one it edits, as the repeat rule column does.
        for (const ListColumn &column : columns)
            cells << column.textForValue(
                object->valueForKeyPath(column.keyPathForRole(ObjectItemRoles::CopyTextRole)));
        table.rows << cells;
    }
    return table;
}

ManagedObject *ListPaneController::firstSelectedObject() const
{
    const QList<ManagedObject *> selected = m_controller->selectedObjects();
    return selected.isEmpty() ? nullptr : selected.first();
}

void ListPaneController::addedNewObjectToController(ArrayController *controller)
{
    if (controller != m_controller.get())
        return ViewController::addedNewObjectToController(controller);
    // The new object is taken to be in the last row: with 5 rows, row 4 is edited. Without a row
    // or a "name" column the object stays added, but no editing starts.
    const int rows = m_controller->rowCount();
    const int column = m_controller->columnForKeyPath(QStringLiteral("name"));
    if (rows == 0 || column < 0)
        return;
    const QModelIndex cell = m_controller->arrangedModel()->index(rows - 1, column);
    // The cell is brought into view and made current first, so the editor opens where the user can
    // see it.
    m_table->scrollTo(cell);
    m_table->setCurrentIndex(cell);
    m_table->edit(cell);
}

void ListPaneController::withoutUndo(const std::function<void()> &refresh) const
{
    ObjectContext *context = m_document.managedObjectContext();
    // Without a context there is no undo registration to suspend, but the refresh must still run.
    if (!context)
        return refresh();
    // The suspension lasts as long as this local object, so it covers the whole refresh and ends
    // on return, also when an exception leaves the function.
    ObjectContext::UndoRegistrationSuspender suspender(*context);
    refresh();
}

void ListPaneController::showRefusal(const QString &message)
{
    m_document.displayError(Error::withMessage(message), QStringLiteral("Invalid value"));
}

void ListPaneController::setCellAction(const QString &keyPath, CellAction action)
{
    // Actions are found by exact key path, so it must equal that of the column. A second action
    // for the same path replaces the first.
    m_cellActions.insert(keyPath, std::move(action));
}

void ListPaneController::runCellAction(const QModelIndex &cell)
{
    // The column is checked before it is used as an index into the column list.
    if (!cell.isValid() || cell.column() >= m_controller->columns().size())
        return;
    const auto action = m_cellActions.constFind(m_controller->columns()[cell.column()].keyPath);
    ManagedObject *object = m_controller->arrangedObjectAt(cell.row());
    if (action == m_cellActions.constEnd() || !object)
        return;
    // The row becomes the sole selection before the action runs, so code that works on the
    // selection, such as firstSelectedObject, sees the object that was clicked.
    m_controller->setSelectedObjects({object});
    (*action)(object, cell);
}

void ListPaneController::popUpChoices(const QModelIndex &cell, const QList<ManagedObject *> &candidates,
                                      std::function<void(ManagedObject *)> choose)
{
    // deleteLater puts the deletion off until control is back in the event loop, so the old menu
    // isn't destroyed in the middle of its own handler. The QPointer turns null by itself if the
    // table has already taken the menu with it.
    if (m_choiceMenu)
        m_choiceMenu->deleteLater();
    m_choiceMenu = new QMenu(m_table);
    // popup returns at once, so each action holds its own copy of the candidate pointer and of the
    // callback for use after this function has ended.
    for (ManagedObject *candidate : candidates)
        m_choiceMenu->addAction(candidate->value(QStringLiteral("name")).toString(),
                                [candidate, choose] { choose(candidate); });
    // visualRect is in viewport coordinates, hence the mapping through the viewport and not the
    // table, whose origin also takes in the headers.
    const QRect rect = m_table->visualRect(cell);
    m_choiceMenu->popup(m_table->viewport()->mapToGlobal(rect.bottomLeft()));
}

void ListPaneController::setScheduleCellActions()
{
    setCellAction(RepeatDateObject::NextDateKey.name(), [this](ManagedObject *, const QModelIndex &cell) {
        popUpCalendarEditor(m_table, cell, RepeatDateObject::NextDateKey.name());
    });
    setCellAction(RepeatDateObject::RepeatRuleKey.name(),
                  [this](ManagedObject *object, const QModelIndex &cell) {
                      // An object that has no repeat rule fails the cast and opens no menu.
                      if (auto *item = dynamic_cast<RepeatDateObject *>(object))
                          popUpRepeatRules(cell, item);
                  });
}

void ListPaneController::popUpRepeatRules(const QModelIndex &cell, RepeatDateObject *item)
{
    if (m_choiceMenu)
        m_choiceMenu->deleteLater();
    m_choiceMenu = new QMenu(m_table);
    const QStringList titles = item->repeatRules();
    // The menu stays open after this function returns, and setting the rule may move or remove
    // rows. A persistent index follows its cell through such model changes and turns invalid if
    // the row goes.
    const QPersistentModelIndex at(cell);
    // A title's position in the list is the rule's number: when repeatRule() is 2, the third entry
    // is checked.
    for (int rule = 0; rule < titles.size(); ++rule) {
        QAction *action = m_choiceMenu->addAction(titles.at(rule));
        action->setCheckable(true);
        action->setChecked(rule == item->repeatRule());
        connect(action, &QAction::triggered, this, [this, item, rule, at] {
            // The item may have gone while the menu was open.
            if (!m_controller->arrangedObjects().contains(item))
                return;
            // Choosing the rule already in force writes nothing, yet still goes on to
            // selectRepeatRule, so the custom rule's editor can be opened again.
            if (item->repeatRule() != rule)
                item->setValue(rule, RepeatDateObject::RepeatRuleKey.name());
            // The custom rule opens its editor at the cell.
            if (at.isValid())
                selectRepeatRule(m_table, at);
        });
    }
    const QRect rect = m_table->visualRect(cell);
    m_choiceMenu->popup(m_table->viewport()->mapToGlobal(rect.bottomLeft()));
}

ListColumn ListPaneController::dateColumn(const QString &keyPath, const QString &title)
{
    return ListColumn(keyPath, title, [](const QVariant &value) {
        // An invalid or missing date shows as an empty cell; others use the short format of the
        // default locale.
        return value.toDate().isValid() ? QLocale().toString(value.toDate(), QLocale::ShortFormat)
                                        : QString();
    });
}

ListColumn ListPaneController::repeatRuleColumn()
{
    // The rule's value edits and sorts; the cell shows the item's own title of it, with its day.
    ListColumn column(RepeatDateObject::RepeatRuleKey.name(), QStringLiteral("Repeats"),
                      [](const QVariant &title) { return title.toString(); });
    column.textKeyPath = RepeatDateObject::RepeatRuleTitleKey;
    return column;
}
