/*
 * Runs the debt pane: a list of debts, a simple form and a complex view for the selected debt, and
 * an amortization table below them. A selection change flows downwards: selectionChanged binds the
 * line items, lineItemSelectionChanged binds the rates and minimums, loadSimpleFields fills the
 * form, and a queued activateView picks the view. Form edits return through commitSimpleField,
 * which writes to the store and reloads the form. The two sums report to debtValuesChanged, which
 * refreshes the labels and the amortization table.
 */
#include "panes/DebtViewController.h"

#include "document/CorvalenDocument.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "finance/MonthlyObject.h"
#include "foundation/DataModel.h"
#include "panes/ArrangedSum.h"
#include "panes/ArrayController.h"
#include "panes/amortization/AmortizationTableController.h"
#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "platform/store/ObjectContext.h"
#include "widgets/ColoredTableView.h"
#include "widgets/DebtSplitView.h"
#include "widgets/MoneyCellDelegate.h"
#include "widgets/editors/CalendarDateEditor.h"
#include "widgets/filters/DebtGearButton.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// An invalid value gives an empty cell, so a missing rate is not mistaken for zero percent.
QString percentText(const QVariant &value)
{
    return value.isValid() ? value.value<Decimal>().toString() + QStringLiteral(" %") : QString();
}

// The controller starts without content, which arrives later through setContentRelationship.
// Setting the pane lets a row added here reach addedNewObjectToController.
std::unique_ptr<ArrayController> subController(CorvalenDocument &document, ViewController *pane)
{
    auto controller = std::make_unique<ArrayController>(document.managedObjectContext(), &document);
    controller->setViewController(pane);
    return controller;
}
} // namespace

// Builds the widgets first, then connects the signals, then gives the sums their controller. The
// amortization controller gets a function instead of a debt, so it asks for the current selection
// whenever it needs one.
DebtViewController::DebtViewController(CorvalenDocument &document)
    : ListPaneController(document, QStringLiteral("DebtViewController"), QStringLiteral("Debt")),
      m_totalDebt(std::make_unique<ArrangedSum>(QStringLiteral("adjustingBalance"))),
      m_upcoming(std::make_unique<ArrangedSum>(ManagedDebtObject::AmountToEndOfMonthKey.name())),
      m_lineItems(subController(document, this)), m_rates(subController(document, this)),
      m_minimums(subController(document, this)), m_amortization(std::make_unique<AmortizationTableController>(
                                                     document, [this] { return selectedDebt(); }))
{
    setColumns(
        {ListColumn(QStringLiteral("name"), QStringLiteral("Name"), {}, true),
         moneyColumn(QStringLiteral("adjustingBalance"), QStringLiteral("Balance"), false),
         moneyColumn(ManagedDebtObject::AmountToEndOfMonthKey.name(), QStringLiteral("Minimum due"), false)});
    addButton()->setToolTip(QStringLiteral("Add a debt"));

    m_upcomingLabel = new QLabel(view());
    m_upcomingLabel->setObjectName(QStringLiteral("upcomingPayments"));
    m_upcomingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    paneLayout()->insertWidget(1, m_upcomingLabel);

    // The debt table on the left keeps its width; the debt's own view takes the rest.
    m_debtSplitView = new DebtSplitView(Qt::Horizontal, view());
    m_debtSplitView->setObjectName(QStringLiteral("debtSplitView"));
    // replaceWidget hands back the layout item that held the table, and the caller owns it.
    // Deleting it frees the item alone; the table lives on and moves into the splitter.
    delete paneLayout()->replaceWidget(tableView(), m_debtSplitView);
    m_debtSplitView->addWidget(tableView());
    // The debt's own view, and the amortization table of the debt under it; the table keeps
    // its height when the window fits another debt view.
    auto *details = new QSplitter(Qt::Vertical, m_debtSplitView);
    details->setObjectName(QStringLiteral("amortizationSplitView"));
    details->setChildrenCollapsible(false);
    m_debtViewSlot = new QStackedWidget(details);
    m_debtViewSlot->setObjectName(QStringLiteral("debtViewSlot"));
    details->addWidget(m_debtViewSlot);
    details->addWidget(m_amortization->view());
    details->setStretchFactor(0, 1);
    details->setStretchFactor(1, 0);
    m_amortizationSplitView = details;
    m_debtSplitView->addWidget(details);
    m_debtSplitView->setStretchFactor(0, 0);
    m_debtSplitView->setStretchFactor(1, 1);
    paneLayout()->setStretchFactor(m_debtSplitView, 1);
    m_simpleView = buildSimpleView();
    m_complexView = buildComplexView();
    m_debtViewSlot->addWidget(m_simpleView);
    m_debtViewSlot->addWidget(m_complexView);
    // buildComplexView sets m_lineItemSplitView, so this loop has to come after it.
    for (DebtSplitView *split : {m_debtSplitView, m_lineItemSplitView})
        connect(split, &DebtSplitView::firstSubviewResized, this,
                [this, split](const QRect &frame) { rememberSplitFrame(split, frame); });
    loadSplitFrames();

    // The gear beside the list's buttons switches between the views.
    m_gearButton = new DebtGearButton(QStringLiteral("\u2699"), view());
    m_gearButton->setObjectName(QStringLiteral("debtGearButton"));
    m_gearButton->setToolTip(QStringLiteral("Simple or complex view"));
    m_gearButton->setFixedWidth(32);
    m_gearButton->setDebtViewController(this);
    // The row of buttons is found by looking for the nested layout that holds the add button. The
    // gear goes directly after the remove button.
    for (int i = 0; i < paneLayout()->count(); ++i)
        if (auto *row = qobject_cast<QBoxLayout *>(paneLayout()->itemAt(i)->layout()))
            if (row->indexOf(addButton()) >= 0) {
                row->insertWidget(row->indexOf(removeButton()) + 1, m_gearButton);
                break;
            }

    // Connected before the sums get their controller, so a change reported while it is being set
    // still reaches the labels.
    connect(m_totalDebt.get(), &ArrangedSum::changed, this, &DebtViewController::debtValuesChanged);
    connect(m_upcoming.get(), &ArrangedSum::changed, this, &DebtViewController::debtValuesChanged);
    m_totalDebt->setController(associatedObjectsController());
    m_upcoming->setController(associatedObjectsController());
    connect(associatedObjectsController()->arrangedSelectionModel(), &QItemSelectionModel::selectionChanged,
            this, &DebtViewController::selectionChanged);
    connect(m_lineItems->arrangedSelectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DebtViewController::lineItemSelectionChanged);
    // Run once by hand, because the starting state comes without a selection signal and the
    // sub-lists, form and enabled state must match it.
    selectionChanged();
    // Wider than the other lists: the debt's own view and its amortization table sit beside the list.
    view()->resize(820, 520);
}

