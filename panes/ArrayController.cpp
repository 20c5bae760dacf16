#include "panes/ArrayController.h"

#include "document/PaneHost.h"
#include "document/SheetQueue.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/UndoGroup.h"
#include "foundation/DocumentServices.h"
#include "foundation/ManagedCorvalenObject.h"
#include "panes/ArrangedObjectsProxy.h"
#include "panes/SortCycle.h"
#include "panes/ViewController.h"
#include "platform/Exception.h"
#include "platform/ThreadCache.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/RelationshipDescription.h"
#include "widgets/ArchiveMenu.h"
#include "widgets/ObjectItemRoles.h"
#include "widgets/editors/PopUpEditor.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <numeric>

namespace {

// The shared pop-up editors, unless a test puts something else in their place.
std::function<void()> &cancelAllEditorsHandler()
{
    static std::function<void()> handler = [] { PopUpEditor::cancelAllEditors(); };
    return handler;
}

bool onMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

QVariant readKeyPath(const ManagedObject *object, const QString &keyPath)
{
    try {
        return object->valueForKeyPath(keyPath);
    } catch (const std::exception &) {
        // A column that does not apply to this kind of row shows nothing.
        return {};
    }
}

bool hasAttribute(const ManagedObject *object, const QString &key)
{
    return object->entity()->attributeIndex(key) >= 0;
}

int orderOf(const ManagedObject *object)
{
    const QString key = ManagedCorvalenObject::OrderKey.name();
    return hasAttribute(object, key) ? object->value(key).toInt() : 0;
}

} // namespace

ArrayController::ArrayController(ObjectContext *context, PaneHost *document, QObject *parent)
    : QAbstractTableModel(parent), m_context(context), m_document(document)
{
    m_arranged = std::make_unique<ArrangedObjectsProxy>(*this);
    m_selection.setModel(m_arranged.get());
    connect(&m_selection, &QItemSelectionModel::selectionChanged, this, [this] {
        cancelAllEditors();
        emit arrangedObjectsChanged();
    });
    observeContextChanges();
    setSortDescriptors(classDefaultSortDescriptors());
}

ArrayController::~ArrayController()
{
    for (NotificationCenter::Token token : m_notices)
        NotificationCenter::defaultCenter().removeObserver(token);
    m_selection.setModel(nullptr);
}

// ---- content ----

void ArrayController::observeContextChanges()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    if (m_context)
        m_notices << center.addObserver(
            ObjectContext::ObjectsDidChangeNotification, m_context,
            [this](const NotificationCenter::Notification &notice) { contextChanged(notice); });
    m_notices << center.addObserver(ArchiveMenu::ArchivedObjectsNotification, nullptr,
                                    [this](const NotificationCenter::Notification &) {
                                        QMetaObject::invokeMethod(
                                            this, [this] { rearrangeObjects(); },
                                            onMainThread() ? Qt::DirectConnection : Qt::QueuedConnection);
                                    });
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

void ArrayController::replaceContent(const QList<ManagedObject *> &objects)
{
    beginResetModel();
    for (ManagedObject *object : std::as_const(m_content))
        unwatch(object);
    m_content.clear();
    m_rowOf.clear();
    const QStringList keys = watchedKeys();
    for (ManagedObject *object : objects)
        if (object && !m_rowOf.contains(object)) {
            m_rowOf.insert(object, int(m_content.size()));
            m_content.append(object);
            watch(object, keys);
        }
    m_sortKeys.assign(size_t(m_content.size()), {});
    m_sortKeysValid.assign(size_t(m_content.size()), false);
    endResetModel();
    rearrangeObjects();
}

