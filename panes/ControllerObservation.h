#pragma once

#include "platform/NotificationCenter.h"
#include "platform/store/SortDescriptor.h"
#include "widgets/ListColumn.h"

#include <QList>
#include <QStringList>
#include <functional>

class ObjectContext;
class QObject;

// What the list and tree controllers follow in common: their context's change notices and the
// archive changes that rearrange them, the first keys of what they show and sort by, and their
// default order. The notices end with this object.
class ControllerObservation
{
public:
    using Handler = std::function<void(const NotificationCenter::Notification &)>;

    // `receiver` is the controller: queued work runs on its thread and dies with it.
    explicit ControllerObservation(QObject *receiver);
    ~ControllerObservation();
    ControllerObservation(const ControllerObservation &) = delete;
    ControllerObservation &operator=(const ControllerObservation &) = delete;

    // Every change notice of the context, on whatever thread it comes (a null context: none).
    void observeContextChanges(ObjectContext *context, Handler changed);
    // "archivedObjects" notices: `rearrange` runs at once on the main thread, queued from a worker.
    void observeArchiveChanges(std::function<void()> rearrange);

    // `keys`, then the first key of each column's and sort descriptor's path, each once and none
    // empty: a dotted path fires when its first key changes, so the first keys are what to watch.
    static QStringList watchedKeys(QStringList keys, const QList<ListColumn> &columns,
                                   const QList<SortDescriptor> &sortDescriptors);
    // `order` ascending, the default order of lists and outlines; built once per thread.
    static const QList<SortDescriptor> &orderAscending();
    // Runs `work` now on the main thread, or queued to the receiver's thread from a worker.
    static void onMainThread(QObject *receiver, std::function<void()> work);

private:
    QObject *m_receiver;
    QList<NotificationCenter::Token> m_notices;
};
