/*
 * Carries a drag in the ledger from the mouse press to the changed objects. eventFilter() watches
 * both viewports, starts drags through dragDataAt() and hands the outline's drag events to
 * validateDropAt() and dropAt(). The drag's data holds just a token and a kind, while the dragged
 * objects are remembered here by id and looked up again when needed. A transaction drop changes
 * envelopes at once. A budget drop opens a sheet, and the ids of its two ends are kept until
 * closeTransferFundsSheet() makes the transfer or the sheet is rejected.
 */
#include "panes/ledger/LedgerDropController.h"

#include "document/PaneHost.h"
#include "document/SheetQueue.h"
#include "finance/EnvelopeProxy.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/MoneyProxy.h"
#include "finance/PaymentSourceProxy.h"
#include "finance/UndoGroup.h"
#include "panes/ArrayController.h"
#include "panes/BudgetTreeController.h"
#include "panes/ledger/TransferFundsSheet.h"
#include "platform/Clock.h"
#include "platform/store/ObjectContext.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>
#include <QUuid>

namespace {

bool isPaymentSourceNode(const MoneyProxy *node)
{
    return node && node->isType(QStringLiteral("paymentSource"));
}

// Such a node has no single envelope to draw from or drop into, so it is refused at both ends of a
// drag.
bool hasSeveralEnvelopes(const MoneyProxy *node)
{
    return isPaymentSourceNode(node) && node->envelopes().size() > 1;
}

// A limit of 1000 with 300 owed leaves 700. A missing limit counts as zero.
Decimal creditLeft(ManagedDebtObject *debt)
{
    return debt->creditLimit().value_or(Decimal()) - debt->balance();
}

} // namespace

LedgerDropController::LedgerDropController(PaneHost &document, BudgetTreeController &outline,
                                           QTreeView &outlineView, ArrayController &transactions,
                                           QAbstractItemView &tableView, QObject *parent)
    : QObject(parent), m_document(document), m_outline(outline), m_outlineView(&outlineView),
      m_transactions(transactions), m_tableView(&tableView),
      m_token(QUuid::createUuid().toByteArray(QUuid::WithoutBraces))
{
    outlineView.setAcceptDrops(true);
    outlineView.viewport()->setAcceptDrops(true);
    // An item view's mouse and drag events arrive at its viewport, so the filter sits there, and
    // event positions can go straight to indexAt().
    outlineView.viewport()->installEventFilter(this);
    tableView.viewport()->installEventFilter(this);
}

LedgerDropController::~LedgerDropController()
{
    // m_sheet is a QPointer, so it is null here if the sheet has already been destroyed.
    if (m_sheet)
        m_sheet->deleteLater();
}

// Gives null without a context, for a null id, and for an object of another class, so callers must
// check the result.
ManagedCorvalenObject *LedgerDropController::objectWithId(const ObjectId &id) const
{
    ObjectContext *context = m_document.managedObjectContext();
    if (!context || id.isNull())
        return nullptr;
    return dynamic_cast<ManagedCorvalenObject *>(context->existingObjectWithId(id, nullptr));
}

// ---- starting drags ----

QMimeData *LedgerDropController::dragData(Kind kind) const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // kindOf() reads these two values back in this order and with these types, so both places must
    // change together.
    stream << m_token << int(kind);
    auto *data = new QMimeData;
    data->setData(MimeType, bytes);
    return data;
}

// Accepts exactly one node. A refusal returns before the members are touched, so they still
// describe the previous drag.
QMimeData *LedgerDropController::budgetDragData(const QList<MoneyProxy *> &nodes)
{
    if (nodes.size() != 1 || !nodes.first() || !nodes.first()->proxiedObject())
        return nullptr;
    MoneyProxy *node = nodes.first();
    if (hasSeveralEnvelopes(node))
        return nullptr;
    if (!node->ofBankAccount()) {
        auto *debt = dynamic_cast<ManagedDebtObject *>(node->paymentSource());
        // Without a credit limit the comparison is with zero, so a debt that still owes money
        // cannot be a donor. Bank accounts skip this test.
        if (!debt || debt->balance() > debt->creditLimit().value_or(Decimal()))
            return nullptr; // no credit left to draw on
    }
    m_dragKind = Kind::Budget;
    m_draggedNodeObject = node->proxiedObject()->objectId();
    m_draggedTransactions.clear();
    return dragData(Kind::Budget);
}

