/*
 * Lists the scheduled transfers and lets the user pick the source and target account of each from
 * a pop-up in its cell. Two account controllers, both hiding archived accounts, supply the
 * choices. The one for target accounts also decides whether the add button is enabled and what its
 * tooltip says, and its change signals lead back to refreshAddButton. Activating the pane
 * rearranges both lists at once and again shortly after, so the button has to be refreshed after
 * each round.
 */
#include "panes/TransferViewController.h"

#include "document/CorvalenDocument.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedTransferObject.h"
#include "foundation/DataModel.h"
#include "panes/ArrayController.h"
#include "widgets/ColoredTableView.h"

#include <QPushButton>
#include <QTimer>

namespace {
std::unique_ptr<ArrayController> unarchivedAccounts(CorvalenDocument &document)
{
    auto controller = std::make_unique<ArrayController>(document.managedObjectContext(), &document);
    controller->setColumns({ListColumn(QStringLiteral("name"), QStringLiteral("Name"))});
    // Archived accounts are hidden here, so they are not offered as a source or a target.
    controller->setArchivedItems(ArrayController::ArchivedItems::Hidden);
    controller->setEntityName(DataModel::Account);
    return controller;
}
} // namespace

TransferViewController::TransferViewController(CorvalenDocument &document)
    : ListPaneController(document, QStringLiteral("TransferViewController"), QStringLiteral("Transfer")),
      m_fromAccounts(unarchivedAccounts(document)), m_toAccounts(unarchivedAccounts(document))
{
    setColumns({ListColumn(QStringLiteral("name"), QStringLiteral("Name"), {}, true),
                moneyColumn(QStringLiteral("amount"), QStringLiteral("Amount")),
                dateColumn(QStringLiteral("nextDate"), QStringLiteral("Next date")), repeatRuleColumn(),
                ListColumn(QStringLiteral("fromAccount.name"), QStringLiteral("From")),
                ListColumn(QStringLiteral("toAccount.name"), QStringLiteral("To"))});
    setScheduleCellActions();
    setCellAction(
        QStringLiteral("fromAccount.name"),
        [this](ManagedObject *transfer, const QModelIndex &cell) { chooseAccount(transfer, cell, true); });
    setCellAction(QStringLiteral("toAccount.name"), [this](ManagedObject *transfer, const QModelIndex &cell) {
        chooseAccount(transfer, cell, false);
    });
    // Accounts added, archived or unarchived in other panes change what may be added here.
    connect(m_toAccounts.get(), &ArrayController::arrangedObjectsChanged, this,
            &TransferViewController::refreshAddButton);
    connect(m_toAccounts->arrangedModel(), &QAbstractItemModel::rowsInserted, this,
            &TransferViewController::refreshAddButton);
    connect(m_toAccounts->arrangedModel(), &QAbstractItemModel::rowsRemoved, this,
            &TransferViewController::refreshAddButton);
    // The connections above report later changes only, so the button's first state has to be set
    // here.
    refreshAddButton();
}

TransferViewController::~TransferViewController() = default;

QAbstractItemView *TransferViewController::transfersTableView() const
{
    return tableView();
}

QString TransferViewController::addButtonToolTip() const
{
    return m_toAccounts->hasMoreThanOneUnarchivedItem() ? QString() : TwoAccountsRequired;
}

void TransferViewController::refreshAddButton()
{
    // State and tooltip come from the same test on m_toAccounts, so a disabled button shows the
    // reason and an enabled one shows none.
    addButton()->setEnabled(m_toAccounts->hasMoreThanOneUnarchivedItem());
    addButton()->setToolTip(addButtonToolTip());
}

void TransferViewController::activateView()
{
    ListPaneController::activateView();
    m_toAccounts->rearrangeObjects();
    m_fromAccounts->rearrangeObjects();
    refreshAddButton();
    // Archive changes made just before the switch settle within a pass or two of the event loop.
    QTimer::singleShot(100, this, [this] {
        m_toAccounts->rearrangeObjects();
        m_fromAccounts->rearrangeObjects();
    });
    // Runs after the 100 ms pass so that it counts the rearranged accounts. Both timers are tied
    // to this pane and do not fire once it is destroyed.
    QTimer::singleShot(200, this, &TransferViewController::refreshAddButton);
}

void TransferViewController::chooseAccount(ManagedObject *object, const QModelIndex &cell, bool source)
{
    // An object of another type has no accounts to set, so its cell opens no pop-up.
    auto *transfer = dynamic_cast<ManagedTransferObject *>(object);
    if (!transfer)
        return;
    // The source flag picks both the list offered and the setter called, so the two must stay
    // paired.
    popUpChoices(cell, (source ? m_fromAccounts : m_toAccounts)->arrangedObjects(),
                 [transfer, source](ManagedObject *chosen) {
                     auto *account = dynamic_cast<ManagedAccountObject *>(chosen);
                     if (source)
                         transfer->setFromAccount(account);
                     else
                         transfer->setToAccount(account);
                 });
}