DebtViewController::~DebtViewController()
{
    // The view goes after this part of the pane: a field of the simple view that loses the focus
    // as its window closes would otherwise commit into a pane half destroyed.
    for (QLineEdit *field :
         {m_nameField, m_balanceField, m_aprField, m_minimumPercentField, m_minimumFeeField})
        if (field)
            field->disconnect(this);
    // The sums are disconnected first; a change reported while their controller is cleared would
    // otherwise call debtValuesChanged on a pane that is being destroyed.
    m_totalDebt->disconnect(this);
    m_upcoming->disconnect(this);
    m_totalDebt->setController(nullptr);
    m_upcoming->setController(nullptr);
    // The tables belong to the widget tree and outlive the sub-controllers, which are destroyed as
    // members right after this body. Clearing the pointer keeps a table from using a controller
    // that has gone.
    for (QAbstractItemView *table : std::as_const(m_subTables))
        if (auto *styled = qobject_cast<CopyableTableView *>(table))
            styled->setAssociatedArrayController(nullptr);
}

// Builds the form from one helper, so the fields share a single commit path; commitSimpleField
// tells them apart by pointer. The name field is also registered as the one to edit after an
// addition.
QWidget *DebtViewController::buildSimpleView()
{
    auto *simple = new QWidget;
    simple->setObjectName(QStringLiteral("simpleView"));
    auto *form = new QFormLayout(simple);
    const auto field = [&](const QString &label, const QString &name) {
        auto *line = new QLineEdit(simple);
        line->setObjectName(name);
        form->addRow(label, line);
        connect(line, &QLineEdit::editingFinished, this, [this, line] { commitSimpleField(line); });
        return line;
    };
    m_nameField = field(QStringLiteral("Name:"), QStringLiteral("simpleNameField"));
    m_balanceField = field(QStringLiteral("Balance:"), QStringLiteral("simpleBalanceField"));
    m_aprField = field(QStringLiteral("APR (%):"), QStringLiteral("simpleAprField"));
    m_minimumPercentField =
        field(QStringLiteral("Minimum payment (% of balance):"), QStringLiteral("simpleMinimumPercent"));
    m_minimumFeeField =
        field(QStringLiteral("Minimum payment (at least):"), QStringLiteral("simpleMinimumFee"));
    setAddedObjectEditField(m_nameField);
    return simple;
}

