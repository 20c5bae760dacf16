/*
 * Lets a pane be tested without a document: the window, metadata and name are public members that
 * a test sets directly, and there is no object context, so code that asks for one gets null.
 */
#pragma once

#include "document/PaneHost.h"

#include <QMainWindow>
#include <QVariantMap>

// A window owner with an in-memory metadata dictionary.
class FakePaneHost : public PaneHost
{
public:
    QMainWindow *window() const override { return m_window; }
    QVariant metadataValueForKey(const QString &key) const override { return metadata.value(key); }
    void setMetadataValue(const QVariant &value, const QString &key) override
    {
        // An invalid value removes the key, the same rule that DocumentMetadata follows.
        if (value.isValid())
            metadata.insert(key, value);
        else
            metadata.remove(key);
    }
    QString displayName() const override { return name; }
    ObjectContext *managedObjectContext() const override { return nullptr; }
    bool showsArchivedItems() const override { return false; }

    QMainWindow *m_window = nullptr;
    QVariantMap metadata;
    QString name = QStringLiteral("Household");
};
