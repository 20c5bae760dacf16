/*
 * Collects entity descriptions, class factories and fetch templates, then turns the names that
 * entities use for each other into pointers and indexes in one finalize() pass. That pass links
 * parents, lays out inherited properties, pairs relationships with their inverses and settles a
 * factory for each entity. The lookups afterwards read the finished tables, and instantiate()
 * refuses to run before they exist. A model that does not hold together raises an inconsistency
 * exception, a bad template request an invalid argument one.
 */
#include "platform/store/ManagedObjectModel.h"

#include "platform/Exception.h"
#include "platform/store/ManagedObject.h"

namespace {

[[noreturn]] void inconsistent(const QString &reason)
{
    throw Exception(QStringLiteral("NSInternalInconsistencyException"), reason);
}

[[noreturn]] void invalidArgument(const QString &reason)
{
    throw Exception(QStringLiteral("NSInvalidArgumentException"), reason);
}

// Scans the lists instead of the name indexes, because finalize() fills an entity's indexes only
// after its own properties have passed this check. Attributes and relationships share one set of
// names, so a relationship cannot reuse an attribute's name.
bool hasName(const EntityDescription &entity, const QString &name)
{
    for (const AttributeDescription *attribute : entity.attributes()) {
        if (attribute->name == name)
            return true;
    }
    for (const RelationshipDescription *relationship : entity.relationships()) {
        if (relationship->name == name)
            return true;
    }
    return false;
}

} // namespace

ManagedObjectModel::ManagedObjectModel() = default;
ManagedObjectModel::~ManagedObjectModel() = default;

EntityDescription &ManagedObjectModel::addEntity(EntityDescription entity)
{
    if (m_finalized)
        inconsistent(QStringLiteral("The model is finalized; entity %1 cannot be added").arg(entity.name()));
    if (m_byName.contains(entity.name()))
        inconsistent(QStringLiteral("The model already has an entity named %1").arg(entity.name()));
    // Appending to a deque does not move its elements, so the pointers in m_byName and the
    // references returned by earlier calls stay valid.
    m_entities.push_back(std::move(entity));
    EntityDescription &added = m_entities.back();
    // The index is the position in m_entities, so the third entity gets 2. m_resolvedFactories and
    // each context's per-entity object lists are addressed by it.
    added.m_index = int(m_entities.size()) - 1;
    m_byName.insert(added.name(), &added);
    return added;
}

// Call this before finalize(), which looks factories up by entity name and copies them into the
// table that instantiate() uses. A second factory for the same name replaces the first.
void ManagedObjectModel::setClassFactory(const QString &entityName, ClassFactory factory)
{
    m_factories.insert(entityName, std::move(factory));
}

void ManagedObjectModel::setFetchRequestTemplate(const QString &name, FetchRequest request)
{
    m_templates.insert(name, std::move(request));
}

