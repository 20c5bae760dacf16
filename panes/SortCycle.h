#pragma once

#include "platform/store/SortDescriptor.h"

#include <QList>

// The three-state header sort shared by list and tree controllers. Given the sort in force, a
// proposal (from a header click) and the class's default order: a proposal that repeats the
// first key ascending returns to the default; any other proposal becomes its first descriptor
// followed by the defaults with other keys. An empty proposal gives no sort for lists and the
// default for trees.
class SortCycle
{
public:
    enum class EmptyProposal { NoSort, DefaultOrder };

    static QList<SortDescriptor> next(const QList<SortDescriptor> &current,
                                      const QList<SortDescriptor> &proposed,
                                      const QList<SortDescriptor> &defaults, EmptyProposal empty);
};
