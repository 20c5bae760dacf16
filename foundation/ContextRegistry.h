#pragma once

#include "foundation/ApplicationServices.h"

#include <QHash>
#include <QSet>
#include <shared_mutex>

// The ready-made ApplicationServices: documents by the serial number of their main context, and
// the set of live report contexts by serial. Serials are never reused, so a context made later
// never inherits a stale entry the way a recycled address would. A small lock guards the tables
// because simulation workers ask from their own threads; lookups share it, since runs in parallel
// ask on every balance they read.
class ContextRegistry : public ApplicationServices
{
public:
    DocumentServices *documentForManagedObjectContext(const ObjectContext *context) const override;
    bool isReportObjectContext(const ObjectContext *context) const override;
    void unregisterReportObjectContextHashKey(uint64_t key) override;

    DocumentServices *documentForContextSerial(uint64_t serial) const override;
    bool isReportContextSerial(uint64_t serial) const;

    void registerDocument(const ObjectContext &mainContext, DocumentServices *document);
    void unregisterDocument(const ObjectContext &mainContext);
    // Returns the key to hand to unregisterReportObjectContextHashKey when the context is released.
    uint64_t registerReportObjectContext(const ObjectContext &context);

private:
    mutable std::shared_mutex m_mutex;
    QHash<uint64_t, DocumentServices *> m_documents;
    QSet<uint64_t> m_reportContexts;
};
