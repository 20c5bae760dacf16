/*
 * Registers a controller's notification observers and removes them on destruction, and offers the
 * shared helpers for watched keys, default order and thread switching. Archive notices pass
 * through onMainThread, while context notices go straight to the handler given.
 */
#include "panes/ControllerObservation.h"

#include "platform/MainThread.h"
#include "platform/ThreadCache.h"
#include "platform/store/ObjectContext.h"
#include "widgets/ArchiveMenu.h"

#include <QObject>

ControllerObservation::ControllerObservation(QObject *receiver) : m_receiver(receiver) {}

ControllerObservation::~ControllerObservation()
{
    for (NotificationCenter::Token token : m_notices)
        NotificationCenter::defaultCenter().removeObserver(token);
}

void ControllerObservation::observeContextChanges(ObjectContext *context, Handler changed)
{
    if (context)
        m_notices << NotificationCenter::defaultCenter().addObserver(
            ObjectContext::ObjectsDidChangeNotification, context, std::move(changed));
}

void ControllerObservation::observeArchiveChanges(std::function<void()> rearrange)
{
    m_notices << NotificationCenter::defaultCenter().addObserver(
        ArchiveMenu::ArchivedObjectsNotification, nullptr,
        [receiver = m_receiver, rearrange = std::move(rearrange)](const NotificationCenter::Notification &) {
            onMainThread(receiver, rearrange);
        });
}

QStringList ControllerObservation::watchedKeys(QStringList keys, const QList<ListColumn> &columns,
                                               const QList<SortDescriptor> &sortDescriptors)
{
    // A path such as "account.name" is watched as "account"; a path without a dot is taken whole.
    for (const ListColumn &column : columns)
        keys << column.keyPath.section(QLatin1Char('.'), 0, 0);
    for (const SortDescriptor &descriptor : sortDescriptors)
        keys << descriptor.keyPath().section(QLatin1Char('.'), 0, 0);
    // Columns without a key path leave empty strings behind, which would be no keys to watch.
    keys.removeAll(QString());
    keys.removeDuplicates();
    return keys;
}

const QList<SortDescriptor> &ControllerObservation::orderAscending()
{
    return ThreadCache::object<QList<SortDescriptor>>(
        QStringLiteral("ControllerObservation"), QStringLiteral("orderAscending"),
        [] { return QList<SortDescriptor>{SortDescriptor(QStringLiteral("order"))}; });
}

void ControllerObservation::onMainThread(QObject *receiver, std::function<void()> work)
{
    // A direct call finishes before this returns, so callers on the main thread see its effect at
    // once; a queued one is dropped by Qt if the receiver is destroyed first.
    QMetaObject::invokeMethod(receiver, std::move(work),
                              MainThread::isMainThread() ? Qt::DirectConnection : Qt::QueuedConnection);
}