// Builds a titled table with its delegate and its add and remove buttons, and ties it to the
// controller in both directions. The two number lists are column positions in `columns`: for the
// minimum payments, {2} makes the fee money and {1} makes the percentage a plain number, while
// column 0 is a date and is in neither.
QWidget *DebtViewController::subList(const QString &title, ArrayController *controller,
                                     const QList<ListColumn> &columns, const QList<int> &moneyColumns,
                                     const QList<int> &numberColumns)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title, box));
    auto *table = new ColoredTableView(box);
    // The title doubles as the object name and as the stem of the button names, as in "Line items
    // add", so changing a title changes the names by which the widgets are found.
    table->setObjectName(title);
    auto *delegate = new MoneyCellDelegate(table);
    delegate->setMoneyColumns(moneyColumns);
    delegate->setNumberColumns(numberColumns);
    delegate->setRefusalHandler([this](const QString &message) { refuse(message); });
    table->setItemDelegate(delegate);
    table->horizontalHeader()->setStretchLastSection(true);
    controller->setColumns(columns);
    controller->setAssociatedTableView(table);
    table->setAssociatedArrayController(controller);
    layout->addWidget(table, 1);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("+"), box);
    auto *remove = new QPushButton(QStringLiteral("-"), box);
    add->setObjectName(title + QStringLiteral(" add"));
    remove->setObjectName(title + QStringLiteral(" remove"));
    for (QPushButton *button : {add, remove}) {
        button->setFixedWidth(32);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, [controller] {
        // Without a selected debt or line item the list has no owner. The click then does nothing,
        // so no object is created that belongs to nothing.
        if (controller->contentOwner())
            controller->add();
    });
    connect(remove, &QPushButton::clicked, controller, [controller] { controller->remove(); });
    // A period's start is a day: a double click on it opens the calendar there.
    connect(table, &QAbstractItemView::doubleClicked, this,
            [this, table, controller](const QModelIndex &cell) {
                // The column is recognised by its key path and not by its position, so the same
                // handler serves the three lists, and the line items, which have no start date,
                // ignore it.
                if (cell.column() < controller->columns().size() &&
                    controller->columns()[cell.column()].keyPath == StartDateKey)
                    popUpStartDateEditor(table, controller, cell);
            });
    m_subTables << table;
    return box;
}

// The line items list must be built first, because lineItemsTable takes the first entry of
// m_subTables and subList appends in the order of the calls.
QWidget *DebtViewController::buildComplexView()
{
    auto *complex = new DebtSplitView(Qt::Vertical);
    complex->setObjectName(QStringLiteral("lineItemSplitView"));
    m_lineItemSplitView = complex;
    complex->addWidget(subList(QStringLiteral("Line items"), m_lineItems.get(),
                               {ListColumn(QStringLiteral("name"), QStringLiteral("Line item"), {}, true),
                                moneyColumn(QStringLiteral("adjustingBalance"), QStringLiteral("Balance"))},
                               {1}, {}));
    auto *periods = new QWidget(complex);
    auto *row = new QHBoxLayout(periods);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(subList(QStringLiteral("Rate periods"), m_rates.get(),
                           {dateColumn(StartDateKey, QStringLiteral("Starts")),
                            ListColumn(QStringLiteral("apr"), QStringLiteral("APR"), percentText, true)},
                           {}, {1}));
    row->addWidget(
        subList(QStringLiteral("Minimum payments"), m_minimums.get(),
                {dateColumn(StartDateKey, QStringLiteral("Starts")),
                 ListColumn(QStringLiteral("apr"), QStringLiteral("% of balance"), percentText, true),
                 moneyColumn(QStringLiteral("monthlyFee"), QStringLiteral("At least"))},
                {2}, {1}));
    // The minimum rules have a column more than the rate periods.
    row->setStretch(0, 2);
    row->setStretch(1, 3);
    complex->addWidget(periods);
    return complex;
}

