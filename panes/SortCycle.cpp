/*
 * Works out the sort that follows a header click, matching descriptors by key path.
 */
#include "panes/SortCycle.h"

QList<SortDescriptor> SortCycle::next(const QList<SortDescriptor> &current,
                                      const QList<SortDescriptor> &proposed,
                                      const QList<SortDescriptor> &defaults, EmptyProposal empty)
{
    if (proposed.isEmpty())
        return empty == EmptyProposal::DefaultOrder ? defaults : QList<SortDescriptor>();
    // With name in force, proposing name descending keeps it first; proposing name ascending drops
    // it for the defaults, whichever direction was in force.
    if (!current.isEmpty() && current.first().keyPath() == proposed.first().keyPath() &&
        proposed.first().ascending())
        return defaults;
    QList<SortDescriptor> chosen{proposed.first()};
    for (const SortDescriptor &descriptor : defaults)
        if (descriptor.keyPath() != proposed.first().keyPath())
            chosen << descriptor;
    return chosen;
}
