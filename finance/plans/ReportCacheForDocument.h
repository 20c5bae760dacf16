#pragma once

#include "finance/plans/RunResultCache.h"

class DocumentServices;

// The runs' result cache of one document, kept on disk by ReportCache.
class ReportCacheForDocument : public RunResultCache
{
public:
    // The document must outlive the cache.
    explicit ReportCacheForDocument(DocumentServices &document) : m_document(document) {}

    std::optional<Result> cachedResult(int plan, const QVariantMap &options, const QDate &endDate) override;
    void storeResult(int plan, const QVariantMap &options, const QDate &endDate,
                     const Result &result) override;

private:
    DocumentServices &m_document;
};
