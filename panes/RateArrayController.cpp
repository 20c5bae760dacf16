#include "panes/RateArrayController.h"

#include "platform/ThreadCache.h"

RateArrayController::RateArrayController(ObjectContext *context, PaneHost *document, QObject *parent)
    : ArrayController(context, document, parent)
{
    // The base set its own default while it was being built; this class's default replaces it.
    setSortDescriptors(defaultSortDescriptors());
}

const QList<SortDescriptor> &RateArrayController::defaultSortDescriptors()
{
    return ThreadCache::object<QList<SortDescriptor>>(
        QStringLiteral("RateArrayController"), QStringLiteral("defaultSortDescriptors"),
        [] { return QList<SortDescriptor>{SortDescriptor(QStringLiteral("startDate"))}; });
}
