// The list controller itself: its content and how it follows the document row by row.
#include "panes/ArrayController.h"

#include "document/PaneHost.h"
#include "foundation/ManagedCorvalenObject.h"
#include "panes/ArrangedObjectsProxy.h"
#include "platform/store/ObjectContext.h"

#include "platform/MainThread.h"

#include <algorithm>

bool ArrayController::hasAttribute(const ManagedObject *object, const QString &key)
{
    return object->entity()->attributeIndex(key) >= 0;
}

int ArrayController::orderOf(const ManagedObject *object)
{
    // Asking the entity first lets objects without the attribute take part as 0 instead of having
    // a missing attribute read.
    const QString key = ManagedCorvalenObject::OrderKey.name();
    return hasAttribute(object, key) ? object->value(key).toInt() : 0;
}

ArrayController::ArrayController(ObjectContext *context, PaneHost *document, QObject *parent)
    : QAbstractTableModel(parent), m_context(context), m_document(document)
{
    // The proxy has to exist before the selection model can be attached to it on the next line.
    m_arranged = std::make_unique<ArrangedObjectsProxy>(*this);
    m_selection.setModel(m_arranged.get());
    // Closing the editors keeps one from staying open over a row that is no longer selected; the
    // signal lets counts of the selection follow.
    connect(&m_selection, &QItemSelectionModel::selectionChanged, this, [this] {
        cancelAllEditors();
        emit arrangedObjectsChanged();
    });
    observeContextChanges();
    // During construction the virtual call resolves to this class's version, so a subclass's own
    // default order does not take effect here.
    setSortDescriptors(classDefaultSortDescriptors());
}

ArrayController::~ArrayController()
{
    // Unhooks the selection from the arranged model while both members still exist.
    m_selection.setModel(nullptr);
}

// ---- content ----

void ArrayController::observeContextChanges()
{
    m_observation.observeContextChanges(
        m_context, [this](const NotificationCenter::Notification &notice) { contextChanged(notice); });
    // Archiving changes which rows are accepted, not the content, so a new arrangement is enough.
    m_observation.observeArchiveChanges([this] { rearrangeObjects(); });
}

void ArrayController::setEntityName(const QString &entityName)
{
    m_entityName = entityName;
    m_owner = nullptr;
    m_toManyKey.clear();
    const QList<ManagedObject *> fetched =
        m_context ? m_context->fetch(entityName) : QList<ManagedObject *>();
    // Stored lists keep their user's order in `order`; the content starts out in it. Each order is
    // read once: a long list would otherwise read it at every comparison.
    std::vector<std::pair<int, ManagedObject *>> ordered;
    ordered.reserve(size_t(fetched.size()));
    for (ManagedObject *object : fetched)
        ordered.emplace_back(orderOf(object), object);
    // A stable sort keeps objects of equal order as they were fetched: orders 2, 0, 0 come out as
    // the second, the third, then the first object.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<ManagedObject *> objects;
    objects.reserve(qsizetype(ordered.size()));
    for (const auto &entry : ordered)
        objects.append(entry.second);
    replaceContent(objects);
}

void ArrayController::setContentRelationship(ManagedObject *owner, const QString &toManyKey)
{
    if (m_owner)
        stopObservingObject(m_owner);
    m_entityName.clear();
    m_owner = owner;
    m_toManyKey = toManyKey;
    QList<ManagedObject *> objects;
    if (owner) {
        // Observing the owner's relationship key is what later brings additions and removals to
        // syncRelationshipContent().
        observeObject(owner, {toManyKey});
        for (const QVariant &item : owner->value(toManyKey).toList())
            objects.append(item.value<ManagedObject *>());
    }
    replaceContent(objects);
}

void ArrayController::setContent(const QList<ManagedObject *> &objects)
{
    if (m_owner)
        stopObservingObject(m_owner);
    m_entityName.clear();
    m_owner = nullptr;
    m_toManyKey.clear();
    replaceContent(objects);
}