// One null or cleared transaction refuses the whole drag rather than being left out of it. The
// record of the drag is replaced only after the entire list has passed.
QMimeData *LedgerDropController::transactionDragData(const QList<ManagedTransactionObject *> &transactions)
{
    if (transactions.isEmpty())
        return nullptr;
    for (const ManagedTransactionObject *transaction : transactions)
        if (!transaction || transaction->cleared() != ClearedState::NotCleared)
            return nullptr; // a cleared transaction stays where the bank put it
    m_dragKind = Kind::Transactions;
    m_draggedNodeObject = ObjectId();
    m_draggedTransactions.clear();
    for (const ManagedTransactionObject *transaction : transactions)
        m_draggedTransactions.append(transaction->objectId());
    return dragData(Kind::Transactions);
}

// Finds the node again from the stored id. The id may belong to an envelope or to a whole payment
// source, so both classes are tried.
MoneyProxy *LedgerDropController::draggedNode() const
{
    ManagedCorvalenObject *object = objectWithId(m_draggedNodeObject);
    if (auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(object))
        return envelope->moneyProxy();
    if (auto *source = dynamic_cast<ManagedPaymentSourceObject *>(object))
        return source->moneyProxy();
    return nullptr;
}

// Ids that no longer lead to a transaction are skipped, so the list can be shorter than what was
// dragged, or empty. validateTransactionDrop() refuses an empty one.
QList<ManagedTransactionObject *> LedgerDropController::draggedTransactions() const
{
    QList<ManagedTransactionObject *> transactions;
    for (const ObjectId &id : m_draggedTransactions)
        if (auto *transaction = dynamic_cast<ManagedTransactionObject *>(objectWithId(id)))
            transactions.append(transaction);
    return transactions;
}

// ---- validating drops ----

LedgerDropController::Kind LedgerDropController::kindOf(const QMimeData *data, const QObject *source) const
{
    // Only this pane's own views in this window: another window's ledger, another program or any
    // other view of ours is refused, whatever its data says.
    if (!data || !source || (source != m_outlineView && source != m_tableView) || !data->hasFormat(MimeType))
        return Kind::None;
    QDataStream stream(data->data(MimeType));
    QByteArray token;
    int kind = 0;
    stream >> token >> kind;
    // Truncated data leaves the stream's status other than Ok. The token ties the data to this
    // controller, and the kind must also agree with the drag recorded last, because the members
    // describe only that one.
    if (stream.status() != QDataStream::Ok || token != m_token || kind != int(m_dragKind))
        return Kind::None;
    // The kind must also fit the view it came from: budgets start in the outline, transactions in
    // the table.
    if (m_dragKind == Kind::Budget && source != m_outlineView)
        return Kind::None;
    if (m_dragKind == Kind::Transactions && source != m_tableView)
        return Kind::None;
    return m_dragKind;
}

// A payment source node stands for its primary envelope, and any other node for its own object if
// that is an envelope. The node itself must not be null.
ManagedEnvelopeObject *LedgerDropController::targetEnvelopeOf(MoneyProxy *node) const
{
    if (isPaymentSourceNode(node))
        return node->paymentSource() ? node->paymentSource()->primaryEnvelope() : nullptr;
    return dynamic_cast<ManagedEnvelopeObject *>(node->proxiedObject());
}

// Returns the node that receives the money, which can differ from the one under the pointer: a
// drop on a debt's line item lands on the debt.
MoneyProxy *LedgerDropController::validateBudgetDrop(MoneyProxy *proposed) const
{
    MoneyProxy *dragged = draggedNode();
    if (!dragged)
        return nullptr;
    if (proposed->ofBankAccount()) {
        if (hasSeveralEnvelopes(proposed))
            return nullptr;
        // Money moved onto where it already is would only record a transfer to itself.
        if (targetEnvelopeOf(proposed) == targetEnvelopeOf(dragged))
            return nullptr;
        return proposed;
    }
    auto *debt = dynamic_cast<ManagedDebtObject *>(proposed->paymentSource());
    // A debt with a zero balance has nothing to pay off, and a debt cannot be paid with money
    // drawn from itself.
    if (!debt || debt->balance() == Decimal() || debt == dragged->paymentSource())
        return nullptr;
    return debt->moneyProxy();
}

// All or nothing: a single transaction that does not fit the target refuses the drop for the whole
// group.
bool LedgerDropController::validateTransactionDrop(MoneyProxy *proposed) const
{
    if (hasSeveralEnvelopes(proposed))
        return false;
    ManagedEnvelopeObject *target = targetEnvelopeOf(proposed);
    const QList<ManagedTransactionObject *> transactions = draggedTransactions();
    if (!target || !target->paymentSource() || transactions.isEmpty())
        return false;
    for (const ManagedTransactionObject *transaction : transactions) {
        const ManagedEnvelopeObject *from = transaction->envelope();
        // The destination is compared too, since a transfer moved into its own destination would
        // have the same envelope at both ends.
        if (from == target || transaction->destinationEnvelope() == target)
            return false;
        // Money cannot be moved between a bank account and a debt this way.
        if (!from || !from->paymentSource() ||
            from->paymentSource()->isBankAccount() != target->paymentSource()->isBankAccount())
            return false;
    }
    return true;
}

