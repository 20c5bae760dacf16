/*
 * Presents stored objects as a sorted tree model and keeps it in step with the object context. A
 * tree of Items mirrors the nodes: rootNodes gives the top level, childNodes each level below, and
 * synchronize adds, removes and sorts Items until they match. Context and archive changes start
 * such a pass, while a change to a single watched object goes through observeValueForKeyPath,
 * which redraws or re-sorts just the part concerned. Edits, insertions and deletions are made on
 * the stored objects. Model indexes carry Item pointers, so an Item may be destroyed only between
 * beginRemoveRows and endRemoveRows.
 */
#include "panes/TreeController.h"

#include "document/PaneHost.h"
#include "finance/UndoGroup.h"
#include "foundation/ManagedCorvalenObject.h"
#include "panes/ArrayController.h"
#include "panes/ColumnCells.h"
#include "panes/DeletionConfirmation.h"
#include "panes/SortCycle.h"
#include "platform/MainThread.h"
#include "platform/store/ObjectContext.h"
#include "widgets/ObjectItemRoles.h"

#include <algorithm>

struct TreeController::Item
{
    Node node = nullptr;
    Item *parent = nullptr;
    // Held by pointer so that an Item keeps its address when its level is reordered; model indexes
    // depend on that address.
    std::vector<std::unique_ptr<Item>> children;

    int row() const
    {
        if (!parent)
            return 0;
        // The position is searched for and not stored, so insertions, removals and sorting have no
        // row numbers to update.
        for (size_t i = 0; i < parent->children.size(); ++i)
            if (parent->children[i].get() == this)
                return int(i);
        return -1;
    }
};

TreeController::TreeController(ObjectContext *context, PaneHost *document, QObject *parent)
    : QAbstractItemModel(parent), m_context(context), m_document(document), m_root(std::make_unique<Item>())
{
    m_selection.setModel(this);
    // An open editor belongs to the row it was opened on, so a change of selection closes it.
    connect(&m_selection, &QItemSelectionModel::selectionChanged, this,
            [] { ArrayController::cancelAllEditors(); });
    // The pass emits model signals, which belong to the main thread, so it goes through
    // onMainThread.
    m_observation.observeContextChanges(m_context, [this](const NotificationCenter::Notification &) {
        ControllerObservation::onMainThread(this, [this] { synchronize(); });
    });
    m_observation.observeArchiveChanges([this] { rearrangeObjects(); });
    m_sortDescriptors = defaultSortDescriptors();
}

TreeController::~TreeController()
{
    // The selection model is a member and is destroyed after this body, so it lets go of the model
    // while the model is still whole.
    m_selection.setModel(nullptr);
}

const QList<SortDescriptor> &TreeController::defaultSortDescriptors()
{
    return ControllerObservation::orderAscending();
}

void TreeController::setContent(const QString &rootEntity, const QString &childrenKey)
{
    m_rootEntity = rootEntity;
    m_childrenKey = childrenKey;
    synchronize();
}

void TreeController::setColumns(const QList<ListColumn> &columns)
{
    // New columns change the shape of every row, so views are told to reset. The Items stay as
    // they are and need only be watched for the new keys.
    beginResetModel();
    m_columns = columns;
    endResetModel();
    watchAgain(m_root.get());
    synchronize();
}

void TreeController::setSortDescriptors(const QList<SortDescriptor> &proposed)
{
    // Keys are compared as text, which SortCycle does.
    m_sortDescriptors = SortCycle::next(m_sortDescriptors, proposed, classDefaultSortDescriptors(),
                                        SortCycle::EmptyProposal::DefaultOrder);
    // The new sort may read keys that the present rows are not yet watched for, so they are
    // watched before sorting.
    watchAgain(m_root.get());
    rearrangeObjects();
}

void TreeController::watchAgain(Item *item)
{
    // Rows already there were watched for the keys of the columns and the sort they came with;
    // the new ones must reach them too, or a changed balance is never redrawn.
    for (const auto &child : item->children) {
        watch(child->node);
        watchAgain(child.get());
    }
}

