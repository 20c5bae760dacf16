/*
 * Publishes one process-wide pointer; the release store and acquire load let worker threads see an
 * object fully built before installation.
 */
#include "foundation/ApplicationServices.h"

#include <atomic>

namespace {
std::atomic<ApplicationServices *> installed{nullptr};
}

ApplicationServices *ApplicationServices::shared()
{
    return installed.load(std::memory_order_acquire);
}

void ApplicationServices::setShared(ApplicationServices *services)
{
    installed.store(services, std::memory_order_release);
}
