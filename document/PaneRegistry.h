#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class Pane;
class PaneHost;

// Pane files named in the toolbar files map to factories that the pane layer registers at start.
// A pane file nobody registered gets a blank pane, so a window always opens.
class PaneRegistry
{
public:
    using Factory = std::function<std::unique_ptr<Pane>(PaneHost &host)>;

    static void registerPane(const QString &paneFile, Factory factory);
    static void unregisterPane(const QString &paneFile);
    static bool isRegistered(const QString &paneFile);
    static std::unique_ptr<Pane> create(const QString &paneFile, PaneHost &host);

private:
    static std::mutex &mutex();
    static std::map<QString, Factory> &factories();
};
