#pragma once

#include <QString>
#include <QVariant>

class QMainWindow;
class ObjectContext;

// The owner of a window of panes as a pane sees it: the document, or the preferences window.
class PaneHost
{
public:
    virtual ~PaneHost() = default;

    virtual QMainWindow *window() const = 0;
    virtual QVariant metadataValueForKey(const QString &key) const = 0;
    virtual void setMetadataValue(const QVariant &value, const QString &key) = 0;
    // The file's name without its extension; empty for a document never saved.
    virtual QString displayName() const = 0;
    // The context whose objects the panes show; null for windows without one.
    virtual ObjectContext *managedObjectContext() const = 0;
    // Whether archived items are shown, exported and printed.
    virtual bool showsArchivedItems() const = 0;
};
