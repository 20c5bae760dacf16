/*
 * Copies attribute values and to-one links from a source object into a receiver, matching
 * properties by name through both entities. Each copy reads the source's changed values, then
 * opens a CopySession on the receiver's context and writes what the options allow. Attributes move
 * as plain values, while a related object must first be translated into its counterpart in the
 * receiver's context.
 */
#include "foundation/ObjectCopier.h"

#include "foundation/ManagedCorvalenObject.h"
#include "platform/CorvalenException.h"
#include "platform/store/ObjectContext.h"

#include <QStringList>

namespace {

bool option(const QVariantMap &options, const QString &key, bool fallback)
{
    // The fallback serves only an absent key; a key present with an invalid value reads as false.
    const auto found = options.constFind(key);
    return found == options.constEnd() ? fallback : found->toBool();
}

// Absent means every name is allowed.
std::optional<QStringList> nameFilter(const QVariantMap &options, const QString &key)
{
    const auto found = options.constFind(key);
    if (found == options.constEnd() || !found->isValid())
        return std::nullopt;
    // An empty list is still a filter, and it allows no name at all.
    return found->toStringList();
}

bool allowed(const std::optional<QStringList> &filter, const QString &name)
{
    return !filter || filter->contains(name);
}

// Processes pending changes first so delete rules have run, and keeps the copy out of undo.
class CopySession
{
public:
    // Tying undo registration to this object's lifetime turns it back on even when
    // copyRelationships throws halfway. A receiver without a context is accepted and nothing is
    // switched.
    explicit CopySession(ManagedObject &receiver) : m_context(receiver.context())
    {
        if (m_context) {
            m_context->processPendingChanges();
            m_context->disableUndoRegistration();
        }
    }
    ~CopySession()
    {
        if (m_context)
            m_context->enableUndoRegistration();
    }
    CopySession(const CopySession &) = delete;
    CopySession &operator=(const CopySession &) = delete;

private:
    ObjectContext *m_context;
};

ManagedObject *counterpartOf(const ManagedObject &receiver, const ManagedObject &related,
                             const QHash<ObjectId, ObjectId> &mapping)
{
    ObjectId id = related.objectId();
    // An inserted object's own id cannot find it in the receiver's context, so the mapping has to
    // supply the id there. For example, a pair from source id A to receiver id B makes the lookup
    // use B; without that pair the answer is null.
    if (related.isInserted()) {
        const auto found = mapping.constFind(id);
        if (found == mapping.constEnd())
            return nullptr;
        id = *found;
    }
    return receiver.context() ? receiver.context()->objectWithId(id) : nullptr;
}

} // namespace

void ObjectCopier::copyAttributes(ManagedObject &receiver, const ManagedObject &source,
                                  const QVariantMap &options)
{
    // With no options given, an unchanged stored attribute is skipped, a changed one is copied and
    // a transient one is copied either way. Setting includeUpdates to false leaves just the
    // transients, unless includeAll overrides both. The name filter applies even with includeAll.
    const bool includeTransient = option(options, ManagedCorvalenObject::IncludeTransientOption, true);
    const bool includeUpdates = option(options, ManagedCorvalenObject::IncludeUpdatesOption, true);
    const bool includeAll = option(options, ManagedCorvalenObject::IncludeAllOption, false);
    const auto names = nameFilter(options, ManagedCorvalenObject::CopyAttributesOption);
    const QVariantMap changed = source.changedValues();

    CopySession session(receiver);
    for (const AttributeDescription *attribute : receiver.entity()->attributes()) {
        if (!allowed(names, attribute->name))
            continue;
        // A transient keeps its fresh value unless transients are asked for, changed or not: the
        // in-memory working values of one context mean nothing in another.
        const bool wanted =
            includeAll ||
            (attribute->transient ? includeTransient : includeUpdates && changed.contains(attribute->name));
        // The index is looked up again in the source's entity, because the same name may sit at
        // another position there. A negative index means the source lacks the attribute.
        const int sourceIndex = source.entity()->attributeIndex(attribute->name);
        if (!wanted || sourceIndex < 0)
            continue;
        const QVariant &value = source.attributeValue(sourceIndex);
        if (value == receiver.attributeValue(attribute->index))
            continue;
        receiver.setAttributeValue(attribute->index, value);
    }
}

void ObjectCopier::copyRelationships(ManagedObject &receiver, const ManagedObject &source,
                                     const QHash<ObjectId, ObjectId> &mapping, const QVariantMap &options)
{
    const auto names = nameFilter(options, ManagedCorvalenObject::CopyRelationshipsOption);
    const QVariantMap changed = source.changedValues();

    CopySession session(receiver);
    for (const RelationshipDescription *relationship : receiver.entity()->relationships()) {
        if (relationship->toMany || !changed.contains(relationship->name) ||
            !allowed(names, relationship->name))
            continue;
        const int sourceIndex = source.entity()->relationshipIndex(relationship->name);
        if (sourceIndex < 0)
            continue;
        // Null stays here only when the source's link is empty, and then clears the receiver's
        // link. A related object without a counterpart throws instead, so a failed lookup is never
        // taken for a cleared link.
        ManagedObject *counterpart = nullptr;
        if (const ManagedObject *related = source.toOne(sourceIndex)) {
            counterpart = counterpartOf(receiver, *related, mapping);
            if (!counterpart)
                throw CorvalenException(ManagedCorvalenObject::MissingCounterpartReason);
        }
        if (receiver.toOne(relationship->index) != counterpart)
            receiver.setToOne(relationship->index, counterpart);
    }
}
