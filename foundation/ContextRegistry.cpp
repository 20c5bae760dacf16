/*
 * Every lookup and update goes by a context's serial: the pointer overloads only unwrap it and
 * defer to the serial ones. Lookups take the mutex shared and changes take it exclusively, each
 * for a single table operation.
 */
#include "foundation/ContextRegistry.h"

#include "platform/store/ObjectContext.h"

DocumentServices *ContextRegistry::documentForManagedObjectContext(const ObjectContext *context) const
{
    // A null context has no serial to look up, so it yields null without taking the lock.
    return context ? documentForContextSerial(context->serial()) : nullptr;
}

DocumentServices *ContextRegistry::documentForContextSerial(uint64_t serial) const
{
    std::shared_lock guard(m_mutex);
    return m_documents.value(serial, nullptr);
}

bool ContextRegistry::isReportObjectContext(const ObjectContext *context) const
{
    return context && isReportContextSerial(context->serial());
}

bool ContextRegistry::isReportContextSerial(uint64_t serial) const
{
    std::shared_lock guard(m_mutex);
    return m_reportContexts.contains(serial);
}

void ContextRegistry::registerDocument(const ObjectContext &mainContext, DocumentServices *document)
{
    std::lock_guard guard(m_mutex);
    m_documents.insert(mainContext.serial(), document);
}

void ContextRegistry::unregisterDocument(const ObjectContext &mainContext)
{
    std::lock_guard guard(m_mutex);
    m_documents.remove(mainContext.serial());
}

// The returned key is the plain serial, so the entry can be removed without touching the context
// again.
uint64_t ContextRegistry::registerReportObjectContext(const ObjectContext &context)
{
    std::lock_guard guard(m_mutex);
    const uint64_t key = context.serial();
    m_reportContexts.insert(key);
    return key;
}

void ContextRegistry::unregisterReportObjectContextHashKey(uint64_t key)
{
    std::lock_guard guard(m_mutex);
    m_reportContexts.remove(key);
}
