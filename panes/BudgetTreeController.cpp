/*
 * Turns the context's Account and Debt objects into an outline of money proxies and carries out
 * the adding and deleting of envelopes in it. The base class asks rootNodes and childNodes for the
 * tree and nodeValue for what a node shows or sorts by, while objectOfNode leads from a proxy back
 * to its stored object. Both editing methods change the store first, then process the pending
 * changes, and then call synchronize, so the tree is matched against a settled store.
 */
#include "panes/BudgetTreeController.h"

#include "document/CorvalenDocument.h"
#include "finance/EnvelopeProxy.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/MoneyProxy.h"
#include "finance/PaymentSourceProxy.h"
#include "finance/UndoGroup.h"
#include "platform/ThreadCache.h"
#include "platform/store/ObjectContext.h"
#include "widgets/ArchiveMenu.h"

BudgetTreeController::BudgetTreeController(ObjectContext *context, PaneHost *document, QObject *parent)
    : TreeController(context, document, parent)
{
    setSortDescriptors(defaultSortDescriptors());
    connect(arrangedSelectionModel(), &QItemSelectionModel::selectionChanged, this,
            &BudgetTreeController::selectionValuesChanged);
    // Called from this constructor because virtual calls made while the base is constructed would
    // not reach the overrides here. The sort descriptors are set beforehand so that the first tree
    // is already sorted.
    synchronize();
}

const QList<SortDescriptor> &BudgetTreeController::defaultSortDescriptors()
{
    return ThreadCache::object<QList<SortDescriptor>>(
        QStringLiteral("BudgetTreeController"), QStringLiteral("defaultSortDescriptors"), [] {
            return QList<SortDescriptor>{SortDescriptor(QStringLiteral("classRank")),
                                         SortDescriptor(QStringLiteral("order"))};
        });
}

MoneyProxy *BudgetTreeController::proxyOf(Node node)
{
    return dynamic_cast<MoneyProxy *>(node);
}

QList<TreeController::Node> BudgetTreeController::rootNodes() const
{
    QList<Node> nodes;
    if (!context())
        return nodes;
    // Archived sources are shown when the stored filter value is exactly 1; without a document
    // they stay hidden.
    const bool showArchived =
        document() && document()->metadataValueForKey(ArchiveMenu::ArchivedItemsFilterKey).toInt() == 1;
    for (const QString &entity : {QStringLiteral("Account"), QStringLiteral("Debt")})
        for (ManagedObject *object : context()->fetch(entity)) {
            auto *source = dynamic_cast<ManagedPaymentSourceObject *>(object);
            if (source && (showArchived || !source->isArchivedObject()))
                nodes.append(source->moneyProxy());
        }
    return nodes;
}

// A proxy that gives no list and one that gives an empty list both end up without children.
QList<TreeController::Node> BudgetTreeController::childNodes(Node node) const
{
    QList<Node> nodes;
    if (MoneyProxy *proxy = proxyOf(node))
        if (const std::optional<QList<MoneyProxy *>> children = proxy->envelopesByProxy())
            for (MoneyProxy *child : *children)
                nodes.append(child);
    return nodes;
}

// Looks in three places in turn: classRank comes straight from the proxy, other paths are put to
// the proxy's own values, and what it leaves invalid is asked of the stored object.
QVariant BudgetTreeController::nodeValue(Node node, const QString &keyPath) const
{
    MoneyProxy *proxy = proxyOf(node);
    if (!proxy)
        return {};
    if (keyPath == u"classRank")
        return proxy->classRank();
    const QVariant answered = proxy->value(keyPath);
    if (answered.isValid() || !proxy->proxiedObject())
        return answered;
    try {
        // A path the object cannot answer throws. The exception becomes an invalid value, so a
        // column that does not suit this kind of node shows nothing there.
        return proxy->proxiedObject()->valueForKeyPath(keyPath);
    } catch (const std::exception &) {
        return {};
    }
}

ManagedCorvalenObject *BudgetTreeController::objectOfNode(Node node) const
{
    MoneyProxy *proxy = proxyOf(node);
    return proxy ? proxy->proxiedObject() : nullptr;
}

QStringList BudgetTreeController::childrenKeys() const
{
    return {MoneyProxy::EnvelopesByProxyKey, MoneyProxy::ForceChildrenKey};
}

bool BudgetTreeController::closing() const
{
    const auto *owner = dynamic_cast<const CorvalenDocument *>(document());
    return owner && owner->isClosing();
}

