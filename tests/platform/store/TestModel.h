#pragma once

#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectModel.h"

#include <memory>

// A small model of our own that has every attribute type and every kind of relationship:
//   Owner --items-->> Item (cascade; Item has the sub-entity SubItem)
//   Owner <<--tags-->> Tag (many-to-many)
//   Owner --profile-- Profile (one-to-one; the profile denies deletion while it has an owner)
//   Tag --favorite--> Item (to-one into an entity with sub-entities)
class TestOwner : public ManagedObject
{
public:
    static inline int fetchAwakenings = 0;

    // A computed key on top of the stored ones.
    QVariant value(const QString &key) const override;
    // Refuses the name "bad"; a missing name becomes "Unnamed".
    bool validateValue(QVariant &value, const QString &key, Error *error) override;
    void awakeFromInsert() override;
    void awakeFromFetch() override;
};

std::shared_ptr<const ManagedObjectModel> testModel();
