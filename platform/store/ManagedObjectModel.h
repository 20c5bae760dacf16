#pragma once

#include "platform/store/EntityDescription.h"
#include "platform/store/FetchRequest.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <deque>
#include <functional>
#include <memory>

class ManagedObject;

// The data model: its entities, the C++ class that stands for each, and named fetch templates.
// Built once in code, finalized, then shared read-only by every context (std::shared_ptr<const>).
class ManagedObjectModel
{
public:
    using ClassFactory = std::function<ManagedObject *()>;

    ManagedObjectModel();
    ~ManagedObjectModel();
    ManagedObjectModel(const ManagedObjectModel &) = delete;
    ManagedObjectModel &operator=(const ManagedObjectModel &) = delete;

    EntityDescription &addEntity(EntityDescription entity);
    // A sub-entity without a factory of its own uses its parent's; the root default is ManagedObject.
    void setClassFactory(const QString &entityName, ClassFactory factory);
    template <class T> void setClass(const QString &entityName)
    {
        setClassFactory(entityName, [] { return static_cast<ManagedObject *>(new T); });
    }
    // Templates hold predicates with $VARIABLES, substituted when fetched.
    void setFetchRequestTemplate(const QString &name, FetchRequest request);

    // Resolves parents, inherited properties, destinations and inverses; throws Exception
    // ("NSInternalInconsistencyException") on a model that does not hold together.
    void finalize();
    bool isFinalized() const { return m_finalized; }

    const EntityDescription *entity(const QString &name) const; // nullptr when unknown
    QList<const EntityDescription *> entities() const;
    // The entity and all its descendants, the entity first.
    QList<const EntityDescription *> entityAndSubEntities(const EntityDescription *entity) const;

    bool hasFetchRequestTemplate(const QString &name) const;
    FetchRequest fetchRequestTemplate(const QString &name) const; // throws on an unknown name
    // Throws Exception ("NSInvalidArgumentException") on an unknown template or a missing variable.
    FetchRequest fetchRequestFromTemplate(const QString &name, const QVariantMap &variables) const;
    QStringList fetchRequestTemplateNames() const;

    ManagedObject *instantiate(const EntityDescription *entity) const;

private:
    std::deque<EntityDescription> m_entities;
    QHash<QString, EntityDescription *> m_byName;
    QHash<QString, ClassFactory> m_factories;
    std::vector<ClassFactory> m_resolvedFactories; // by entity index
    QHash<QString, FetchRequest> m_templates;
    bool m_finalized = false;
};