void DebtViewController::popUpStartDateEditor(QAbstractItemView *table, ArrayController *controller,
                                              const QModelIndex &cell)
{
    auto *period = dynamic_cast<ManagedRateObject *>(controller->arrangedObjectAt(cell.row()));
    if (!period)
        return;
    controller->setSelectedObjects({period});
    QWidget *window = table->window();
    auto *calendar = PopUpEditor::editor<CalendarDateEditor>(window);
    // The calendar is a shared editor, so it is taken down and its callbacks are cleared before
    // new ones are set. Otherwise a day picked now could still go to the period it was last opened
    // for.
    calendar->popDownEditorFor(table);
    calendar->clearCallbacks();
    calendar->setParentWindow(window);
    // The day goes through the period's own checks first.
    calendar->setAcceptCheck([period](const QDate &date) {
        // An empty string means that the day is accepted; otherwise the text says why the period
        // refuses it.
        QVariant value(date);
        Error error;
        return period->validateValue(value, StartDateKey, &error) ? QString() : error.localizedDescription();
    });
    calendar->setAcceptCallback([controller, period](const QDate &date) {
        // The period may have gone while the calendar was open.
        if (controller->arrangedObjects().contains(period) && period->startDate() != date)
            period->setStartDate(date);
    });
    calendar->setDate(period->startDate());
    calendar->popUpEditorFor(table, cell);
}

// Null as long as no sub-list has been built, since value() answers a missing position with a
// default.
QAbstractItemView *DebtViewController::lineItemsTable() const
{
    return m_subTables.value(0);
}

ManagedDebtObject *DebtViewController::selectedDebt() const
{
    return dynamic_cast<ManagedDebtObject *>(firstSelectedObject());
}

bool DebtViewController::displayingComplexView() const
{
    return m_selectedView == m_complexView;
}

bool DebtViewController::debtIsComplex() const
{
    const ManagedDebtObject *debt = selectedDebt();
    return debt && debt->isComplex();
}

void DebtViewController::activateView()
{
    ListPaneController::activateView();
    withoutUndo([this] {
        const bool alwaysComplex = document().metadataValueForKey(AlwaysUseComplexKey).toBool();
        const bool lastComplex = document().metadataValueForKey(LastSelectedViewKey).toBool();
        // The simple view needs four refusals at once. A complex debt, the document's setting, a
        // complex view already on show or a complex view remembered from last time is each enough
        // for the complex one.
        if (!debtIsComplex() && !alwaysComplex && !displayingComplexView() && !lastComplex)
            chooseSimple();
        else
            chooseComplex();
    });
    chooseAmortizationTableWithTag(m_amortization->selectedTag());
    widenDebtList();
    showAmortizationTable();
    refreshDebtValue();
    // The labels are filled at once and again half a second later; the second call is dropped if
    // the pane has gone by then.
    QTimer::singleShot(500, this, &DebtViewController::refreshDebtValue);
}

void DebtViewController::showAmortizationTable()
{
    // The table claims no height of its own, so the pane is never taller for it; once the pane
    // has its size, the table takes two fifths of the height until the user moves the divider.
    const QList<int> sizes = m_amortizationSplitView->sizes();
    const int height = m_amortizationSplitView->height();
    // The first size is the rest and not three fifths, so nothing is lost to rounding: a height of
    // 501 gives 301 and 200. A table that already has a height is left as the user set it.
    if (sizes.size() == 2 && sizes[1] == 0 && height > 0)
        m_amortizationSplitView->setSizes({height - height * 2 / 5, height * 2 / 5});
}

void DebtViewController::chooseAmortizationTableWithTag(int tag)
{
    m_amortization->chooseAmortizationTableWithTag(tag);
}

void DebtViewController::debtValuesChanged()
{
    refreshDebtValue();
    // While an amortization table is running it is not chosen again, so a change of the sums
    // during the run does not start another one.
    if (!m_amortization->runningAmortizationTable())
        chooseAmortizationTableWithTag(m_amortization->selectedTag());
}