ManagedPaymentSourceObject *BudgetTreeController::paymentSourceOf(Node node) const
{
    MoneyProxy *proxy = proxyOf(node);
    return proxy ? proxy->paymentSource() : nullptr;
}

// Compares payment sources by pointer, so an account selected together with one of its own
// envelopes still counts as a single source. An empty selection, a node without a source or a
// closing document gives false.
bool BudgetTreeController::singlePaymentSourceSelected() const
{
    if (closing())
        return false;
    const QList<Node> selected = selectedNodes();
    if (selected.isEmpty())
        return false;
    ManagedPaymentSourceObject *first = paymentSourceOf(selected.first());
    if (!first)
        return false;
    for (Node node : selected)
        if (paymentSourceOf(node) != first)
            return false;
    return true;
}

bool BudgetTreeController::primaryEnvelopeSelected() const
{
    if (closing())
        return false;
    const QList<Node> selected = selectedNodes();
    // A lone node is enough whatever it is, even an envelope that is not primary; the tests below
    // matter for larger selections.
    if (selected.size() == 1)
        return true;
    for (Node node : selected) {
        MoneyProxy *proxy = proxyOf(node);
        if (!proxy)
            continue;
        if (!proxy->isType(QStringLiteral("envelope")))
            return true;
        if (auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(proxy->proxiedObject());
            envelope && envelope->isPrimary())
            return true;
    }
    return false;
}

// Resolves the bank account, opens its row, inserts the budget and starts the name editor. The
// first selected node decides where the budget goes, even when the selection spans several
// sources.
ManagedObject *BudgetTreeController::addChild()
{
    const QList<Node> selected = selectedNodes();
    ManagedPaymentSourceObject *source = selected.isEmpty() ? nullptr : paymentSourceOf(selected.first());
    if (!source || !context())
        return nullptr;
    source->moneyProxy()->setForceChildren(true);
    context()->processPendingChanges();
    UndoGroup group(context()->undoManager());
    ManagedPaymentSourceObject *account = source;
    if (!source->isBankAccount())
        if (auto *debt = dynamic_cast<ManagedDebtObject *>(source))
            account = debt->account();
    // A debt without an account stops here, before a budget has been inserted.
    if (!account)
        return nullptr;
    account->moneyProxy()->setForceChildren(true);
    if (associatedOutlineView())
        associatedOutlineView()->expand(indexOfNode(account->moneyProxy()));

    ManagedObject *budget = context()->insertNewObject(QStringLiteral("Budget"));
    account->addObjectToMany(budget, ManagedPaymentSourceObject::EnvelopesKey.name());
    if (auto *stored = dynamic_cast<ManagedCorvalenObject *>(budget))
        stored->setDefaultOrder();
    // The changes must be processed and the tree synchronized before the budget's node can be
    // selected or given an index below.
    context()->processPendingChanges();
    synchronize();
    if (auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(budget)) {
        Node node = envelope->moneyProxy();
        selectNodes({node});
        if (QTreeView *outline = associatedOutlineView()) {
            // Column 0 is edited when the outline has no name column.
            int nameColumn = 0;
            for (int column = 0; column < columns().size(); ++column)
                if (columns()[column].keyPath == NameColumn)
                    nameColumn = column;
            const QModelIndex name = indexOfNode(node, nameColumn);
            outline->scrollTo(name);
            outline->setCurrentIndex(name);
            outline->edit(name);
        }
    }
    return budget;
}

void BudgetTreeController::deleteConfirmed(const QList<ManagedObject *> &objects)
{
    if (!context())
        return;
    // The selection decides, as the sheet was asked about it; primary envelopes are kept.
    QList<MoneyProxy *> doomed;
    // An envelope must be both still selected and among the confirmed objects. The proxies are
    // gathered first, so the walk over the selection is finished before the first deletion.
    for (Node node : selectedNodes()) {
        MoneyProxy *proxy = proxyOf(node);
        auto *envelope = proxy ? dynamic_cast<ManagedEnvelopeObject *>(proxy->proxiedObject()) : nullptr;
        if (envelope && !envelope->isPrimary() && objects.contains(envelope))
            doomed.append(proxy);
    }
    UndoGroup group(context()->undoManager());
    for (MoneyProxy *proxy : doomed)
        proxy->deleteProxiedObject();
    context()->processPendingChanges();
    synchronize();
}
