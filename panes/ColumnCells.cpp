/*
 * Separates the roles that need a cell's value from the rest and answers header requests, where a
 * real column with nothing for a role gives an empty value, unlike a missing column.
 */
#include "panes/ColumnCells.h"

#include "widgets/ObjectItemRoles.h"

bool ColumnCells::readsValue(int role)
{
    return role == Qt::DisplayRole || role == ObjectItemRoles::CopyTextRole || role == Qt::EditRole ||
           role == ObjectItemRoles::ValueRole;
}

std::optional<QVariant> ColumnCells::header(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !contains(section))
        return std::nullopt;
    const ListColumn &shown = m_columns[section];
    if (role == Qt::DisplayRole)
        return shown.title;
    if (role == ObjectItemRoles::KeyPathRole)
        return shown.sortable ? shown.keyPath : QString();
    return QVariant();
}
