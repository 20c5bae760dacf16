/*
 * Builds an entity's declaration and answers questions about it. The add methods only collect the
 * entity's own properties and return the entity for chaining; the lookups read the parent link,
 * index tables and combined lists that the model fills in on finalizing. A name is first turned
 * into an index, and that index selects the description.
 */
#include "platform/store/EntityDescription.h"

EntityDescription::EntityDescription(QString name, QString parentName, bool abstract)
    : m_name(std::move(name)), m_parentName(std::move(parentName)), m_abstract(abstract)
{
}

EntityDescription &EntityDescription::addAttribute(AttributeDescription attribute)
{
    // Goes into the own list only, so attributeIndex() does not find it until the model is
    // finalized.
    m_ownAttributes.push_back(std::move(attribute));
    return *this;
}

EntityDescription &EntityDescription::addAttribute(const QString &name, AttributeDescription::Type type,
                                                   QVariant defaultValue, bool optional, bool transient)
{
    AttributeDescription attribute;
    attribute.name = name;
    attribute.type = type;
    attribute.defaultValue = std::move(defaultValue);
    attribute.optional = optional;
    attribute.transient = transient;
    return addAttribute(std::move(attribute));
}

EntityDescription &EntityDescription::addRelationship(RelationshipDescription relationship)
{
    m_ownRelationships.push_back(std::move(relationship));
    return *this;
}

EntityDescription &EntityDescription::addToOne(const QString &name, const QString &destination,
                                               const QString &inverse,
                                               RelationshipDescription::DeleteRule rule)
{
    RelationshipDescription relationship;
    relationship.name = name;
    relationship.destinationName = destination;
    relationship.inverseName = inverse;
    relationship.deleteRule = rule;
    return addRelationship(std::move(relationship));
}

EntityDescription &EntityDescription::addToMany(const QString &name, const QString &destination,
                                                const QString &inverse,
                                                RelationshipDescription::DeleteRule rule)
{
    // The toMany flag is the only field set differently from addToOne().
    RelationshipDescription relationship;
    relationship.name = name;
    relationship.destinationName = destination;
    relationship.inverseName = inverse;
    relationship.toMany = true;
    relationship.deleteRule = rule;
    return addRelationship(std::move(relationship));
}

bool EntityDescription::isKindOf(const EntityDescription *other) const
{
    // Compares by address, so both entities must come from the same model. An entity is a kind of
    // itself, and a null argument gives false because the loop ends before reaching null.
    for (const EntityDescription *entity = this; entity; entity = entity->m_parent) {
        if (entity == other)
            return true;
    }
    return false;
}

const EntityDescription *EntityDescription::rootEntity() const
{
    // An entity without a parent is its own root; before finalizing, that is the answer for each
    // entity.
    const EntityDescription *entity = this;
    while (entity->m_parent)
        entity = entity->m_parent;
    return entity;
}

int EntityDescription::attributeIndex(const QString &name) const
{
    return m_attributeIndex.value(name, -1);
}

int EntityDescription::relationshipIndex(const QString &name) const
{
    return m_relationshipIndex.value(name, -1);
}

const AttributeDescription *EntityDescription::attribute(const QString &name) const
{
    const int index = attributeIndex(name);
    // Tested before the cast, since -1 as size_t would be a huge index.
    return index < 0 ? nullptr : m_allAttributes[size_t(index)];
}

const RelationshipDescription *EntityDescription::relationship(const QString &name) const
{
    const int index = relationshipIndex(name);
    return index < 0 ? nullptr : m_allRelationships[size_t(index)];
}

bool EntityDescription::hasProperty(const QString &name) const
{
    // Asks the index tables, so inherited properties count as well once the model is finalized.
    return m_attributeIndex.contains(name) || m_relationshipIndex.contains(name);
}