// ---- the tree ----

QList<TreeController::Node> TreeController::rootNodes() const
{
    QList<Node> nodes;
    // Until setContent names an entity there is nothing to fetch, and the tree stays empty.
    if (m_context && !m_rootEntity.isEmpty())
        for (ManagedObject *object : m_context->fetch(m_rootEntity))
            nodes.append(object);
    return nodes;
}

QList<TreeController::Node> TreeController::childNodes(Node node) const
{
    QList<Node> nodes;
    auto *object = dynamic_cast<ManagedObject *>(node);
    // A node whose entity lacks the children relationship is a leaf, so one tree can mix parents
    // and leaves of different entities.
    if (!object || m_childrenKey.isEmpty() || !object->entity()->relationship(m_childrenKey))
        return nodes;
    // Children marked deleted are left out here, which is what makes syncChildren remove their
    // rows.
    for (const QVariant &item : object->value(m_childrenKey).toList())
        if (auto *child = item.value<ManagedObject *>(); child && !child->isDeleted())
            nodes.append(child);
    return nodes;
}

QVariant TreeController::nodeValue(Node node, const QString &keyPath) const
{
    // A key path that a node cannot answer gives an empty value, so one unsuitable column or sort
    // key does not break drawing or sorting.
    try {
        if (auto *object = dynamic_cast<ManagedObject *>(node))
            return object->valueForKeyPath(keyPath);
        return node ? node->observedValueForKeyPath(keyPath) : QVariant();
    } catch (const std::exception &) {
        return {};
    }
}

ManagedCorvalenObject *TreeController::objectOfNode(Node node) const
{
    return dynamic_cast<ManagedCorvalenObject *>(node);
}

QStringList TreeController::watchedKeys() const
{
    return ControllerObservation::watchedKeys(childrenKeys(), m_columns, m_sortDescriptors);
}

void TreeController::watch(Node node)
{
    observeObject(node, watchedKeys());
}

void TreeController::forget(Item *item)
{
    // Descendants go first, because erasing an Item destroys its whole subtree and observation of
    // those nodes has to end before that.
    for (auto &child : item->children)
        forget(child.get());
    if (item->node)
        stopObservingObject(item->node);
}

int TreeController::compareNodes(Node a, Node b) const
{
    // The first descriptor that tells the nodes apart decides. Nodes equal under all of them give
    // 0, and the stable sort then keeps their present order.
    for (const SortDescriptor &descriptor : m_sortDescriptors)
        if (const int c = descriptor.compareValues(nodeValue(a, descriptor.keyPath()),
                                                   nodeValue(b, descriptor.keyPath())))
            return c;
    return 0;
}

void TreeController::synchronize()
{
    // A call that arrives during a pass returns at once, so it cannot change rows between the
    // begin and end signals of the outer pass. It is dropped, not queued.
    if (m_syncing)
        return;
    m_syncing = true;
    syncChildren(m_root.get());
    m_syncing = false;
}