MoneyProxy *LedgerDropController::validateDrop(const QMimeData *data, const QObject *source,
                                               MoneyProxy *proposed) const
{
    if (!proposed || !proposed->proxiedObject() || proposed->isArchivedObject())
        return nullptr;
    // An envelope is refused along with its archived payment source even when it is not archived
    // itself. Payment source nodes were already covered by the test above.
    if (!isPaymentSourceNode(proposed) && proposed->paymentSource() &&
        proposed->paymentSource()->isArchivedObject())
        return nullptr;
    switch (kindOf(data, source)) {
    case Kind::Budget:
        return validateBudgetDrop(proposed);
    case Kind::Transactions:
        return validateTransactionDrop(proposed) ? proposed : nullptr;
    case Kind::None:
        break;
    }
    return nullptr;
}

// ---- accepting drops ----

bool LedgerDropController::acceptDrop(const QMimeData *data, const QObject *source, MoneyProxy *proposed)
{
    // The drop is validated afresh, whatever earlier drag events said. A non-null target also
    // means that kindOf() matched the data with m_dragKind, so the kind can be read from the
    // member below.
    MoneyProxy *target = validateDrop(data, source, proposed);
    if (!target)
        return false;
    if (m_dragKind == Kind::Transactions) {
        moveTransactions(targetEnvelopeOf(target));
        return true;
    }
    MoneyProxy *dragged = draggedNode();
    // The dragged node is not null here: validateBudgetDrop() has just looked it up from the same
    // id, and targetEnvelopeOf() relies on that.
    ManagedEnvelopeObject *donor = targetEnvelopeOf(dragged);
    ManagedCorvalenObject *recipient = nullptr;
    // Money for a bank account goes into an envelope, while a payment goes to the debt as a whole.
    // The class chosen here later decides between transfer() and pay().
    if (target->ofBankAccount())
        recipient = targetEnvelopeOf(target);
    else
        recipient = target->paymentSource(); // the debt itself
    if (!donor || !recipient)
        return false;
    transferFundsFrom(donor, recipient);
    return true;
}

// Each transaction is validated on its own, so those that pass are moved even if others fail. The
// failures are gathered into one alert, one line each.
void LedgerDropController::moveTransactions(ManagedEnvelopeObject *target)
{
    ObjectContext *context = m_document.managedObjectContext();
    QString message;
    {
        // One drag is one step to undo.
        UndoGroup group(context, QStringLiteral("Move transactions"));
        for (ManagedTransactionObject *transaction : draggedTransactions()) {
            // The cast fixes the type stored in the variant, which would otherwise hold a
            // ManagedEnvelopeObject pointer. The variant is rebuilt for every transaction, so
            // validation of one cannot affect the next.
            QVariant value = QVariant::fromValue(static_cast<ManagedObject *>(target));
            Error error;
            if (transaction->validateEnvelope(value, &error))
                transaction->setEnvelope(target);
            else
                message += QStringLiteral("\n%1").arg(error.localizedDescription());
        }
        // Changes are processed while the undo group is still in scope. The alert comes after the
        // scope has ended.
        if (context)
            context->processPendingChanges();
    }
    if (!message.isEmpty())
        SheetQueue::showAlert(m_document.window(), MoveFailedTitle, message);
}

MoneyProxy *LedgerDropController::nodeAt(const QPoint &position) const
{
    if (!m_outlineView)
        return nullptr;
    const QModelIndex index = m_outlineView->indexAt(position);
    // Empty space below the rows gives null, which validateDrop() refuses.
    return index.isValid() ? BudgetTreeController::proxyOf(m_outline.nodeAt(index)) : nullptr;
}

MoneyProxy *LedgerDropController::validateDropAt(const QMimeData *data, const QObject *source,
                                                 const QPoint &position) const
{
    return validateDrop(data, source, nodeAt(position));
}

bool LedgerDropController::dropAt(const QMimeData *data, const QObject *source, const QPoint &position)
{
    return acceptDrop(data, source, nodeAt(position));
}

// ---- the transfer sheet ----