// The common end of the three content setters. They settle the entity name, owner and relationship
// key first, because unwatch() compares with the current owner.
void ArrayController::replaceContent(const QList<ManagedObject *> &objects)
{
    beginResetModel();
    for (ManagedObject *object : std::as_const(m_content))
        unwatch(object);
    m_content.clear();
    m_rowOf.clear();
    const QStringList keys = watchedKeys();
    // Nulls and repeats are left out, since m_rowOf holds one row for each object: A, null, B, A
    // becomes A in row 0 and B in row 1.
    for (ManagedObject *object : objects)
        if (object && !m_rowOf.contains(object)) {
            m_rowOf.insert(object, int(m_content.size()));
            m_content.append(object);
            watch(object, keys);
        }
    // Both caches run parallel to m_content and are indexed by the same row, so they must change
    // size together with it. False marks keys not read yet.
    m_sortKeys.assign(size_t(m_content.size()), {});
    m_sortKeysValid.assign(size_t(m_content.size()), false);
    endResetModel();
    rearrangeObjects();
}

void ArrayController::setColumns(const QList<ListColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    // The watched keys depend on m_columns, so they are worked out after the assignment, and each
    // object is registered again with the new list.
    const QStringList keys = watchedKeys();
    for (ManagedObject *object : std::as_const(m_content)) {
        unwatch(object);
        watch(object, keys);
    }
    endResetModel();
    rearrangeObjects();
}

int ArrayController::columnForKeyPath(const QString &keyPath) const
{
    for (int column = 0; column < m_columns.size(); ++column)
        if (m_columns[column].keyPath == keyPath)
            return column;
    return -1;
}

// The archived and order keys are passed in whether or not a column shows them, because they
// affect filtering and content order. Code that changes the columns or the sort descriptors has to
// renew the observations if this list changes.
QStringList ArrayController::watchedKeys() const
{
    return ControllerObservation::watchedKeys(
        {ManagedCorvalenObject::ArchivedKey.name(), ManagedCorvalenObject::OrderKey.name()}, m_columns,
        m_sortDescriptors);
}

void ArrayController::watch(ManagedObject *object, const QStringList &keys)
{
    observeObject(object, keys);
}

void ArrayController::unwatch(ManagedObject *object)
{
    // The owner may also be a row of its own list. It stays observed then, because the
    // relationship notices arrive through that observation.
    if (object != m_owner)
        stopObservingObject(object);
}

// Decides whether a newly inserted object joins by itself. Only content defined by an entity grows
// this way; relationship and hand-set lists have an empty entity name and answer false, as does a
// name the model does not know.
bool ArrayController::belongsInContent(ManagedObject *object) const
{
    if (m_entityName.isEmpty() || !m_context)
        return false;
    const EntityDescription *entity = m_context->model().entity(m_entityName);
    return entity && object->entity()->isKindOf(entity);
}

void ArrayController::contextChanged(const NotificationCenter::Notification &notice)
{
    if (!MainThread::isMainThread()) {
        // A worker changed the context: catch up on the main thread, from the context itself.
        QMetaObject::invokeMethod(
            this, [this] { resynchronize(); }, Qt::QueuedConnection);
        return;
    }
    QList<ManagedObject *> gone;
    for (const QVariant &item : notice.userInfo.value(ObjectContext::DeletedObjectsKey).toList()) {
        ManagedObject *object = item.value<ManagedObject *>();
        if (object == m_owner) {
            // Without its owner the relationship list has no source. setContent() also clears the
            // owner and key, so nothing else in the notice can concern this controller.
            setContent({});
            return;
        }
        if (m_rowOf.contains(object))
            gone.append(object);
    }
    removeContentObjects(gone);
    QList<ManagedObject *> added;
    for (const QVariant &item : notice.userInfo.value(ObjectContext::InsertedObjectsKey).toList()) {
        ManagedObject *object = item.value<ManagedObject *>();
        // The last test skips an object that was inserted and is already deleted again by the time
        // the notice is handled.
        if (object && !m_rowOf.contains(object) && belongsInContent(object) && !object->isDeleted())
            added.append(object);
    }
    insertContentObjects(added);
}

// Catches up without knowing what changed. Entity content is fetched again and relationship
// content read again; a hand-set list keeps its objects and only has its values refreshed.
void ArrayController::resynchronize()
{
    if (!m_entityName.isEmpty())
        matchContent(m_context->fetch(m_entityName));
    else if (m_owner)
        syncRelationshipContent();
    // Any value may have changed, so the cached sort keys are dropped before dataChanged; a
    // listener that compares rows in response then reads current values.
    for (int row = 0; row < m_content.size(); ++row)
        m_sortKeysValid[size_t(row)] = false;
    if (!m_content.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_content.size()) - 1, columnCount() - 1));
}