void ManagedObjectModel::finalize()
{
    if (m_finalized)
        return;
    // Parents are looked up by name only now, so a child may be added before its parent. An empty
    // parent name marks a root.
    for (EntityDescription &entity : m_entities) {
        if (entity.m_parentName.isEmpty())
            continue;
        EntityDescription *parent = m_byName.value(entity.m_parentName);
        if (!parent)
            inconsistent(QStringLiteral("Entity %1 names an unknown parent %2")
                             .arg(entity.name(), entity.m_parentName));
        entity.m_parent = parent;
        parent->m_subEntities.append(&entity);
    }
    // Inherited properties first, parents before children, so indexes agree down the tree.
    std::vector<EntityDescription *> order;
    // Walks depth first and records an entity before its children. It is a std::function so that
    // the lambda can call itself.
    std::function<void(EntityDescription *)> visit = [&](EntityDescription *entity) {
        order.push_back(entity);
        for (const EntityDescription *child : entity->m_subEntities)
            visit(const_cast<EntityDescription *>(child));
    };
    for (EntityDescription &entity : m_entities) {
        if (!entity.m_parent)
            visit(&entity);
    }
    // Entities on a parent cycle all have a parent, so no walk from a root reaches them. With A
    // under B, B under A and a lone root C, order holds one entity out of three.
    if (order.size() != m_entities.size())
        inconsistent(QStringLiteral("The entity tree has a cycle"));
    for (EntityDescription *entity : order) {
        // A child starts from a copy of its parent's finished lists. With two inherited attributes
        // at 0 and 1, its first own attribute gets 2, and the inherited indexes mean the same
        // property in parent and child.
        if (entity->m_parent) {
            entity->m_allAttributes = entity->m_parent->m_allAttributes;
            entity->m_allRelationships = entity->m_parent->m_allRelationships;
        }
        for (AttributeDescription &attribute : entity->m_ownAttributes) {
            if (attribute.name.isEmpty() || hasName(*entity, attribute.name))
                inconsistent(QStringLiteral("Entity %1 has a bad or repeated property %2")
                                 .arg(entity->name(), attribute.name));
            attribute.index = int(entity->m_allAttributes.size());
            entity->m_allAttributes.push_back(&attribute);
        }
        for (RelationshipDescription &relationship : entity->m_ownRelationships) {
            if (relationship.name.isEmpty() || hasName(*entity, relationship.name))
                inconsistent(QStringLiteral("Entity %1 has a bad or repeated property %2")
                                 .arg(entity->name(), relationship.name));
            relationship.index = int(entity->m_allRelationships.size());
            entity->m_allRelationships.push_back(&relationship);
        }
        for (const AttributeDescription *attribute : entity->m_allAttributes)
            entity->m_attributeIndex.insert(attribute->name, attribute->index);
        for (const RelationshipDescription *relationship : entity->m_allRelationships)
            entity->m_relationshipIndex.insert(relationship->name, relationship->index);
    }
    // This needs a loop of its own after the property lists are complete, since a destination can
    // be any entity, including one handled later.
    for (EntityDescription &entity : m_entities) {
        for (RelationshipDescription &relationship : entity.m_ownRelationships) {
            const EntityDescription *destination = m_byName.value(relationship.destinationName);
            if (!destination)
                inconsistent(QStringLiteral("Relationship %1.%2 leads to an unknown entity %3")
                                 .arg(entity.name(), relationship.name, relationship.destinationName));
            const RelationshipDescription *inverse = destination->relationship(relationship.inverseName);
            // The inverse has to name this relationship in return and lead to this entity or one
            // it descends from.
            if (!inverse || inverse->destinationName.isEmpty() ||
                !entity.isKindOf(m_byName.value(inverse->destinationName)) ||
                inverse->inverseName != relationship.name)
                inconsistent(QStringLiteral("Relationship %1.%2 has no matching inverse %3.%4")
                                 .arg(entity.name(), relationship.name, destination->name(),
                                      relationship.inverseName));
            relationship.destination = destination;
            relationship.inverse = inverse;
        }
    }
    m_resolvedFactories.resize(m_entities.size());
    // Because order lists parents first, a parent's slot already holds its own, inherited or
    // default factory when a child copies it.
    for (EntityDescription *entity : order) {
        ClassFactory factory = m_factories.value(entity->name());
        if (!factory && entity->m_parent)
            factory = m_resolvedFactories[size_t(entity->m_parent->m_index)];
        if (!factory)
            factory = [] { return new ManagedObject; };
        m_resolvedFactories[size_t(entity->m_index)] = std::move(factory);
    }
    m_finalized = true;
}

const EntityDescription *ManagedObjectModel::entity(const QString &name) const
{
    return m_byName.value(name);
}

QList<const EntityDescription *> ManagedObjectModel::entities() const
{
    QList<const EntityDescription *> list;
    for (const EntityDescription &entity : m_entities)
        list.append(&entity);
    return list;
}

QList<const EntityDescription *>
ManagedObjectModel::entityAndSubEntities(const EntityDescription *entity) const
{
    QList<const EntityDescription *> list;
    if (!entity)
        return list;
    list.append(entity);
    // The list is both result and work queue, giving breadth-first order: root, its children, then
    // grandchildren. The loop uses an index because append may reallocate the list.
    for (qsizetype i = 0; i < list.size(); ++i)
        list.append(list[i]->subEntities());
    return list;
}

bool ManagedObjectModel::hasFetchRequestTemplate(const QString &name) const
{
    return m_templates.contains(name);
}

FetchRequest ManagedObjectModel::fetchRequestTemplate(const QString &name) const
{
    auto it = m_templates.constFind(name);
    if (it == m_templates.cend())
        invalidArgument(QStringLiteral("The model has no fetch request template named %1").arg(name));
    return *it;
}

FetchRequest ManagedObjectModel::fetchRequestFromTemplate(const QString &name,
                                                          const QVariantMap &variables) const
{
    // Substitution works on a copy, so the stored template can be filled again with other values.
    FetchRequest request = fetchRequestTemplate(name).withSubstitutedVariables(variables);
    if (request.predicate.hasVariables())
        invalidArgument(QStringLiteral("Fetch request template %1 needs variables that were not given: %2")
                            .arg(name, request.predicate.format()));
    return request;
}

QStringList ManagedObjectModel::fetchRequestTemplateNames() const
{
    QStringList names = m_templates.keys();
    // QHash keeps no dependable key order, so sorting makes the result repeatable.
    names.sort();
    return names;
}

ManagedObject *ManagedObjectModel::instantiate(const EntityDescription *entity) const
{
    if (!m_finalized)
        inconsistent(QStringLiteral("The model must be finalized before objects are made"));
    // The entity must be non-null and come from this model, since its index selects the factory.
    // The new object still has to be attached, as ObjectContext::insertNewObject() does.
    return m_resolvedFactories[size_t(entity->index())]();
}
