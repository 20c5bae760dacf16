/*
 * Gives tests a document and an application-wide registry without a running application.
 * FakeDocumentServices keeps what it is told in public fields, which a test can read or fill
 * beforehand, and takes its store and model from the context it was given. ScopedRegistry makes
 * its own ContextRegistry the shared services for as long as it lives. A test registers the fake
 * there with its context, and objects of that context then find it as their document.
 */
#pragma once

#include "foundation/ApplicationServices.h"
#include "foundation/ContextRegistry.h"
#include "foundation/DocumentServices.h"
#include "platform/Error.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/Predicate.h"

#include <QStringList>
#include <QVariantMap>

// A document that records what the model asks of it.
class FakeDocumentServices : public DocumentServices
{
public:
    // The context is borrowed and must outlive its use here. Without one, the context, model and
    // report context are null and the file URL is empty.
    explicit FakeDocumentServices(ObjectContext *context = nullptr) : m_context(context) {}

    void displaySheetWith(const QString &title, const QString &message) override
    {
        // Messages and errors go into the same list as "title: text", so its size counts both
        // kinds.
        sheets.append(title + QStringLiteral(": ") + message);
    }
    void displayError(const Error &error, const QString &title) override
    {
        sheets.append(title + QStringLiteral(": ") + error.localizedDescription());
    }
    QVariant metadataValueForKey(const QString &key) const override { return metadata.value(key); }
    void setMetadataValue(const QVariant &value, const QString &key) override
    {
        // An invalid value removes the entry, so no key is left behind with nothing in it and a
        // later read gives an invalid variant.
        if (value.isValid())
            metadata.insert(key, value);
        else
            metadata.remove(key);
    }
    void lockMetadata() override { metadataLocked = true; }
    void unlockMetadata() override { metadataLocked = false; }
    bool refreshingPaymentPlan() const override { return refreshing; }
    void setRefreshingPaymentPlan(bool value) override { refreshing = value; }
    void setChartsMayNeedRefresh(bool value) override { chartsMayNeedRefresh = value; }
    void setPaymentPlanMayBeDirty(bool value) override { paymentPlanMayBeDirty = value; }
    const Predicate &currentTransactionsPredicate() override { return transactionsPredicate; }
    std::unique_ptr<ObjectContext> newReportObjectContext() override
    {
        // The caller owns the clone; the fake keeps no record of it.
        return m_context ? m_context->cloneForReport() : nullptr;
    }
    QString cachedReportsFolder() override { return reportsFolder; }
    bool deleteCachedReports(bool force) override
    {
        // Nothing is deleted: the call is counted and reported as done, whatever force says.
        ++cacheDeletions;
        return true;
    }
    int deletePaymentPlanWithRecorder(ProgressRecorder *, int) override { return 0; }
    QList<std::shared_ptr<AdvancingProxyDictionary>> advancingItems() const override { return {}; }
    QUrl fileUrl() const override
    {
        // A context that was never saved has no store, and so no path to turn into a URL.
        return m_context && m_context->store() ? QUrl::fromLocalFile(m_context->storePath()) : QUrl();
    }
    ObjectContext *managedObjectContext() const override { return m_context; }
    const ManagedObjectModel *managedObjectModel() const override
    {
        return m_context ? &m_context->model() : nullptr;
    }

    QStringList sheets;
    QVariantMap metadata;
    Predicate transactionsPredicate = Predicate::truePredicate();
    QString reportsFolder;
    bool metadataLocked = false;
    bool refreshing = false;
    bool chartsMayNeedRefresh = false;
    bool paymentPlanMayBeDirty = false;
    int cacheDeletions = 0;

private:
    ObjectContext *m_context;
};

// Installs a fresh registry for one test and takes it away again, so no test sees another's.
class ScopedRegistry
{
public:
    // The services in place are read before the body replaces them, so scopes can be nested and
    // unwind in reverse order.
    ScopedRegistry() : m_previous(ApplicationServices::shared())
    {
        ApplicationServices::setShared(&registry);
    }
    // Runs before the registry member is destroyed, so the shared pointer does not outlast the
    // registry it points to.
    ~ScopedRegistry() { ApplicationServices::setShared(m_previous); }
    // A copy would put the previous services back a second time, possibly while another scope is
    // in force.
    ScopedRegistry(const ScopedRegistry &) = delete;
    ScopedRegistry &operator=(const ScopedRegistry &) = delete;

    ContextRegistry registry;

private:
    ApplicationServices *m_previous;
};