void ArrayController::setColumns(const QList<ListColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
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

QStringList ArrayController::watchedKeys() const
{
    // A dotted path fires when its first key changes, so the first keys are what to watch.
    QStringList keys{ManagedCorvalenObject::ArchivedKey.name(), ManagedCorvalenObject::OrderKey.name()};
    auto add = [&keys](const QString &keyPath) {
        const QString first = keyPath.section(QLatin1Char('.'), 0, 0);
        if (!first.isEmpty() && !keys.contains(first))
            keys.append(first);
    };
    for (const ListColumn &column : m_columns)
        add(column.keyPath);
    for (const SortDescriptor &descriptor : m_sortDescriptors)
        add(descriptor.keyPath());
    return keys;
}

void ArrayController::watch(ManagedObject *object, const QStringList &keys)
{
    observeObject(object, keys);
}

void ArrayController::unwatch(ManagedObject *object)
{
    if (object != m_owner)
        stopObservingObject(object);
}

bool ArrayController::belongsInContent(ManagedObject *object) const
{
    if (m_entityName.isEmpty() || !m_context)
        return false;
    const EntityDescription *entity = m_context->model().entity(m_entityName);
    return entity && object->entity()->isKindOf(entity);
}

void ArrayController::contextChanged(const NotificationCenter::Notification &notice)
{
    if (!onMainThread()) {
        // A worker changed the context: catch up on the main thread, from the context itself.
        QMetaObject::invokeMethod(
            this, [this] { resynchronize(); }, Qt::QueuedConnection);
        return;
    }
    QList<ManagedObject *> gone;
    for (const QVariant &item : notice.userInfo.value(ObjectContext::DeletedObjectsKey).toList()) {
        ManagedObject *object = item.value<ManagedObject *>();
        if (object == m_owner) {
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
        if (object && !m_rowOf.contains(object) && belongsInContent(object) && !object->isDeleted())
            added.append(object);
    }
    insertContentObjects(added);
}

void ArrayController::resynchronize()
{
    if (!m_entityName.isEmpty()) {
        const QList<ManagedObject *> fetched = m_context->fetch(m_entityName);
        QSet<ManagedObject *> live(fetched.begin(), fetched.end());
        QList<ManagedObject *> gone;
        for (ManagedObject *object : std::as_const(m_content))
            if (!live.contains(object))
                gone.append(object);
        removeContentObjects(gone);
        QList<ManagedObject *> added;
        for (ManagedObject *object : fetched)
            if (!m_rowOf.contains(object))
                added.append(object);
        insertContentObjects(added);
    } else if (m_owner) {
        syncRelationshipContent();
    }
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
    const QSet<ManagedObject *> nowSet(now.begin(), now.end());
    QList<ManagedObject *> gone;
    for (ManagedObject *object : std::as_const(m_content))
        if (!nowSet.contains(object))
            gone.append(object);
    removeContentObjects(gone);
    QList<ManagedObject *> added;
    for (ManagedObject *object : now)
        if (!m_rowOf.contains(object))
            added.append(object);
    insertContentObjects(added);
}

void ArrayController::observeValueForKeyPath(const QString &keyPath, Observable *object, const ValueChange &)
{
    auto *changed = dynamic_cast<ManagedObject *>(object);
    if (!onMainThread()) {
        // Looked up by address only once on the main thread; never touched before that.
        QMetaObject::invokeMethod(
            this, [this, changed] { rowChanged(changed); }, Qt::QueuedConnection);
        return;
    }
    if (changed && changed == m_owner && keyPath == m_toManyKey) {
        syncRelationshipContent();
        return;
    }
    rowChanged(changed);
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
    const int row = m_rowOf.value(object, -1);
    if (row < 0)
        return;
    m_sortKeysValid[size_t(row)] = false;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// ---- arrangement ----

const QList<SortDescriptor> &ArrayController::defaultSortDescriptors()
{
    return ThreadCache::object<QList<SortDescriptor>>(
        QStringLiteral("ArrayController"), QStringLiteral("defaultSortDescriptors"),
        [] { return QList<SortDescriptor>{SortDescriptor(QStringLiteral("order"))}; });
}

void ArrayController::setSortDescriptors(const QList<SortDescriptor> &proposed)
{
    QList<SortDescriptor> chosen = SortCycle::next(m_sortDescriptors, proposed, classDefaultSortDescriptors(),
                                                   SortCycle::EmptyProposal::NoSort);
    const bool newKeys = watchedKeys() != [&] {
        std::swap(m_sortDescriptors, chosen);
        const QStringList keys = watchedKeys();
        std::swap(m_sortDescriptors, chosen);
        return keys;
    }();
    m_sortDescriptors = chosen;
    if (newKeys) {
        const QStringList keys = watchedKeys();
        for (ManagedObject *object : std::as_const(m_content)) {
            unwatch(object);
            watch(object, keys);
        }
    }
    std::fill(m_sortKeysValid.begin(), m_sortKeysValid.end(), false);
    rearrangeObjects();
}

void ArrayController::removeSort()
{
    setSortDescriptors({});
}

void ArrayController::setFilterPredicate(const Predicate &predicate)
{
    m_filterPredicate = predicate;
    rearrangeObjects();
}

void ArrayController::setArchivedItems(ArchivedItems mode)
{
    m_archivedItems = mode;
    rearrangeObjects();
}

void ArrayController::rearrangeObjects()
{
    if (m_arranged)
        m_arranged->rearrange();
    emit arrangedObjectsChanged();
}

const QVariantList &ArrayController::sortKeysOfRow(int row) const
{
    if (!m_sortKeysValid[size_t(row)]) {
        QVariantList keys;
        keys.reserve(m_sortDescriptors.size());
        for (const SortDescriptor &descriptor : m_sortDescriptors)
            keys.append(readKeyPath(m_content[row], descriptor.keyPath()));
        m_sortKeys[size_t(row)] = std::move(keys);
        m_sortKeysValid[size_t(row)] = true;
    }
    return m_sortKeys[size_t(row)];
}

int ArrayController::compareContentRows(int left, int right) const
{
    const QVariantList &a = sortKeysOfRow(left);
    const QVariantList &b = sortKeysOfRow(right);
    for (int i = 0; i < m_sortDescriptors.size(); ++i)
        if (const int c = m_sortDescriptors[i].compareValues(a[i], b[i]))
            return c;
    return 0;
}

bool ArrayController::acceptsContentRow(int row) const
{
    const ManagedObject *object = m_content[row];
    if (object->isDeleted())
        return false;
    if (m_archivedItems != ArchivedItems::Shown) {
        const auto *stored = dynamic_cast<const ManagedCorvalenObject *>(object);
        const bool showArchived = m_archivedItems == ArchivedItems::FollowDocument && m_document &&
                                  m_document->showsArchivedItems();
        if (stored && stored->isArchivedObject() && !showArchived)
            return false;
    }
    if (m_filterPredicate.isNull())
        return true;
    try {
        return m_filterPredicate.evaluate(object);
    } catch (const std::exception &) {
        return false;
    }
}

QAbstractItemModel *ArrayController::arrangedModel()
{
    return m_arranged.get();
}

QList<ManagedObject *> ArrayController::arrangedObjects() const
{
    QList<ManagedObject *> objects;
    objects.reserve(m_arranged->rowCount());
    for (int row = 0; row < m_arranged->rowCount(); ++row)
        objects.append(arrangedObjectAt(row));
    return objects;
}

ManagedObject *ArrayController::arrangedObjectAt(int row) const
{
    if (row < 0 || row >= m_arranged->rowCount())
        return nullptr;
    const int source = m_arranged->mapToSource(m_arranged->index(row, 0)).row();
    return source >= 0 ? m_content[source] : nullptr;
}

int ArrayController::arrangedRowOf(const ManagedObject *object) const
{
    const int source = m_rowOf.value(object, -1);
    return source < 0 ? -1 : m_arranged->mapFromSource(index(source, 0)).row();
}

QList<ManagedObject *> ArrayController::selectedObjects() const
{
    QList<int> rows;
    for (const QModelIndex &selected : m_selection.selectedRows())
        rows.append(selected.row());
    std::sort(rows.begin(), rows.end());
    QList<ManagedObject *> objects;
    for (int row : rows)
        objects.append(arrangedObjectAt(row));
    return objects;
}

void ArrayController::setSelectedObjects(const QList<ManagedObject *> &objects)
{
    cancelAllEditors();
    QItemSelection selection;
    for (const ManagedObject *object : objects) {
        const int row = arrangedRowOf(object);
        if (row >= 0)
            selection.select(m_arranged->index(row, 0), m_arranged->index(row, columnCount() - 1));
    }
    m_selection.select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!objects.isEmpty() && arrangedRowOf(objects.first()) >= 0)
        m_selection.setCurrentIndex(m_arranged->index(arrangedRowOf(objects.first()), 0),
                                    QItemSelectionModel::NoUpdate);
}

ManagedCorvalenObject *ArrayController::rowObject(const QModelIndex &arrangedIndex) const
{
    return dynamic_cast<ManagedCorvalenObject *>(
        arrangedObjectAt(arrangedIndex.isValid() ? arrangedIndex.row() : -1));
}

QList<ManagedCorvalenObject *> ArrayController::selectedRowObjects() const
{
    QList<ManagedCorvalenObject *> objects;
    for (ManagedObject *object : selectedObjects())
        if (auto *stored = dynamic_cast<ManagedCorvalenObject *>(object))
            objects.append(stored);
    return objects;
}

// ---- adding and removing ----

void ArrayController::setCancelAllEditorsHandler(std::function<void()> handler)
{
    cancelAllEditorsHandler() = handler ? std::move(handler) : [] { PopUpEditor::cancelAllEditors(); };
}

void ArrayController::cancelAllEditors()
{
    if (cancelAllEditorsHandler())
        cancelAllEditorsHandler()();
}

bool ArrayController::validateAddOfObject(ManagedObject *) const
{
    return true;
}

ManagedObject *ArrayController::add()
{
    if (!m_context)
        return nullptr;
    QString entity = m_entityName;
    if (m_owner)
        if (const RelationshipDescription *relationship = m_owner->entity()->relationship(m_toManyKey))
            entity = relationship->destination ? relationship->destination->name() : QString();
    if (entity.isEmpty())
        return nullptr;
    UndoGroup group(m_context->undoManager());
    ManagedObject *object = m_context->insertNewObject(entity);
    if (!addObject(object)) {
        m_context->deleteObject(object);
        return nullptr;
    }
    return object;
}

bool ArrayController::addObject(ManagedObject *object)
{
    cancelAllEditors();
    if (!object || !validateAddOfObject(object))
        return false;
    if (m_owner && !m_owner->value(m_toManyKey).toList().contains(QVariant::fromValue(object)))
        m_owner->addObjectToMany(object, m_toManyKey);
    if (!m_rowOf.contains(object))
        insertContentObjects({object});
    if (auto *stored = dynamic_cast<ManagedCorvalenObject *>(object))
        stored->setDefaultOrder();
    // Announced now, so that an undo of the addition is announced too and takes the row away.
    if (m_context)
        m_context->processPendingChanges();
    rearrangeObjects();
    if (m_tableView && m_arranged->rowCount() > 0)
        m_tableView->scrollTo(m_arranged->index(m_arranged->rowCount() - 1, 0));
    QTimer::singleShot(0, this, [this, object] {
        if (m_rowOf.contains(object))
            handOverNewObject(object);
    });
    return true;
}

void ArrayController::handOverNewObject(ManagedObject *object)
{
    emit addedNewObject(object);
    if (m_viewController)
        m_viewController->addedNewObjectToController(this);
}

void ArrayController::remove()
{
    QList<int> rows;
    for (const QModelIndex &selected : m_selection.selectedRows())
        rows.append(selected.row());
    removeObjectsAtArrangedObjectIndexes(rows);
}

void ArrayController::removeObjectsAtArrangedObjectIndexes(const QList<int> &rows)
{
    // The sheet keeps the objects with their ids, never the rows.
    QList<std::pair<ManagedObject *, ObjectId>> chosen;
    for (int row : rows)
        if (ManagedObject *object = arrangedObjectAt(row))
            chosen.append({object, object->objectId()});
    if (chosen.isEmpty())
        return;
    QWidget *window = m_document ? m_document->window() : nullptr;
    auto *box = new QMessageBox(window);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(ConfirmDeletionTitle);
    box->setText(ConfirmDeletionTitle);
    box->setInformativeText(ConfirmDeletionMessage);
    QPushButton *deleteButton = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(deleteButton);
    connect(box, &QMessageBox::finished, this, [this, box, deleteButton, chosen] {
        if (box->clickedButton() != deleteButton)
            return;
        QList<ManagedObject *> objects;
        // Only objects still listed, and still the same objects, are removed.
        for (const auto &[object, id] : chosen)
            if (m_rowOf.contains(object) && !object->isDeleted() && object->objectId() == id)
                objects.append(object);
        localRemoveObjects(objects);
    });
    if (window)
        SheetQueue::forWindow(window)->present(box);
    else
        box->open();
}

void ArrayController::localRemoveObjects(const QList<ManagedObject *> &objects)
{
    if (objects.isEmpty() || !m_context)
        return;
    UndoGroup group(m_context->undoManager());
    for (ManagedObject *object : objects) {
        if (auto *source = dynamic_cast<ManagedPaymentSourceObject *>(object))
            source->cleanupBeforeDelete();
        else if (auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(object))
            envelope->cleanupBeforeDelete();
    }
    for (ManagedObject *object : objects) {
        if (m_owner)
            m_owner->removeObjectFromMany(object, m_toManyKey);
        m_context->deleteObject(object);
    }
    // Delete rules run here, inside the group, so one undo brings everything back.
    m_context->processPendingChanges();
    removeContentObjects(objects);
}

bool ArrayController::hasMoreThanOneUnarchivedItem() const
{
    int unarchived = 0;
    for (ManagedObject *object : arrangedObjects()) {
        const auto *stored = dynamic_cast<const ManagedCorvalenObject *>(object);
        if (!stored || !stored->isArchivedObject())
            ++unarchived;
    }
    return unarchived > 1;
}

bool ArrayController::hasMoreThanOneUnarchivedSelectedItem() const
{
    bool someSelectedUnarchived = false;
    for (ManagedCorvalenObject *object : selectedRowObjects())
        someSelectedUnarchived |= !object->isArchivedObject();
    return !someSelectedUnarchived || hasMoreThanOneUnarchivedItem();
}

bool ArrayController::hasExactlyOneUnarchivedSelectedItem() const
{
    const QList<ManagedCorvalenObject *> selected = selectedRowObjects();
    return selected.size() == 1 && !selected.first()->isArchivedObject();
}

// ---- row reordering ----

bool ArrayController::canStartRowDrag(bool reportRefusal) const
{
    const bool byOrderAlone = m_sortDescriptors.size() == 1 &&
                              m_sortDescriptors.first().keyPath() == ManagedCorvalenObject::OrderKey.name() &&
                              m_sortDescriptors.first().ascending();
    if (m_sortDescriptors.isEmpty() || byOrderAlone)
        return true;
    if (reportRefusal)
        if (auto *services = dynamic_cast<DocumentServices *>(m_document))
            services->displayError(Error(Error::CocoaDomain, SortedDragErrorCode,
                                         {{Error::LocalizedDescriptionKey, SortedDragMessage}}),
                                   QString());
    return false;
}

bool ArrayController::moveArrangedRows(const QList<int> &rows, int insertionRow)
{
    if (!canStartRowDrag(false) || !m_context)
        return false;
    const QList<ManagedObject *> arranged = arrangedObjects();
    if (arranged.isEmpty())
        return false;
    QList<int> dragged = rows;
    std::sort(dragged.begin(), dragged.end());
    dragged.erase(std::unique(dragged.begin(), dragged.end()), dragged.end());
    QList<ManagedObject *> working = arranged;
    QList<ManagedObject *> moving;
    for (int row : dragged) {
        if (row < 0 || row >= working.size())
            return false;
        moving.append(working[row]);
        working[row] = nullptr; // a placeholder keeps the insertion row meaningful
    }
    const int insertion = std::clamp(insertionRow, 0, int(working.size()));
    for (int i = 0; i < moving.size(); ++i)
        working.insert(insertion + i, moving[i]);
    working.removeAll(nullptr);

    // The whole content in its present arrangement, hidden objects included; the shown ones take
    // their new sequence in the places the shown ones held.
    QList<int> contentRows(m_content.size());
    std::iota(contentRows.begin(), contentRows.end(), 0);
    std::stable_sort(contentRows.begin(), contentRows.end(),
                     [this](int a, int b) { return compareContentRows(a, b) < 0; });
    const QSet<ManagedObject *> shown(arranged.begin(), arranged.end());
    QList<ManagedObject *> full;
    int next = 0;
    for (int row : contentRows) {
        ManagedObject *object = m_content[row];
        full.append(shown.contains(object) ? working[next++] : object);
    }

    {
        UndoGroup group(m_context->undoManager());
        const QString key = ManagedCorvalenObject::OrderKey.name();
        for (int position = 0; position < full.size(); ++position)
            if (hasAttribute(full[position], key) && orderOf(full[position]) != position)
                full[position]->setValue(qlonglong(position), key);
    }
    sortContentByOrder();
    rearrangeObjects();
    return true;
}

void ArrayController::scheduleContentOrderRefresh()
{
    if (m_contentOrderRefreshPending)
        return;
    m_contentOrderRefreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_contentOrderRefreshPending = false;
        sortContentByOrder();
        rearrangeObjects();
    });
}

