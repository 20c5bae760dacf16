#pragma once

#include "platform/Decimal.h"
#include "platform/store/ObjectId.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <optional>

class ArrayController;
class BudgetTreeController;
class ManagedCorvalenObject;
class ManagedEnvelopeObject;
class ManagedTransactionObject;
class MoneyProxy;
class PaneHost;
class QAbstractItemView;
class QMimeData;
class QTreeView;
class TransferFundsSheet;

// Moving money and transactions by dragging in the ledger. A budget (or a revolving debt's line
// item) dragged onto a budget or a debt in the outline opens the transfer sheet; uncleared
// transactions dragged from the current table onto an envelope move into it.
//
// A drop is accepted only from this pane's own outline or table: the drag carries a token of
// this controller, and the drop must come from one of its two views. What was dragged is kept
// here, by object identity, never read back from the drag's data.
class LedgerDropController : public QObject
{
    Q_OBJECT
public:
    static inline const QString MimeType = QStringLiteral("application/x-corvalen-ledger-drag");
    static inline const QString MoveFailedTitle = QStringLiteral("Move failed");

    LedgerDropController(PaneHost &document, BudgetTreeController &outline, QTreeView &outlineView,
                         ArrayController &transactions, QAbstractItemView &tableView,
                         QObject *parent = nullptr);
    ~LedgerDropController() override;

    // ---- starting drags (null: the drag does not start) ----
    QMimeData *budgetDragData(const QList<MoneyProxy *> &nodes);
    QMimeData *transactionDragData(const QList<ManagedTransactionObject *> &transactions);
    // What a drag that starts at a point of one of the two views' viewports carries.
    QMimeData *dragDataAt(QAbstractItemView *view, const QPoint &position);

    // ---- dropping on the outline ----
    // The node the drop lands on (a debt's line item gives the debt for a budget drag), or null
    // when the drop is refused. `source` is the object the drag came from.
    MoneyProxy *validateDrop(const QMimeData *data, const QObject *source, MoneyProxy *proposed) const;
    bool acceptDrop(const QMimeData *data, const QObject *source, MoneyProxy *proposed);
    // The same at a point of the outline's viewport, as a drop event gives them.
    MoneyProxy *validateDropAt(const QMimeData *data, const QObject *source, const QPoint &position) const;
    bool dropAt(const QMimeData *data, const QObject *source, const QPoint &position);

    // ---- the transfer sheet ----
    // What the sheet proposes: the donor's balance, or for a debt's line item the credit left.
    static Decimal proposedAmount(ManagedEnvelopeObject *donor);
    // The amount that moves for the way and the entered amount.
    static Decimal amountToMove(int way, const Decimal &entered, ManagedEnvelopeObject *donor,
                                ManagedCorvalenObject *recipient);
    void transferFundsFrom(ManagedEnvelopeObject *donor, ManagedCorvalenObject *recipient);
    // The sheet's buttons: tag 0 moves the amount (the sheet stays open while the amount does not
    // read), tag 1 cancels.
    void closeTransferFundsSheet(int tag);
    TransferFundsSheet *transferSheet() const;
    ManagedEnvelopeObject *donor() const;
    ManagedCorvalenObject *recipient() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { None, Budget, Transactions };
    Kind kindOf(const QMimeData *data, const QObject *source) const;
    QMimeData *dragData(Kind kind) const;
    MoneyProxy *nodeAt(const QPoint &position) const;
    MoneyProxy *draggedNode() const;
    QList<ManagedTransactionObject *> draggedTransactions() const;
    ManagedEnvelopeObject *targetEnvelopeOf(MoneyProxy *node) const;
    MoneyProxy *validateBudgetDrop(MoneyProxy *proposed) const;
    bool validateTransactionDrop(MoneyProxy *proposed) const;
    void moveTransactions(ManagedEnvelopeObject *target);
    ManagedCorvalenObject *objectWithId(const ObjectId &id) const;
    bool startDragFrom(QAbstractItemView *view);
    void forgetTransfer();

    PaneHost &m_document;
    BudgetTreeController &m_outline;
    QPointer<QTreeView> m_outlineView;
    ArrayController &m_transactions;
    QPointer<QAbstractItemView> m_tableView;
    // Says that a drag's data was made by this controller; a fresh value per controller.
    QByteArray m_token;

    Kind m_dragKind = Kind::None;
    ObjectId m_draggedNodeObject;
    QList<ObjectId> m_draggedTransactions;

    QPointer<TransferFundsSheet> m_sheet;
    ObjectId m_donor;
    ObjectId m_recipient;

    QPoint m_pressPosition;
    QPointer<QAbstractItemView> m_pressedView;
};
