/*
 * Maps pane file names to factories, in one shared map whose accesses here are all made under one
 * mutex; both are built on first use.
 */
#include "document/PaneRegistry.h"

#include "document/BlankPane.h"

std::mutex &PaneRegistry::mutex()
{
    static std::mutex m;
    return m;
}

std::map<QString, PaneRegistry::Factory> &PaneRegistry::factories()
{
    static std::map<QString, Factory> f;
    return f;
}

void PaneRegistry::registerPane(const QString &paneFile, Factory factory)
{
    std::lock_guard lock(mutex());
    factories()[paneFile] = std::move(factory);
}

void PaneRegistry::unregisterPane(const QString &paneFile)
{
    std::lock_guard lock(mutex());
    factories().erase(paneFile);
}

bool PaneRegistry::isRegistered(const QString &paneFile)
{
    std::lock_guard lock(mutex());
    return factories().count(paneFile) > 0;
}

std::unique_ptr<Pane> PaneRegistry::create(const QString &paneFile, PaneHost &host)
{
    // Copied under the lock but called after its release, so a factory may itself use the
    // registry. A factory that answers null also leads to the blank pane.
    Factory factory;
    {
        std::lock_guard lock(mutex());
        auto it = factories().find(paneFile);
        if (it != factories().end())
            factory = it->second;
    }
    if (factory)
        if (auto pane = factory(host))
            return pane;
    return std::make_unique<BlankPane>();
}
