#pragma once

#include <QObject>
#include <QPointer>

class LedgerDropController;
class LedgerViewController;
class ManagedTransactionObject;
class ReceiptWell;

// What the ledger pane offers besides its lists: the receipt well of the selected transaction,
// moving money and transactions by dragging in the outline, the export of the outline's selection
// (tab text or QIF) and "Create recurring event". Attached once to a pane's own places for them;
// owned by the pane.
class LedgerPaneCommands : public QObject
{
    Q_OBJECT
public:
    static LedgerPaneCommands *attach(LedgerViewController &pane);

    ReceiptWell *receiptWell() const;
    LedgerDropController *dropController() const;
    // The one current transaction selected, or null (none, or several).
    ManagedTransactionObject *selectedTransaction() const;

    // The export sheet, with QIF chosen when asked.
    void exportSelection(bool qif);
    void createRecurringEvent();

private:
    explicit LedgerPaneCommands(LedgerViewController &pane);
    void selectionChanged();

    LedgerViewController &m_pane;
    QPointer<ReceiptWell> m_well;
};
