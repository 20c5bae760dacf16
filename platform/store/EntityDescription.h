#pragma once

#include "platform/store/AttributeDescription.h"
#include "platform/store/RelationshipDescription.h"

#include <QHash>
#include <QList>
#include <QString>
#include <deque>
#include <vector>

// An entity of the data model. Built by hand (name, parent, own attributes and relationships),
// then handed to a ManagedObjectModel, whose finalize() resolves the rest. After that, attributes()
// and relationships() list the inherited properties first, so an index taken from a parent entity
// is valid in every sub-entity.
class EntityDescription
{
public:
    explicit EntityDescription(QString name, QString parentName = {}, bool abstract = false);

    EntityDescription &addAttribute(AttributeDescription attribute);
    EntityDescription &addAttribute(const QString &name, AttributeDescription::Type type,
                                    QVariant defaultValue = {}, bool optional = true, bool transient = false);
    EntityDescription &addRelationship(RelationshipDescription relationship);
    EntityDescription &
    addToOne(const QString &name, const QString &destination, const QString &inverse,
             RelationshipDescription::DeleteRule rule = RelationshipDescription::DeleteRule::Nullify);
    EntityDescription &
    addToMany(const QString &name, const QString &destination, const QString &inverse,
              RelationshipDescription::DeleteRule rule = RelationshipDescription::DeleteRule::Nullify);

    const QString &name() const { return m_name; }
    const QString &parentName() const { return m_parentName; }
    bool isAbstract() const { return m_abstract; }

    // Valid once the model is finalized.
    const EntityDescription *parent() const { return m_parent; }
    const QList<const EntityDescription *> &subEntities() const { return m_subEntities; } // direct children
    bool hasSubEntities() const { return !m_subEntities.isEmpty(); }
    bool isKindOf(const EntityDescription *other) const; // this entity or one of its descendants
    const EntityDescription *rootEntity() const;
    int index() const { return m_index; } // position in the model

    const std::vector<const AttributeDescription *> &attributes() const { return m_allAttributes; }
    const std::vector<const RelationshipDescription *> &relationships() const { return m_allRelationships; }
    int attributeIndex(const QString &name) const;    // -1 when absent
    int relationshipIndex(const QString &name) const; // -1 when absent
    const AttributeDescription *attribute(const QString &name) const;
    const RelationshipDescription *relationship(const QString &name) const;
    bool hasProperty(const QString &name) const;

private:
    friend class ManagedObjectModel;

    QString m_name;
    QString m_parentName;
    bool m_abstract = false;
    int m_index = -1;
    const EntityDescription *m_parent = nullptr;
    QList<const EntityDescription *> m_subEntities;
    // deques keep addresses stable for the resolved pointers
    std::deque<AttributeDescription> m_ownAttributes;
    std::deque<RelationshipDescription> m_ownRelationships;
    std::vector<const AttributeDescription *> m_allAttributes;
    std::vector<const RelationshipDescription *> m_allRelationships;
    QHash<QString, int> m_attributeIndex;
    QHash<QString, int> m_relationshipIndex;
};
