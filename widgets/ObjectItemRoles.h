#pragma once

#include <Qt>

// The item-model roles through which styled tables and outlines talk to the list and tree
// controllers that feed them, beyond Qt's own display and edit roles.
namespace ObjectItemRoles {
enum Role : int {
    // Row data: the stored object the row stands for (QVariant of ManagedObject *).
    ObjectRole = Qt::UserRole + 100,
    // Row data: the column's raw value, before any formatter.
    ValueRole,
    // Row data: the text a copy of the row puts in this column's field.
    CopyTextRole,
    // Horizontal header data: the key path the column shows and sorts by (empty: not sortable).
    KeyPathRole,
};
} // namespace ObjectItemRoles