void ArrayController::sortContentByOrder()
{
    QList<ManagedObject *> sorted = m_content;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ManagedObject *a, const ManagedObject *b) { return orderOf(a) < orderOf(b); });
    if (sorted == m_content)
        return;
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QList<ManagedObject *> objectsBefore;
    for (const QModelIndex &index : before)
        objectsBefore.append(m_content[index.row()]);
    m_content = sorted;
    reindexFrom(0);
    std::fill(m_sortKeysValid.begin(), m_sortKeysValid.end(), false);
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after.append(index(m_rowOf.value(objectsBefore[i]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

// ---- the item model ----

int ArrayController::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_content.size());
}

int ArrayController::columnCount(const QModelIndex &parent) const
{
    // At least one column, which carries the rows when no columns are set.
    return parent.isValid() ? 0 : std::max(1, int(m_columns.size()));
}

QVariant ArrayController::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_content.size())
        return {};
    ManagedObject *object = m_content[index.row()];
    if (role == ObjectItemRoles::ObjectRole)
        return QVariant::fromValue(object);
    if (index.column() >= m_columns.size())
        return {};
    const ListColumn &column = m_columns[index.column()];
    const bool readsValue = role == Qt::DisplayRole || role == ObjectItemRoles::CopyTextRole ||
                            role == Qt::EditRole || role == ObjectItemRoles::ValueRole;
    return column.dataForRole(role, readsValue ? readKeyPath(object, column.keyPath) : QVariant());
}

bool ArrayController::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() >= m_columns.size() ||
        !m_columns[index.column()].editable)
        return false;
    ManagedObject *object = m_content[index.row()];
    const QString keyPath = m_columns[index.column()].keyPath;
    QVariant checked = value;
    Error error;
    try {
        if (!keyPath.contains(QLatin1Char('.')) && !object->validateValue(checked, keyPath, &error)) {
            if (auto *services = dynamic_cast<DocumentServices *>(m_document))
                services->displayError(error, QString());
            return false;
        }
        object->setValueForKeyPath(checked, keyPath);
    } catch (const std::exception &exception) {
        if (auto *services = dynamic_cast<DocumentServices *>(m_document))
            services->displaySheetWith(QStringLiteral("The value could not be set"),
                                       QString::fromUtf8(exception.what()));
        return false;
    }
    return true;
}

QVariant ArrayController::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ListColumn &column = m_columns[section];
    if (role == Qt::DisplayRole)
        return column.title;
    if (role == ObjectItemRoles::KeyPathRole)
        return column.sortable ? column.keyPath : QString();
    return {};
}

Qt::ItemFlags ArrayController::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.column() < m_columns.size() && m_columns[index.column()].editable)
        flags |= Qt::ItemIsEditable;
    return flags;
}