Decimal LedgerDropController::proposedAmount(ManagedEnvelopeObject *donor)
{
    if (!donor)
        return {};
    ManagedPaymentSourceObject *source = donor->paymentSource();
    // For a donor with a debt limit of 1000 and 300 owed, the sheet proposes 700. A bank account's
    // envelope proposes its own balance.
    if (source && !source->isBankAccount())
        if (auto *debt = dynamic_cast<ManagedDebtObject *>(source))
            return creditLeft(debt);
    return donor->balance();
}

// Turns the entered number into the amount to move. For two of the ways the number is a balance to
// reach, so the amount is the difference from the present balance; otherwise it is the amount
// itself.
Decimal LedgerDropController::amountToMove(int way, const Decimal &entered, ManagedEnvelopeObject *donor,
                                           ManagedCorvalenObject *recipient)
{
    switch (way) {
    case TransferFundsSheet::LeaveDonorAt:
        // A line item's balance is what is owed: leaving it at X draws X minus what it owes now.
        if (dynamic_cast<ManagedLineItem *>(donor))
            return entered - donor->balance();
        // An envelope holding 500 that is to be left at 200 gives 300.
        return donor->balance() - entered;
    case TransferFundsSheet::BringRecipientTo:
        // A debt's balance falls as it is paid: bringing 400 down to 100 takes 300. An envelope's
        // balance rises instead: bringing 50 up to 80 takes 30.
        if (auto *debt = dynamic_cast<ManagedDebtObject *>(recipient))
            return debt->balance() - entered;
        if (auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(recipient))
            return entered - envelope->balance();
        return entered;
    default:
        return entered;
    }
}

TransferFundsSheet *LedgerDropController::transferSheet() const
{
    return m_sheet;
}

ManagedEnvelopeObject *LedgerDropController::donor() const
{
    return dynamic_cast<ManagedEnvelopeObject *>(objectWithId(m_donor));
}

ManagedCorvalenObject *LedgerDropController::recipient() const
{
    return objectWithId(m_recipient);
}

void LedgerDropController::transferFundsFrom(ManagedEnvelopeObject *donor, ManagedCorvalenObject *recipient)
{
    if (!donor || !recipient)
        return;
    // An open sheet is rejected before the new ids are stored. Its rejected handler calls
    // forgetTransfer(), which would otherwise wipe the ids of the transfer that is just starting.
    if (m_sheet)
        m_sheet->reject();
    m_donor = donor->objectId();
    m_recipient = recipient->objectId();
    const QString recipientName = dynamic_cast<ManagedEnvelopeObject *>(recipient)
                                      ? static_cast<ManagedEnvelopeObject *>(recipient)->combinedName()
                                      : recipient->name();
    auto *sheet = new TransferFundsSheet(donor->combinedName(), recipientName, proposedAmount(donor));
    m_sheet = sheet;
    connect(sheet, &TransferFundsSheet::closeRequested, this, &LedgerDropController::closeTransferFundsSheet);
    // Closed any other way (Escape): nothing moves.
    connect(sheet, &QDialog::rejected, this, [this, sheet] {
        // The comparison keeps a late rejection of an earlier sheet from clearing the ids that
        // belong to a newer one.
        if (m_sheet == sheet)
            forgetTransfer();
    });
    SheetQueue::forWindow(m_document.window())->present(sheet);
    sheet->amountField()->setFocus(Qt::OtherFocusReason);
}

void LedgerDropController::closeTransferFundsSheet(int tag)
{
    if (!m_sheet)
        return;
    std::optional<Decimal> entered;
    if (tag == TransferFundsSheet::Confirm) {
        // No value means the amount could not be read. Returning here leaves m_sheet and both ids
        // in place, so the user can correct the text and confirm again.
        entered = m_sheet->commitEditing();
        if (!entered)
            return; // the sheet stays open with the text and the reason
    }
    // The way and both ends are read before forgetTransfer() clears the ids and the sheet closes.
    const int way = m_sheet->way();
    ManagedEnvelopeObject *from = donor();
    ManagedCorvalenObject *to = recipient();
    QPointer<TransferFundsSheet> sheet = m_sheet;
    // Cleared before accept(), so the controller no longer counts the sheet as open while it
    // closes. Cancel also closes through accept(), so the ids are cleared here and not by the
    // rejected handler.
    m_sheet = nullptr;
    forgetTransfer();
    if (sheet)
        sheet->accept();
    // Past this line the tag is Confirm, so entered holds a value. If either end can no longer be
    // found, nothing moves.
    if (tag != TransferFundsSheet::Confirm || !from || !to)
        return;
    const Decimal amount = amountToMove(way, *entered, from, to);
    const QDate today = Clock::today();
    auto *budget = dynamic_cast<ManagedBudgetObject *>(to);
    auto *debt = dynamic_cast<ManagedDebtObject *>(to);
    // The donor's class and the recipient's class together pick the call: a budget or a line item
    // transfers to a budget and pays a debt. Other pairs move nothing.
    if (auto *fromBudget = dynamic_cast<ManagedBudgetObject *>(from)) {
        if (budget)
            fromBudget->transfer(amount, budget, today);
        else if (debt)
            fromBudget->pay(amount, debt, today);
    } else if (auto *fromLineItem = dynamic_cast<ManagedLineItem *>(from)) {
        if (budget)
            fromLineItem->transfer(amount, budget, today);
        else if (debt)
            fromLineItem->pay(amount, debt, today);
    }
    if (ObjectContext *context = m_document.managedObjectContext())
        context->processPendingChanges();
}