// Passes the new debt down to the sub-lists and the form. Without a debt the line items lose their
// owner, the fields are emptied and the slot is disabled.
void DebtViewController::selectionChanged()
{
    ManagedDebtObject *debt = selectedDebt();
    m_lineItems->setContentRelationship(debt, ManagedPaymentSourceObject::EnvelopesKey.name());
    // The first line item is selected so that its rates and minimums are on show without a further
    // click.
    if (debt && !m_lineItems->arrangedObjects().isEmpty())
        m_lineItems->setSelectedObjects({m_lineItems->arrangedObjects().first()});
    // Called directly as well, because a debt without line items may bring no selection signal,
    // and the rates and minimums of the previous debt would stay on show.
    lineItemSelectionChanged();
    loadSimpleFields();
    m_debtViewSlot->setEnabled(debt != nullptr);
    // Several selection changes in one pass lead to one new choice of view.
    if (!m_activationPending && view()->isVisible()) {
        m_activationPending = true;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the activation, so a selection change that happens during it can
            // queue a new one. A hidden pane queues nothing.
            m_activationPending = false;
            activateView();
        });
    }
}

// The first selected line item decides what the two lists show. A null item takes their owner
// away, which also makes their add buttons do nothing.
void DebtViewController::lineItemSelectionChanged()
{
    const QList<ManagedObject *> selected = m_lineItems->selectedObjects();
    ManagedObject *item = selected.isEmpty() ? nullptr : selected.first();
    m_rates->setContentRelationship(item, ManagedLineItem::RatesKey.name());
    m_minimums->setContentRelationship(item, ManagedLineItem::MinimumFeesKey.name());
}

// The simple view edits the first line item of a debt, however many there are; null means that
// there is no debt or that it has no line item yet.
ManagedLineItem *DebtViewController::simpleLineItem() const
{
    ManagedDebtObject *debt = selectedDebt();
    if (!debt)
        return nullptr;
    const QList<ManagedLineItem *> items = debt->envelopes();
    return items.isEmpty() ? nullptr : items.first();
}

// Without a debt the fields are blank; a debt without a line item shows a zero balance and blank
// rate fields. The first rate period and the first minimum rule stand for the rest. Setting text
// from code does not emit editingFinished, so loading does not trigger a commit.
void DebtViewController::loadSimpleFields()
{
    ManagedDebtObject *debt = selectedDebt();
    ManagedLineItem *item = simpleLineItem();
    const CurrencyFormatter &currency = CurrencyFormatter::shared();
    m_nameField->setText(debt ? debt->name() : QString());
    m_balanceField->setText(debt ? currency.format(item ? item->adjustingBalance() : Decimal()) : QString());
    const QList<ManagedRateObject *> rates = item ? item->rates() : QList<ManagedRateObject *>();
    const QList<ManagedRateObject *> minimums = item ? item->minimumFees() : QList<ManagedRateObject *>();
    m_aprField->setText(rates.isEmpty() ? QString() : rates.first()->apr().toString());
    m_minimumPercentField->setText(minimums.isEmpty() ? QString() : minimums.first()->apr().toString());
    m_minimumFeeField->setText(minimums.isEmpty() ? QString()
                                                  : currency.format(minimums.first()->monthlyFee()));
}