// Brings one level in line with what the tree answers: rows that went are removed, new ones are
// appended, and then the level is put in its sorted order; each child level follows.
void TreeController::syncChildren(Item *item)
{
    // The root Item has no node of its own, so its level comes from rootNodes.
    const QList<Node> wanted = item == m_root.get() ? rootNodes() : childNodes(item->node);
    const QSet<Node> wantedSet(wanted.begin(), wanted.end());
    const QModelIndex parentIndex = indexOfItem(item);
    // Goes from the last row to the first so that an erase does not shift the rows still to be
    // checked.
    for (int row = int(item->children.size()) - 1; row >= 0; --row) {
        if (wantedSet.contains(item->children[size_t(row)]->node))
            continue;
        beginRemoveRows(parentIndex, row, row);
        forget(item->children[size_t(row)].get());
        item->children.erase(item->children.begin() + row);
        endRemoveRows();
    }
    QSet<Node> present;
    for (const auto &child : item->children)
        present.insert(child->node);
    QList<Node> added;
    for (Node node : wanted)
        if (!present.contains(node))
            added.append(node);
    if (!added.isEmpty()) {
        const int first = int(item->children.size());
        // Qt wants the first and last new row, inclusive: two nodes added to three rows give 3 and
        // 4.
        beginInsertRows(parentIndex, first, first + int(added.size()) - 1);
        for (Node node : added) {
            auto child = std::make_unique<Item>();
            child->node = node;
            child->parent = item;
            watch(node);
            item->children.push_back(std::move(child));
        }
        endInsertRows();
    }
    // Sorting comes before the descent, so the parent indexes used for the levels below already
    // have their final rows.
    sortChildren(item);
    for (auto &child : item->children)
        syncChildren(child.get());
}

void TreeController::sortChildren(Item *item)
{
    std::vector<Item *> sorted;
    for (const auto &child : item->children)
        sorted.push_back(child.get());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](const Item *a, const Item *b) { return compareNodes(a->node, b->node) < 0; });
    bool same = true;
    for (size_t i = 0; i < sorted.size(); ++i)
        same &= sorted[i] == item->children[i].get();
    // An order that already holds sends no layout signals, which spares views the work on the many
    // passes that change nothing.
    if (same)
        return;
    const QModelIndex parentIndex = indexOfItem(item);
    emit layoutAboutToBeChanged({QPersistentModelIndex(parentIndex)}, QAbstractItemModel::VerticalSortHint);
    // Read after layoutAboutToBeChanged, because views may create persistent indexes in answer to
    // that signal.
    const QModelIndexList before = persistentIndexList();
    // Each persistent index is remembered by Item and column, as its row is about to change. If
    // the second child sorts first, its index goes from row 1 to row 0 and the selection stays on
    // the same object.
    std::vector<std::pair<Item *, int>> anchors;
    for (const QModelIndex &index : before)
        anchors.emplace_back(itemOf(index), index.column());
    std::vector<std::unique_ptr<Item>> reordered;
    // Ownership moves over in sorted order. A moved pointer is left null, so it cannot match a
    // later child.
    for (Item *child : sorted)
        for (auto &owned : item->children)
            if (owned.get() == child)
                reordered.push_back(std::move(owned));
    item->children = std::move(reordered);
    QModelIndexList after;
    for (const auto &[anchor, column] : anchors)
        after.append(indexOfItem(anchor, column));
    changePersistentIndexList(before, after);
    emit layoutChanged({QPersistentModelIndex(parentIndex)}, QAbstractItemModel::VerticalSortHint);
}

void TreeController::rearrangeObjects()
{
    synchronize();
}

void TreeController::observeValueForKeyPath(const QString &keyPath, Observable *object, const ValueChange &)
{
    // The model may be touched only on the main thread, so a full pass is queued there. Neither
    // the object nor the key is carried across.
    if (!MainThread::isMainThread()) {
        QMetaObject::invokeMethod(
            this, [this] { synchronize(); }, Qt::QueuedConnection);
        return;
    }
    // An object without a row needs no redraw.
    Item *item = findItem(m_root.get(), object);
    if (!item)
        return;
    // A change in the children alters rows and not cells, so this node's subtree is brought in
    // line instead of being redrawn.
    if (childrenKeys().contains(keyPath)) {
        syncChildren(item);
        return;
    }
    emit dataChanged(indexOfItem(item, 0), indexOfItem(item, columnCount() - 1));
    // Only the first part of the sort key is compared: a sort on account.name runs again when
    // account is reported as changed.
    for (const SortDescriptor &descriptor : m_sortDescriptors)
        if (descriptor.keyPath().section(QLatin1Char('.'), 0, 0) == keyPath) {
            sortChildren(item->parent);
            break;
        }
}

