// The arranged rows (sorted, filtered, selected) and the item model under them.
#include "panes/ArrayController.h"

#include "document/PaneHost.h"
#include "foundation/DocumentServices.h"
#include "foundation/ManagedCorvalenObject.h"
#include "panes/ArrangedObjectsProxy.h"
#include "panes/ColumnCells.h"
#include "panes/SortCycle.h"
#include "widgets/ObjectItemRoles.h"

#include <algorithm>

namespace {

// Serves both cells and sort keys, so a key path that throws yields an empty cell or an invalid
// sort value instead of breaking off the painting or sorting.
QVariant readKeyPath(const ManagedObject *object, const QString &keyPath)
{
    try {
        return object->valueForKeyPath(keyPath);
    } catch (const std::exception &) {
        // A column that does not apply to this kind of row shows nothing.
        return {};
    }
}
} // namespace

const QList<SortDescriptor> &ArrayController::defaultSortDescriptors()
{
    return ControllerObservation::orderAscending();
}

void ArrayController::setSortDescriptors(const QList<SortDescriptor> &proposed)
{
    QList<SortDescriptor> chosen = SortCycle::next(m_sortDescriptors, proposed, classDefaultSortDescriptors(),
                                                   SortCycle::EmptyProposal::NoSort);
    // Finds the keys the new order would need by swapping it in, asking watchedKeys() and swapping
    // back. The member is restored before the lambda returns, so the comparison holds whichever
    // side is evaluated first. A mere change of direction needs the same keys and skips the new
    // registrations below.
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
    // Cached keys are stored by descriptor position. Left in place, they would be compared under
    // the wrong descriptor, or be too few for a longer order, so they are cleared before the
    // rearranging starts.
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

// The signal goes out even if no row moved, so listeners must accept a notice without a visible
// change.
void ArrayController::rearrangeObjects()
{
    if (m_arranged)
        m_arranged->rearrange();
    emit arrangedObjectsChanged();
}

// Reads a row's keys on first use and keeps them until the row is marked invalid, so a sort does
// not go through the key paths at every comparison. The caches are mutable because comparing is a
// const operation.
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
    // Filling this row's entry never resizes the outer vector, so the reference `a` stays valid.
    const QVariantList &b = sortKeysOfRow(right);
    // The first descriptor that tells the rows apart decides: with equal names and dates 3 and 5
    // under a name, date order, the date settles it. Rows equal in every key, or an empty
    // descriptor list, give 0.
    for (int i = 0; i < m_sortDescriptors.size(); ++i)
        if (const int c = m_sortDescriptors[i].compareValues(a[i], b[i]))
            return c;
    return 0;
}

bool ArrayController::acceptsContentRow(int row) const
{
    const ManagedObject *object = m_content[row];
    // Checked first, so that neither the archived state nor the filter is read from a deleted
    // object.
    if (object->isDeleted())
        return false;
    if (m_archivedItems != ArchivedItems::Shown) {
        const auto *stored = dynamic_cast<const ManagedCorvalenObject *>(object);
        // Without a document, FollowDocument hides archived objects just as Hidden does.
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
        // A filter that cannot be evaluated for an object leaves that object out.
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
    // Arranged rows and content rows are numbered separately, so the row is mapped back before
    // m_content is indexed.
    const int source = m_arranged->mapToSource(m_arranged->index(row, 0)).row();
    return source >= 0 ? m_content[source] : nullptr;
}

int ArrayController::arrangedRowOf(const ManagedObject *object) const
{
    const int source = m_rowOf.value(object, -1);
    // An object in the content but filtered out maps to an invalid index, whose row() is -1, the
    // same answer as for an unknown object.
    return source < 0 ? -1 : m_arranged->mapFromSource(index(source, 0)).row();
}

QList<ManagedObject *> ArrayController::selectedObjects() const
{
    QList<int> rows;
    for (const QModelIndex &selected : m_selection.selectedRows())
        rows.append(selected.row());
    // The selection lists rows by range, not from top to bottom. Sorting gives the shown order:
    // rows 5 and 2 come back as 2, 5.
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
    // Everything is selected in one call, so listeners do not see a half-built selection. An empty
    // list, or one with no shown object, clears it.
    m_selection.select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The first object becomes current if it is shown; NoUpdate leaves the selection just made as
    // it is.
    if (!objects.isEmpty() && arrangedRowOf(objects.first()) >= 0)
        m_selection.setCurrentIndex(m_arranged->index(arrangedRowOf(objects.first()), 0),
                                    QItemSelectionModel::NoUpdate);
}

ManagedCorvalenObject *ArrayController::rowObject(const QModelIndex &arrangedIndex) const
{
    // An invalid index turns into row -1, for which arrangedObjectAt() answers null, and the cast
    // passes null on.
    return dynamic_cast<ManagedCorvalenObject *>(
        arrangedObjectAt(arrangedIndex.isValid() ? arrangedIndex.row() : -1));
}

QList<ManagedCorvalenObject *> ArrayController::selectedRowObjects() const
{
    QList<ManagedCorvalenObject *> objects;
    // Objects of other classes are left out, so this list can be shorter than selectedObjects().
    for (ManagedObject *object : selectedObjects())
        if (auto *stored = dynamic_cast<ManagedCorvalenObject *>(object))
            objects.append(stored);
    return objects;
}

// ---- the item model ----

int ArrayController::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no rows below them.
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
    // The object itself is available from any column, independent of what the column shows.
    if (role == ObjectItemRoles::ObjectRole)
        return QVariant::fromValue(object);
    return ColumnCells(m_columns).cell(index.column(), role,
                                       [&](const QString &keyPath) { return readKeyPath(object, keyPath); });
}

bool ArrayController::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !ColumnCells(m_columns).isEditable(index.column()))
        return false;
    ManagedObject *object = m_content[index.row()];
    const QString keyPath = m_columns[index.column()].keyPath;
    // Validation works on this copy, and whatever it leaves there is what gets stored.
    QVariant checked = value;
    Error error;
    try {
        // Only a plain key is validated here; a path with a dot leads to another object and goes
        // directly to the setter.
        if (!keyPath.contains(QLatin1Char('.')) && !object->validateValue(checked, keyPath, &error)) {
            // With no document, or one without these services, the cast gives null and the refusal
            // shows only in the returned false.
            if (auto *services = dynamic_cast<DocumentServices *>(m_document))
                services->displayError(error, QString());
            return false;
        }
        // No dataChanged is sent from here: the shown keys are observed, so the change comes back
        // through observeValueForKeyPath() and rowChanged() updates the row.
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
    if (const std::optional<QVariant> header = ColumnCells(m_columns).header(section, orientation, role))
        return *header;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ArrayController::flags(const QModelIndex &index) const
{
    // The invalid index stands for the area outside the cells; allowing drops on it lets a drag
    // end between rows or below the last one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (ColumnCells(m_columns).isEditable(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}
