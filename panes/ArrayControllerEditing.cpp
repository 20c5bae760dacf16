// Adding, deleting and reordering the rows.
#include "panes/ArrayController.h"

#include "document/PaneHost.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/UndoGroup.h"
#include "foundation/DocumentServices.h"
#include "foundation/ManagedCorvalenObject.h"
#include "panes/ArrangedObjectsProxy.h"
#include "panes/ViewController.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/RelationshipDescription.h"
#include "widgets/editors/PopUpEditor.h"

#include <QAbstractItemView>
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

} // namespace

void ArrayController::setCancelAllEditorsHandler(std::function<void()> handler)
{
    // An empty handler puts the default back, so a test can end its replacement by passing one,
    // and the stored function stays callable after this call.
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

// Inserts a new object into the context and lets addObject list it. The entity is the destination
// of the owner's to-many relationship where there is one, otherwise m_entityName; an empty name
// ends the call before anything is inserted.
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
    // The group is opened before the insertion so that the new object and the changes addObject
    // makes to it form one undo step.
    UndoGroup group(m_context->undoManager());
    ManagedObject *object = m_context->insertNewObject(entity);
    if (!addObject(object)) {
        // A refused object is already in the context at this point, so it has to be deleted again
        // or it would stay in the store without a row.
        m_context->deleteObject(object);
        return nullptr;
    }
    return object;
}

// Lists an object that may be new or already known. The owner's relationship and m_rowOf are both
// checked before they are extended, so an object that is already there gets no second link and no
// second row.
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
    // Rearranging comes before the scroll, because the last row is counted in the arrangement and
    // the new object has no place there until now.
    rearrangeObjects();
    if (m_tableView && m_arranged->rowCount() > 0)
        m_tableView->scrollTo(m_arranged->index(m_arranged->rowCount() - 1, 0));
    // The hand-over waits for the event loop, so add() has returned and closed its undo group by
    // then. An object that has left the list in the meantime is not handed over, and the timer
    // dies with the controller.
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
    // The list is captured by value because the removal runs from the callback. There m_rowOf is
    // asked before the pointer is followed, so an object that has gone from the list is not
    // touched.
    DeletionConfirmation::ask(m_document, this, [this, chosen] {
        QList<ManagedObject *> objects;
        // Only objects still listed, and still the same objects, are removed.
        for (const auto &[object, id] : chosen)
            if (m_rowOf.contains(object) && !object->isDeleted() && object->objectId() == id)
                objects.append(object);
        localRemoveObjects(objects);
    });
}

// Works in two passes: the cleanup of the whole list comes first, so it still finds the other
// objects undeleted, then the objects are unlinked from the owner and deleted. The rows go last,
// once the store has processed the deletions.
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

// Counts the arranged objects, so hidden ones do not matter. An object that is no
// ManagedCorvalenObject cannot be archived and counts as unarchived: three rows with one archived
// give 2, hence true.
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

// An empty or wholly archived selection gives true. With an unarchived object selected, a second
// unarchived row must exist: if the selected row is the sole unarchived one, the result is false.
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
    // A drag writes positions into the order key, so the rows must be shown in that order for the
    // drop to have a visible effect: either unsorted, or sorted by that key alone and ascending.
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

// Moves rows to an insertion row counted before the move. With A B C D, rows 0 and 2 and insertion
// 4, the placeholders leave _ B _ D, the insertion gives _ B _ D A C, and dropping the
// placeholders gives B D A C.
bool ArrayController::moveArrangedRows(const QList<int> &rows, int insertionRow)
{
    if (!canStartRowDrag(false) || !m_context)
        return false;
    const QList<ManagedObject *> arranged = arrangedObjects();
    if (arranged.isEmpty())
        return false;
    QList<int> dragged = rows;
    // Sorting keeps the dragged rows in their shown sequence. Duplicates must go, since a second
    // visit to a row would pick up the placeholder instead of an object.
    std::sort(dragged.begin(), dragged.end());
    dragged.erase(std::unique(dragged.begin(), dragged.end()), dragged.end());
    QList<ManagedObject *> working = arranged;
    QList<ManagedObject *> moving;
    for (int row : dragged) {
        // A bad row ends the move here, before any order has been written.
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
    // Takes the next shown object for each place that held a shown one. With content A H B C, H
    // hidden, and the shown rows now C A B, the full sequence becomes C H A B.
    int next = 0;
    for (int row : contentRows) {
        ManagedObject *object = m_content[row];
        full.append(shown.contains(object) ? working[next++] : object);
    }

    {
        UndoGroup group(m_context->undoManager());
        const QString key = ManagedCorvalenObject::OrderKey.name();
        // Positions run from 0 without gaps over the full sequence. Objects already at their
        // position are not written, so swapping the last two of four rows changes two objects and
        // leaves the others out of the undo step.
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
        // The flag is cleared before the work, so a request that arrives while sorting queues a
        // new pass; requests made before that share this one.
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
    // The persistent indexes are read after layoutAboutToBeChanged, as views may create some in
    // answer to it. Their objects are noted while m_content still has the old rows, because an
    // index knows a row and not an object.
    const QModelIndexList before = persistentIndexList();
    QList<ManagedObject *> objectsBefore;
    for (const QModelIndex &index : before)
        objectsBefore.append(m_content[index.row()]);
    m_content = sorted;
    // m_rowOf must follow the new sequence before the new indexes are looked up in it below. The
    // sort key flags are reset because the rows now hold other objects.
    reindexFrom(0);
    std::fill(m_sortKeysValid.begin(), m_sortKeysValid.end(), false);
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after.append(index(m_rowOf.value(objectsBefore[i]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}