TreeController::Item *TreeController::findItem(Item *from, Node node) const
{
    // Searches depth first and does not test the starting Item itself, so the root is never
    // returned.
    for (const auto &child : from->children) {
        if (child->node == node)
            return child.get();
        if (Item *found = findItem(child.get(), node))
            return found;
    }
    return nullptr;
}

// ---- nodes ----

TreeController::Item *TreeController::itemOf(const QModelIndex &index) const
{
    // An invalid index stands for the root, as Qt's item models expect. The other methods rely on
    // this for the top level.
    return index.isValid() ? static_cast<Item *>(index.internalPointer()) : m_root.get();
}

QModelIndex TreeController::indexOfItem(const Item *item, int column) const
{
    if (!item || item == m_root.get() || !item->parent)
        return {};
    return createIndex(item->row(), column, const_cast<Item *>(item));
}

TreeController::Node TreeController::nodeAt(const QModelIndex &index) const
{
    return index.isValid() ? itemOf(index)->node : nullptr;
}

QModelIndex TreeController::indexOfNode(Node node, int column) const
{
    return indexOfItem(findItem(m_root.get(), node), column);
}

QList<TreeController::Node> TreeController::arrangedChildren(Node parent) const
{
    // A null parent asks for the top level; a parent that is not in the tree gives an empty list.
    const Item *item = parent ? findItem(m_root.get(), parent) : m_root.get();
    QList<Node> nodes;
    if (item)
        for (const auto &child : item->children)
            nodes.append(child->node);
    return nodes;
}

QList<TreeController::Node> TreeController::selectedNodes() const
{
    QList<Node> nodes;
    for (const QModelIndex &index : m_selection.selectedRows())
        nodes.append(nodeAt(index));
    return nodes;
}

