#pragma once

#include <QString>

class Pane;
class QMainWindow;

// The object whose window a pane switcher serves. Toolbar clicks go to the owner first, which
// records what it needs and hands the identifier back to the switcher.
class ViewMasterOwner
{
public:
    virtual ~ViewMasterOwner() = default;

    virtual QMainWindow *window() const = 0;
    virtual void chooseView(const QString &identifier) = 0;
    virtual void setAutosizing(bool autosizing) = 0;
    // The pane kept under a controller key; null before it was made.
    virtual Pane *paneForKey(const QString &controllerKey) const = 0;
    // Makes the pane of a pane file and keeps it under the controller key.
    virtual void loadPane(const QString &paneFile, const QString &controllerKey) = 0;
};
