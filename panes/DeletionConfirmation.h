#pragma once

#include <QString>
#include <functional>

class PaneHost;
class QObject;

// The sheet the lists and outlines ask on before they delete: only "Delete" goes ahead. It runs
// as a sheet of the document's window (queued behind any other), or on its own without one.
class DeletionConfirmation
{
public:
    static inline const QString Title = QStringLiteral("Confirm Deletion");
    static inline const QString Message =
        QStringLiteral("Selected items will be permanently deleted.\n\nContinue delete?");

    static inline const QString SheetName = QStringLiteral("ConfirmDeletionSheet");

    // `confirmed` runs after "Delete", unless `receiver` is gone by then. `document` may be null.
    static void ask(PaneHost *document, QObject *receiver, std::function<void()> confirmed);
    // The same sheet saying `message`; `answered` runs after either answer, told whether it was
    // "Delete".
    static void ask(PaneHost *document, QObject *receiver, const QString &message,
                    std::function<void(bool deleting)> answered);
};
