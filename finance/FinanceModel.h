#pragma once

#include <memory>

class ManagedObjectModel;
class ObjectContext;

// The document's data model with the money classes plugged in. Foundation cannot name these
// classes, so this layer registers them; the document shell and the tests open documents with
// FinanceModel::model().
class FinanceModel
{
public:
    // Registers this layer's classes on a described model (DataModel::describe).
    static void registerFinanceClasses(ManagedObjectModel &model);
    // The finalized model, built once.
    static std::shared_ptr<const ManagedObjectModel> model();

    // The follow-ups of a load that add objects, which cannot run while the store is still
    // loading: every account without a primary budget gets one. The document calls it on the
    // main thread once a document has been opened. Returns how many objects it changed.
    static int completeLoadedDocument(ObjectContext &context);
};
