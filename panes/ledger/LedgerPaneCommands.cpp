#include "panes/ledger/LedgerPaneCommands.h"

#include "document/CorvalenDocument.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/MoneyProxy.h"
#include "panes/BudgetTreeController.h"
#include "panes/ledger/LedgerDropController.h"
#include "panes/ledger/LedgerExport.h"
#include "panes/ledger/LedgerExportPanel.h"
#include "panes/ledger/LedgerViewController.h"
#include "panes/ledger/RecurringEventFromTransaction.h"
#include "panes/ledger/TransactionArrayController.h"
#include "widgets/ColoredOutlineView.h"
#include "widgets/ColoredTableView.h"
#include "widgets/ReceiptWell.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLayout>

LedgerPaneCommands *LedgerPaneCommands::attach(LedgerViewController &pane)
{
    return new LedgerPaneCommands(pane);
}

LedgerPaneCommands::LedgerPaneCommands(LedgerViewController &pane) : QObject(&pane), m_pane(pane)
{
    CorvalenDocument &document = pane.corvalenDocument();
    if (QWidget *slot = pane.receiptWellSlot()) {
        m_well = new ReceiptWell(slot);
        m_well->setDocument(&document);
        m_well->setMinimumSize(180, 150);
        if (slot->layout())
            slot->layout()->addWidget(m_well);
    }
    TransactionArrayController *transactions = pane.transactionsArrayController();
    pane.setDropController(std::make_unique<LedgerDropController>(document, *pane.budgetTreeController(),
                                                                  *pane.budgetsOutlineView(), *transactions,
                                                                  *pane.transactionsTableView()));
    pane.setExporter([this] { exportSelection(false); });
    if (QAction *qif = pane.qifExportAction()) {
        qif->setEnabled(true);
        connect(qif, &QAction::triggered, this, [this] { exportSelection(true); });
    }
    if (QAction *recurring = pane.createRecurringEventAction())
        connect(recurring, &QAction::triggered, this, &LedgerPaneCommands::createRecurringEvent);
    connect(transactions->arrangedSelectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LedgerPaneCommands::selectionChanged);
    connect(transactions, &ArrayController::arrangedObjectsChanged, this,
            &LedgerPaneCommands::selectionChanged);
    selectionChanged();
}

ReceiptWell *LedgerPaneCommands::receiptWell() const
{
    return m_well;
}

LedgerDropController *LedgerPaneCommands::dropController() const
{
    return qobject_cast<LedgerDropController *>(m_pane.dropController());
}

ManagedTransactionObject *LedgerPaneCommands::selectedTransaction() const
{
    const QList<ManagedObject *> selected = m_pane.transactionsArrayController()->selectedObjects();
    return selected.size() == 1 ? dynamic_cast<ManagedTransactionObject *>(selected.first()) : nullptr;
}

void LedgerPaneCommands::selectionChanged()
{
    ManagedTransactionObject *transaction = selectedTransaction();
    if (m_well && m_well->transaction() != transaction)
        m_well->setTransaction(transaction);
    if (QAction *recurring = m_pane.createRecurringEventAction())
        recurring->setEnabled(RecurringEventFromTransaction::canCreate(transaction));
}

void LedgerPaneCommands::exportSelection(bool qif)
{
    QList<MoneyProxy *> nodes;
    for (TreeController::Node node : m_pane.budgetTreeController()->selectedNodes())
        if (MoneyProxy *proxy = BudgetTreeController::proxyOf(node))
            nodes.append(proxy);
    LedgerExportPanel *panel =
        LedgerExportPanel::present(m_pane.corvalenDocument(), LedgerExport::selectionOf(nodes));
    if (qif)
        panel->exportEncodingButton()->setCurrentIndex(
            panel->exportEncodingButton()->findData(int(LedgerExport::Qif)));
}

void LedgerPaneCommands::createRecurringEvent()
{
    if (ManagedTransactionObject *transaction = selectedTransaction())
        if (RecurringEventFromTransaction::create(transaction))
            selectionChanged();
}
