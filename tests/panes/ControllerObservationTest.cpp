/*
 * Checks which keys a list watches on its objects, and how it hears of changes to the archive
 * setting. The first test compares the computed keys with a table of cases. The second posts the
 * notification from the main thread, from a worker and after the observation has ended.
 */
#include "panes/ControllerObservation.h"

#include "platform/NotificationCenter.h"
#include "platform/store/SortDescriptor.h"
#include "widgets/ArchiveMenu.h"

#include <QCoreApplication>
#include <QObject>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

TEST(ControllerObservation, WatchesTheFirstKeyOfEveryShownAndSortedPathOnce)
{
    struct Case
    {
        const char *what;
        QStringList keys;
        QStringList columnPaths;
        QStringList sortPaths;
        QStringList expected;
    };
    const Case cases[] = {
        {"the list's own keys come first, dotted paths by their first key",
         {"archived", "order"},
         {"name", "budget.name"},
         {"order", "amount"},
         {"archived", "order", "name", "budget", "amount"}},
        {"an empty children key is no key", {"envelopes", ""}, {"name"}, {}, {"envelopes", "name"}},
        {"paths through one key watch it once",
         {},
         {"budget.account.name", "budget.name"},
         {"budget"},
         {"budget"}},
        {"nothing shown, nothing sorted", {}, {}, {}, {}},
    };
    // Keys are gathered from the list's own keys, then the columns, then the sorts, and a repeat
    // is dropped: in the first case order appears in both keys and sorts and keeps its early
    // place.
    for (const Case &c : cases) {
        QList<ListColumn> columns;
        for (const QString &path : c.columnPaths)
            columns.append(ListColumn(path, path));
        QList<SortDescriptor> sorts;
        for (const QString &path : c.sortPaths)
            sorts.append(SortDescriptor(path));
        EXPECT_EQ(ControllerObservation::watchedKeys(c.keys, columns, sorts), c.expected) << c.what;
    }
}

TEST(ControllerObservation, ArchiveChangesRearrangeOnTheMainThreadAndEndWithTheObservation)
{
    QObject receiver;
    int rearranged = 0;
    // Held in an optional so that the test can end the observation while the receiver lives on.
    std::optional<ControllerObservation> observation(std::in_place, &receiver);
    observation->observeArchiveChanges([&] { ++rearranged; });
    auto post = [] { NotificationCenter::defaultCenter().post(ArchiveMenu::ArchivedObjectsNotification); };

    post();
    EXPECT_EQ(rearranged, 1) << "on the main thread the list rearranges at once";

    // Joining first means the post has finished, so a count still at 1 shows that the work is
    // waiting for the event loop.
    std::thread(post).join();
    EXPECT_EQ(rearranged, 1) << "a worker's notice never touches the list on the worker";
    QCoreApplication::processEvents();
    EXPECT_EQ(rearranged, 2) << "it is handed to the main thread";

    observation.reset();
    post();
    // Runs the event loop as well, so that a late call still queued would show up in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(rearranged, 2) << "a controller that went hears nothing more";
}