// Clears the ids but leaves m_sheet alone, since callers handle that pointer themselves.
void LedgerDropController::forgetTransfer()
{
    m_donor = ObjectId();
    m_recipient = ObjectId();
}

// ---- the views' events ----

QMimeData *LedgerDropController::dragDataAt(QAbstractItemView *view, const QPoint &position)
{
    // The position is in viewport coordinates. A press on empty space starts no drag.
    const QModelIndex pressed = view ? view->indexAt(position) : QModelIndex();
    if (!pressed.isValid())
        return nullptr;
    if (view == m_outlineView)
        return budgetDragData({BudgetTreeController::proxyOf(m_outline.nodeAt(pressed))});
    if (view != m_tableView)
        return nullptr;
    // The selected rows when the press was on one of them, else the pressed row alone.
    ManagedObject *row = m_transactions.arrangedObjectAt(pressed.row());
    const QList<ManagedObject *> selected = m_transactions.selectedObjects();
    QList<ManagedTransactionObject *> transactions;
    // Rows that are not transactions are left out. If none remain, the empty list makes
    // transactionDragData() refuse the drag.
    for (ManagedObject *object : selected.contains(row) ? selected : QList<ManagedObject *>{row})
        if (auto *transaction = dynamic_cast<ManagedTransactionObject *>(object))
            transactions.append(transaction);
    return transactionDragData(transactions);
}

bool LedgerDropController::startDragFrom(QAbstractItemView *view)
{
    QMimeData *data = dragDataAt(view, m_pressPosition);
    if (!data)
        return false;
    auto *drag = new QDrag(view);
    // The drag takes ownership of the data.
    drag->setMimeData(data);
    // exec() returns only when the drag has ended, so the outline's drag and drop events reach
    // eventFilter() while this call is still running.
    drag->exec(Qt::MoveAction);
    return true;
}

// Returning true consumes an event, and false lets the view handle it as usual. Presses and
// releases are only noted, so selecting rows works as before.
bool LedgerDropController::eventFilter(QObject *watched, QEvent *event)
{
    QAbstractItemView *view = nullptr;
    if (m_outlineView && watched == m_outlineView->viewport())
        view = m_outlineView;
    else if (m_tableView && watched == m_tableView->viewport())
        view = m_tableView;
    if (!view)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_pressPosition = mouse->position().toPoint();
            m_pressedView = view;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_pressedView = nullptr;
        return false;
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The distance is the horizontal and vertical movement added together: with a start
        // distance of 10, moving 6 across and 5 down is 11 and starts a drag.
        if (m_pressedView != view || !(mouse->buttons() & Qt::LeftButton) ||
            (mouse->position().toPoint() - m_pressPosition).manhattanLength() <
                QApplication::startDragDistance())
            return false;
        // Cleared before the drag starts, so one press leads to at most one attempt, even if it is
        // refused or the release goes to the drag instead of the view.
        m_pressedView = nullptr;
        return startDragFrom(view);
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Only the outline takes drops; the table is left to its own handling.
        if (view != m_outlineView)
            return false;
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Checked again on every move, so the answer follows the node under the pointer.
        if (validateDropAt(drag->mimeData(), drag->source(), drag->position().toPoint())) {
            drag->setDropAction(Qt::MoveAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // Consumed even when refused, so the outline's own drag handling cannot override the
        // answer.
        return true;
    }
    case QEvent::Drop: {
        if (view != m_outlineView)
            return false;
        auto *drop = static_cast<QDropEvent *>(event);
        // For a budget this only opens the transfer sheet, so an accepted drop does not yet mean
        // that money has moved.
        if (dropAt(drop->mimeData(), drop->source(), drop->position().toPoint())) {
            drop->setDropAction(Qt::MoveAction);
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
