#pragma once

#include "widgets/ListColumn.h"

#include <QList>
#include <QVariant>
#include <optional>

// How the list and tree controllers show their columns: a cell for a role, the header's title
// and the key a click on it sorts by, and which cells may be edited. A view over the controller's
// columns, made where it is needed.
class ColumnCells
{
public:
    explicit ColumnCells(const QList<ListColumn> &columns) : m_columns(columns) {}

    bool contains(int column) const { return column >= 0 && column < m_columns.size(); }
    bool isEditable(int column) const { return contains(column) && m_columns[column].editable; }
    // The roles that show, copy or edit a cell's value: only these read it from the object.
    static bool readsValue(int role);

    // The cell of `column` for `role`; `read(keyPath)` gives the row object's value. Nothing
    // outside the columns.
    template <class Read> QVariant cell(int column, int role, Read &&read) const
    {
        if (!contains(column))
            return {};
        const ListColumn &shown = m_columns[column];
        return shown.dataForRole(role, readsValue(role) ? read(shown.keyPathForRole(role)) : QVariant());
    }
    // The title, and the key path a click sorts by (none for a column that does not sort);
    // nothing for other roles. Nullopt outside the columns: the model answers its default.
    std::optional<QVariant> header(int section, Qt::Orientation orientation, int role) const;

private:
    const QList<ListColumn> &m_columns;
};
