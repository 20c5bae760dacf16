#pragma once

#include "platform/store/SortDescriptor.h"

#include <QList>
#include <QModelIndex>

class PaneHost;
class ManagedCorvalenObject;
class QAbstractItemModel;
class QItemSelectionModel;

// What a styled table or outline needs of the list or tree controller that feeds it. The
// controllers live with the panes and implement this; a view keeps a direct pointer to its
// controller and shows the controller's arranged model with the controller's selection, so every
// view of one controller shares one selection.
class RowObjectController
{
public:
    virtual ~RowObjectController() = default;

    // The rows as shown: sorted and filtered.
    virtual QAbstractItemModel *arrangedModel() = 0;
    virtual QItemSelectionModel *arrangedSelectionModel() = 0;
    // The stored object behind a row of the arranged model (for a balance proxy's row, the
    // object it stands for); null for an index outside the rows.
    virtual ManagedCorvalenObject *rowObject(const QModelIndex &arrangedIndex) const = 0;
    // In row order.
    virtual QList<ManagedCorvalenObject *> selectedRowObjects() const = 0;

    virtual QList<SortDescriptor> sortDescriptors() const = 0;
    // A header click proposes a sort; the controller decides what it sets (its sort cycle).
    virtual void setSortDescriptors(const QList<SortDescriptor> &proposed) = 0;
    // Sorts and filters the content again.
    virtual void rearrangeObjects() = 0;

    // The document whose objects these are; null when not known.
    virtual PaneHost *document() const = 0;

    // What a click on the header of the column with this key proposes, as the platform's tables
    // do: the column that sorts first, reversed; any other column ascending.
    static QList<SortDescriptor> proposedSortForHeaderClick(const QList<SortDescriptor> &current,
                                                            const QString &keyPath)
    {
        if (!current.isEmpty() && current.first().keyPath() == keyPath)
            return {SortDescriptor(keyPath, !current.first().ascending(), current.first().caseInsensitive())};
        return {SortDescriptor(keyPath, true)};
    }
};