void ArrayController::insertContentObjects(const QList<ManagedObject *> &objects)
{
    if (objects.isEmpty())
        return;
    const int first = int(m_content.size());
    // New objects go to the end of the content, whatever the sort: 3 objects joining 4 rows take
    // rows 4 to 6.
    beginInsertRows({}, first, first + int(objects.size()) - 1);
    const QStringList keys = watchedKeys();
    for (ManagedObject *object : objects) {
        m_rowOf.insert(object, int(m_content.size()));
        m_content.append(object);
        m_sortKeys.emplace_back();
        m_sortKeysValid.push_back(false);
        watch(object, keys);
    }
    endInsertRows();
    emit arrangedObjectsChanged();
}

void ArrayController::removeContentObjects(const QList<ManagedObject *> &objects)
{
    if (objects.isEmpty())
        return;
    QList<int> rows;
    for (ManagedObject *object : objects)
        if (m_rowOf.contains(object))
            rows.append(m_rowOf.value(object));
    // Removing from the highest row down keeps the remaining row numbers right: for rows 1 and 4,
    // taking 1 first would move the other to 3. Each row has its own begin and end pair because
    // the rows need not be adjacent.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        beginRemoveRows({}, row, row);
        ManagedObject *object = m_content.takeAt(row);
        m_rowOf.remove(object);
        m_sortKeys.erase(m_sortKeys.begin() + row);
        m_sortKeysValid.erase(m_sortKeysValid.begin() + row);
        unwatch(object);
        endRemoveRows();
    }
    // The last entry is the lowest removed row. After removing 4 and 1 the map is renumbered from
    // 1, as row 0 has not moved.
    reindexFrom(rows.isEmpty() ? 0 : rows.last());
    emit arrangedObjectsChanged();
}

void ArrayController::reindexFrom(int row)
{
    for (int i = row; i < m_content.size(); ++i)
        m_rowOf[m_content[i]] = i;
}

void ArrayController::syncRelationshipContent()
{
    QList<ManagedObject *> now;
    for (const QVariant &item : m_owner->value(m_toManyKey).toList())
        now.append(item.value<ManagedObject *>());
    matchContent(now);
}

// Compares membership only: an object in both lists keeps its row even if `wanted` has it
// elsewhere. With A, B, C shown and C, A, D wanted, B goes, D is appended and the content is A, C,
// D. Without a model reset, the rows that stay can keep their selection.
void ArrayController::matchContent(const QList<ManagedObject *> &wanted)
{
    const QSet<ManagedObject *> kept(wanted.begin(), wanted.end());
    QList<ManagedObject *> gone;
    for (ManagedObject *object : std::as_const(m_content))
        if (!kept.contains(object))
            gone.append(object);
    removeContentObjects(gone);
    QList<ManagedObject *> added;
    for (ManagedObject *object : wanted)
        if (!m_rowOf.contains(object))
            added.append(object);
    insertContentObjects(added);
}

void ArrayController::observeValueForKeyPath(const QString &keyPath, Observable *object, const ValueChange &)
{
    auto *changed = dynamic_cast<ManagedObject *>(object);
    if (!MainThread::isMainThread()) {
        // Looked up by address only once on the main thread; never touched before that.
        QMetaObject::invokeMethod(
            this, [this, changed] { rowChanged(changed); }, Qt::QueuedConnection);
        return;
    }
    // Only the relationship key of the owner changes the content. Any other notice from it is
    // treated as a row edit, which does nothing unless the owner is itself a row.
    if (changed && changed == m_owner && keyPath == m_toManyKey) {
        syncRelationshipContent();
        return;
    }
    rowChanged(changed);
    // With no sort descriptors the rows show in content order, so a new order value means the
    // content itself has to be reordered. With descriptors the arranged model does the sorting.
    if (keyPath == ManagedCorvalenObject::OrderKey.name() && m_sortDescriptors.isEmpty())
        scheduleContentOrderRefresh();
}

void ArrayController::objectsChanged(const QList<ManagedObject *> &objects)
{
    for (ManagedObject *object : objects)
        rowChanged(object);
}

void ArrayController::rowChanged(ManagedObject *object)
{
    // The pointer serves only as a lookup key, so null or an object that has left the content
    // since the call was queued simply finds no row.
    const int row = m_rowOf.value(object, -1);
    if (row < 0)
        return;
    // Cleared before the signal, so that sorting in response to it does not compare the old
    // values.
    m_sortKeysValid[size_t(row)] = false;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}
