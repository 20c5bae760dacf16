/*
 * Archives ended scheduled items when a document opens and reports what it archived.
 * archiveOldObjects fetches the scheduled items, sorts them into report order, marks those that
 * qualify and returns one line for each; message turns a non-empty list into text for the user.
 */
#include "document/opening/AutomaticArchival.h"

#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "platform/Exception.h"
#include "platform/NotificationCenter.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ObjectContext.h"

#include <algorithm>

QStringList AutomaticArchival::archiveOldObjects(ObjectContext &context, bool auditedBalances, int version)
{
    QStringList lines;
    // With FirstArchivingVersion at 10, a version 9 file stops here and a version 10 file goes on,
    // provided the audit is recorded.
    if (!auditedBalances || version < FirstArchivingVersion)
        return lines;
    ObjectContext::Locker locker(context);
    QList<ActionObject *> items;
    try {
        const FetchRequest request =
            context.model().fetchRequestFromTemplate(DataModel::ActionItemsTemplate, {});
        for (ManagedObject *object : context.executeFetchRequest(request))
            if (auto *item = dynamic_cast<ActionObject *>(object))
                items.append(item);
    } catch (const Exception &) {
        // A failed fetch counts as nothing to archive, so it does not stop the opening.
        return lines;
    }
    std::stable_sort(items.begin(), items.end(),
                     [](ActionObject *a, ActionObject *b) { return a->sortForReportingPurposes(*b) < 0; });
    for (ActionObject *item : items) {
        if (!item->shouldBeArchived() || item->isArchivedObject())
            continue;
        item->setValue(true, QStringLiteral("archived"));
        lines.append(QStringLiteral("%1 - %2").arg(item->entity()->name(), item->name()));
    }
    if (!lines.isEmpty()) {
        // Pending changes are processed first, so that observers of the notification meet the
        // archived state.
        context.processPendingChanges();
        NotificationCenter::defaultCenter().post(ArchivedObjectsNotification);
    }
    return lines;
}

QString AutomaticArchival::message(const QStringList &lines)
{
    return QStringLiteral("Automatically archived the following inactive objects:\n%1")
        .arg(lines.join(u'\n'));
}
