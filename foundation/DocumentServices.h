#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <memory>

class AdvancingProxyDictionary;
class Error;
class ManagedObjectModel;
class ObjectContext;
class Predicate;
class ProgressRecorder;

// What a stored object may ask of the document that owns its context. The document shell
// implements it; the model only sees this interface, found through ApplicationServices on every
// use and never kept. Objects of a report context have no document and skip these calls.
class DocumentServices
{
public:
    virtual ~DocumentServices() = default;

    // A one-button alert sheet on the document window. Main thread only: model code posts it
    // there without waiting, so the sheet shows after the calling operation has ended.
    virtual void displaySheetWith(const QString &title, const QString &message) = 0;
    // Builds the compound message of the error and shows it as a sheet; callable from any thread.
    virtual void displayError(const Error &error, const QString &title) = 0;

    // The document's metadata dictionary; an invalid value removes the entry. Setting a value
    // does not mark the document edited.
    virtual QVariant metadataValueForKey(const QString &key) const = 0;
    virtual void setMetadataValue(const QVariant &value, const QString &key) = 0;
    // While locked, moving the window does not record its position in the metadata.
    virtual void lockMetadata() = 0;
    virtual void unlockMetadata() = 0;

    // On while the payment plan is deleted, saved or regenerated.
    virtual bool refreshingPaymentPlan() const = 0;
    virtual void setRefreshingPaymentPlan(bool refreshing) = 0;
    virtual void setChartsMayNeedRefresh(bool mayNeedRefresh) = 0;
    virtual void setPaymentPlanMayBeDirty(bool mayBeDirty) = 0;

    // The ledger filter's predicate; its format text, with the filter date substituted, keys the
    // filtered balance caches.
    virtual const Predicate &currentTransactionsPredicate() = 0;

    // A scratch copy of the main context, registered as a report context, owned by the caller;
    // null when the document has no store.
    virtual std::unique_ptr<ObjectContext> newReportObjectContext() = 0;
    // The per-user folder of cached run results, created when missing.
    virtual QString cachedReportsFolder() = 0;
    // Removes the document's cached run results when forced or when something besides the
    // metadata changed; false when a removal failed.
    virtual bool deleteCachedReports(bool force = false) = 0;
    // Deletes every future transaction of the main context, reporting each step to the recorder
    // (may be null); `addingBack` is how many are about to be written. Returns the number deleted.
    virtual int deletePaymentPlanWithRecorder(ProgressRecorder *recorder, int addingBack) = 0;

    // The rows the open-time advance pass offers; empty before the first pass.
    virtual QList<std::shared_ptr<AdvancingProxyDictionary>> advancingItems() const = 0;

    // Empty for a document never saved.
    virtual QUrl fileUrl() const = 0;
    virtual ObjectContext *managedObjectContext() const = 0;
    virtual const ManagedObjectModel *managedObjectModel() const = 0;
};