void TreeController::selectNodes(const QList<Node> &nodes)
{
    ArrayController::cancelAllEditors();
    QItemSelection selection;
    // Nodes without a row are skipped, and an empty list clears the selection. Each range spans
    // all columns because selectedRows reports only rows selected across their full width.
    for (Node node : nodes) {
        const QModelIndex index = indexOfNode(node);
        if (index.isValid())
            selection.select(index, indexOfNode(node, columnCount() - 1));
    }
    m_selection.select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

ManagedCorvalenObject *TreeController::rowObject(const QModelIndex &arrangedIndex) const
{
    return arrangedIndex.isValid() ? objectOfNode(nodeAt(arrangedIndex)) : nullptr;
}

QList<ManagedCorvalenObject *> TreeController::selectedRowObjects() const
{
    QList<ManagedCorvalenObject *> objects;
    for (Node node : selectedNodes())
        if (ManagedCorvalenObject *object = objectOfNode(node))
            objects.append(object);
    return objects;
}

// ---- adding and removing ----

void TreeController::insertObject(ManagedObject *object, Node parent)
{
    if (!object)
        return;
    ArrayController::cancelAllEditors();
    // With no parent given, the object is not attached to anything and is looked for wherever its
    // entity places it in the tree.
    if (auto *owner = dynamic_cast<ManagedObject *>(parent); owner && !m_childrenKey.isEmpty())
        owner->addObjectToMany(object, m_childrenKey);
    if (auto *stored = dynamic_cast<ManagedCorvalenObject *>(object))
        stored->setDefaultOrder();
    if (m_context)
        m_context->processPendingChanges();
    // The default order is set before this pass, so the row is sorted by it, and the lookup below
    // finds an up-to-date tree.
    rearrangeObjects();
    const QModelIndex index = indexOfNode(object);
    if (!index.isValid() || !m_outline ||
        (index.parent().isValid() && !m_outline->isExpanded(index.parent())))
        return; // no visible row: inserted and ordered, nothing more
    // The first column is edited if none shows the name.
    int nameColumn = 0;
    for (int column = 0; column < m_columns.size(); ++column)
        if (m_columns[column].keyPath == NameColumn)
            nameColumn = column;
    // Selection comes before editing, since a change of selection cancels open editors and would
    // close the one opened below.
    selectNodes({object});
    const QModelIndex nameIndex = indexOfNode(object, nameColumn);
    m_outline->scrollTo(nameIndex);
    m_outline->setCurrentIndex(nameIndex);
    m_outline->edit(nameIndex);
}

void TreeController::removeSelectedNodes()
{
    struct Chosen
    {
        Node node;
        ManagedObject *object;
        ObjectId id;
    };
    // The object's id is kept beside its pointer because the answer to the question may come after
    // the tree has changed.
    QList<Chosen> chosen;
    for (Node node : selectedNodes())
        if (ManagedCorvalenObject *object = objectOfNode(node))
            chosen.append({node, object, object->objectId()});
    if (chosen.isEmpty())
        return;
    DeletionConfirmation::ask(m_document, this, [this, chosen] {
        // The search for the node comes first and compares addresses only, so an object is looked
        // into only if its node still has a row. The id then rules out a different object at the
        // same address.
        QList<ManagedObject *> objects;
        // Only nodes still shown, standing for the same objects, are removed.
        for (const Chosen &choice : chosen)
            if (findItem(m_root.get(), choice.node) && !choice.object->isDeleted() &&
                choice.object->objectId() == choice.id)
                objects.append(choice.object);
        deleteConfirmed(objects);
    });
}

void TreeController::deleteConfirmed(const QList<ManagedObject *> &objects)
{
    if (objects.isEmpty() || !m_context)
        return;
    // The group lives until the function returns, so all the deletions and the processing of their
    // changes fall inside it.
    UndoGroup group(m_context->undoManager());
    for (ManagedObject *object : objects)
        m_context->deleteObject(object);
    m_context->processPendingChanges();
}

// ---- the item model ----

QModelIndex TreeController::index(int row, int column, const QModelIndex &parent) const
{
    const Item *item = itemOf(parent);
    if (row < 0 || row >= int(item->children.size()) || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column, item->children[size_t(row)].get());
}

QModelIndex TreeController::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    // For a top-level row the parent is the root Item, which indexOfItem turns into the invalid
    // index Qt expects.
    return indexOfItem(itemOf(child)->parent);
}

int TreeController::rowCount(const QModelIndex &parent) const
{
    // Children hang under column 0 only, which matches the column of the indexes that parent
    // returns.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(itemOf(parent)->children.size());
}

int TreeController::columnCount(const QModelIndex &) const
{
    // At least one column is reported even before setColumns, so that rows can have valid indexes.
    return std::max(1, int(m_columns.size()));
}

QVariant TreeController::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    Node node = nodeAt(index);
    // The pointer is cast to the base type so that readers of this role find one type; a node
    // without a stored object gives null.
    if (role == ObjectItemRoles::ObjectRole)
        return QVariant::fromValue(static_cast<ManagedObject *>(objectOfNode(node)));
    return ColumnCells(m_columns).cell(index.column(), role,
                                       [&](const QString &keyPath) { return nodeValue(node, keyPath); });
}

bool TreeController::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !ColumnCells(m_columns).isEditable(index.column()))
        return false;
    ManagedCorvalenObject *object = objectOfNode(nodeAt(index));
    if (!object)
        return false;
    // A value the object refuses by throwing counts as a failed edit. No dataChanged is emitted
    // here; it comes from observeValueForKeyPath once the object reports the change.
    try {
        object->setValueForKeyPath(value, m_columns[index.column()].keyPath);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

QVariant TreeController::headerData(int section, Qt::Orientation orientation, int role) const
{
    return ColumnCells(m_columns).header(section, orientation, role).value_or(QVariant());
}

Qt::ItemFlags TreeController::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Uses the same test as setData, so a cell that offers an editor is also one whose column
    // accepts the value.
    if (ColumnCells(m_columns).isEditable(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}