// Handles the name first, as it needs no parsing, then reads the number, makes sure the objects
// that hold it exist, and writes it.
void DebtViewController::commitSimpleField(QLineEdit *field)
{
    ManagedDebtObject *debt = selectedDebt();
    // Leaving a field unchanged is no edit (and creates no rate period for an empty one).
    if (!debt || field->text() == field->property("loadedText").toString())
        return;
    if (field == m_nameField) {
        if (debt->name() != field->text())
            debt->setName(field->text());
        return;
    }
    const QString text = field->text().trimmed();
    const bool money = field == m_balanceField || field == m_minimumFeeField;
    // Text made of blanks trims to nothing and counts as zero. The balance and the minimum fee are
    // read as money, the two percentages as plain numbers.
    const std::optional<Decimal> value =
        text.isEmpty() ? std::optional<Decimal>(Decimal())
                       : (money ? MoneyCellDelegate::parseMoney(text) : MoneyCellDelegate::parseNumber(text));
    if (!value) {
        refuse(money ? MoneyCellDelegate::refusalMessage(text)
                     : MoneyCellDelegate::numberRefusalMessage(text));
        // Nothing has been written yet, so reloading puts the stored values back in place of the
        // refused text.
        loadSimpleFields();
        return;
    }
    ObjectContext *context = corvalenDocument().managedObjectContext();
    // A new debt gets its one line item, rate period and minimum rule as the user fills them in.
    ManagedLineItem *item = simpleLineItem();
    if (!item) {
        item = dynamic_cast<ManagedLineItem *>(context->insertNewObject(DataModel::LineItem));
        item->setName(debt->name());
        debt->addEnvelopesObject(item);
    }
    // Returns the first period or creates one that starts today. A first APR thus creates a rate
    // period, and a later APR changes that same period. It reads `item` by reference, so it may be
    // called only after the line item is known to exist.
    const auto firstOf = [&](const QList<ManagedRateObject *> &periods, const QString &entity, bool minimum) {
        if (!periods.isEmpty())
            return periods.first();
        auto *period = dynamic_cast<ManagedRateObject *>(context->insertNewObject(entity));
        if (minimum)
            item->addMinimumFeesObject(period);
        else
            item->addRatesObject(period);
        period->setStartDate(Clock::today());
        return period;
    };
    if (field == m_balanceField) {
        // A value equal to the stored one is not set, so it records no change; the setters below
        // follow the same rule.
        if (item->adjustingBalance() != *value)
            item->setAdjustingBalance(*value);
    } else if (field == m_aprField) {
        ManagedRateObject *rate = firstOf(item->rates(), DataModel::Rate, false);
        if (rate->apr() != *value)
            rate->setApr(*value);
    } else {
        // The two minimum fields share one rule, so entering the percentage leaves the fee as it
        // was, and the other way round.
        ManagedRateObject *rule = firstOf(item->minimumFees(), DataModel::MinimumPayment, true);
        if (field == m_minimumPercentField && rule->apr() != *value)
            rule->setApr(*value);
        if (field == m_minimumFeeField && rule->monthlyFee() != *value)
            rule->setMonthlyFee(*value);
    }
    // Pending changes are processed before the reload, so the form shows the settled values, with
    // the typed amounts in the currency format.
    context->processPendingChanges();
    loadSimpleFields();
}

void DebtViewController::refuse(const QString &message)
{
    corvalenDocument().displayError(Error::withMessage(message), QStringLiteral("Invalid value"));
}

QString DebtViewController::totalDebtString() const
{
    return QStringLiteral("Total debts: %1").arg(CurrencyFormatter::shared().format(m_totalDebt->sum()));
}

// One day has its own wording; other durations use the plural, as in "Minimum payments for next 30
// days:" for 30.
QString DebtViewController::debtSnapshotString() const
{
    const int days = snapshotDuration();
    return days == 1 ? QStringLiteral("Minimum payments for today:")
                     : QStringLiteral("Minimum payments for next %1 days:").arg(days);
}

QString DebtViewController::upcomingPaymentsString() const
{
    return QStringLiteral("%1 %2").arg(debtSnapshotString(),
                                       CurrencyFormatter::shared().format(m_upcoming->sum()));
}

void DebtViewController::refreshDebtValue()
{
    // Whatever reading the sums and the duration touches in the document, refreshing the labels
    // adds no undo step.
    withoutUndo([this] {
        totalLabel()->setText(totalDebtString());
        m_upcomingLabel->setText(upcomingPaymentsString());
    });
}

// Called from the controllers once a new row is listed. A new debt is selected and the focus goes
// to the view on show; in a sub-list the editor opens in the new row instead.
void DebtViewController::addedNewObjectToController(ArrayController *controller)
{
    if (controller == associatedObjectsController()) {
        // The new debt is the one edited next, in whichever view is shown.
        if (ManagedObject *added = controller->arrangedObjectAt(controller->rowCount() - 1))
            controller->setSelectedObjects({added});
        if (displayingComplexView()) {
            lineItemsTable()->setFocus();
        } else {
            // Selecting the debt above has already filled the form, so the focus lands on its
            // name, and selecting the text lets typing replace it.
            m_nameField->setFocus();
            m_nameField->selectAll();
        }
        return;
    }
    auto *table = qobject_cast<QAbstractItemView *>(controller->associatedTableView());
    const int rows = controller->rowCount();
    if (!table || rows == 0)
        return;
    // The first editable column is the one opened, and the return keeps a second editor from
    // opening. A list without an editable column is left as it is.
    for (int c = 0; c < controller->columns().size(); ++c)
        if (controller->columns()[c].editable) {
            const QModelIndex cell = controller->arrangedModel()->index(rows - 1, c);
            table->scrollTo(cell);
            table->setCurrentIndex(cell);
            table->edit(cell);
            return;
        }
}
