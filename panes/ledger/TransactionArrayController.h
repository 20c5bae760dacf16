#pragma once

#include "panes/ArrayController.h"

#include <QPointer>

class BudgetTreeController;
class LedgerViewController;
class ManagedEnvelopeObject;
class ManagedTransactionObject;
class PlannedTransactionApply;
struct PlannedApplyRecord;

// The list controller of the ledger's two transaction lists, the current (applied) one and the
// payment plan's. It keeps ledger order, files a new transaction in the envelope the outline's
// selection gives it (refusing when the selection gives none), widens every selection of a
// planned transaction to the transactions made together with it, and applies selected planned
// transactions after a dry run, as one undoable step.
class TransactionArrayController : public ArrayController
{
    Q_OBJECT
public:
    static inline const QString FutureTransactionsTitle = QStringLiteral("Future transactions detected");
    static inline const QString FutureTransactionsMessage =
        QStringLiteral("Some selected transactions are scheduled for future dates. Would you like to "
                       "map them to occur with today's date?");
    static inline const QString KeepDatesTitle = QStringLiteral("Keep provided dates");
    static inline const QString MapToTodayTitle = QStringLiteral("Map to today");
    static inline const QString CannotApplyTitle = QStringLiteral("Cannot apply selected transactions");
    static inline const QString ApplyActionName = QStringLiteral("Apply Transactions");

    TransactionArrayController(ObjectContext *context, PaneHost *document, QObject *parent = nullptr);
    ~TransactionArrayController() override;

    static const QList<SortDescriptor> &defaultSortDescriptors();
    QList<SortDescriptor> classDefaultSortDescriptors() const override { return defaultSortDescriptors(); }

    // The outline whose selection scopes additions; the other list, rearranged after an apply.
    BudgetTreeController *dnaTreeController() const { return m_dnaTree; }
    void setDnaTreeController(BudgetTreeController *tree) { m_dnaTree = tree; }
    TransactionArrayController *transactionArrayController() const { return m_other; }
    void setTransactionArrayController(TransactionArrayController *other) { m_other = other; }
    LedgerViewController *ledgerPane() const { return m_pane; }
    void setLedgerPane(LedgerViewController *pane) { m_pane = pane; }

    // ---- adding ----
    // The envelope a new transaction goes to for the outline's selection; null refuses.
    ManagedEnvelopeObject *envelopeForNewTransaction() const;
    bool validateAddOfObject(ManagedObject *object) const override;
    // A new transaction in the selection's envelope, in one undo step, its name being edited;
    // null (and nothing left behind) when the selection allows none.
    ManagedTransactionObject *addTransaction();

    // ---- selecting ----
    // The planned transactions of the rows, each with the related ones the list shows.
    QList<ManagedObject *> widenedSelection(const QList<ManagedObject *> &objects) const;
    void scrollToRow(int row);

    // ---- removing ----
    // Asks first; whatever the answer, the pane refreshes once afterwards.
    void removeSelectedTransactions();

    // ---- applying ----
    void applySelectedTransactions();
    // `prompt` asks before applying transactions dated after today; `mapToToday` moves them to
    // today. Answers whether anything was applied.
    bool applySelectedTransactions(bool prompt, bool mapToToday);
    // The inverse of an apply (back into the plan) or of its undo (applied again).
    void undoApplySelectedTransactions(const PlannedApplyRecord &record);

private:
    void widenSelection();
    void askAboutFutureTransactions();
    void setPaneRefreshSuspended(bool suspended);
    void refreshPane();
    void scrollOtherListTo(ManagedObject *object);

    BudgetTreeController *m_dnaTree = nullptr;
    TransactionArrayController *m_other = nullptr;
    LedgerViewController *m_pane = nullptr;
    bool m_widening = false;
};
