#pragma once

#include <cstdint>

class DocumentServices;
class ObjectContext;

// What stored objects ask of the application: the document that owns a context, and whether a
// context is a report context (a scratch copy a simulation runs in). The application delegate
// installs its implementation at start-up (ContextRegistry is the ready-made one); before that,
// no context has a document and none is a report context. Callable from worker threads.
class ApplicationServices
{
public:
    virtual ~ApplicationServices() = default;

    // The open document whose main context this is; null for report contexts and any other.
    virtual DocumentServices *documentForManagedObjectContext(const ObjectContext *context) const = 0;
    // The same by the context's serial, for deferred work that must not hold a context pointer.
    virtual DocumentServices *documentForContextSerial(uint64_t serial) const = 0;
    virtual bool isReportObjectContext(const ObjectContext *context) const = 0;
    // Sent when whoever made a report context releases it; the key is what registering returned.
    virtual void unregisterReportObjectContextHashKey(uint64_t key) = 0;

    // The installed services, or null. Installing does not take ownership.
    static ApplicationServices *shared();
    static void setShared(ApplicationServices *services);
};
