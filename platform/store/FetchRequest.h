#pragma once

#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// What to fetch from a context: objects of an entity (with its sub-entities unless switched off)
// that match the predicate, sorted, at most fetchLimit of them (0: no limit).
struct FetchRequest
{
    QString entityName;
    Predicate predicate; // the null predicate matches everything
    QList<SortDescriptor> sortDescriptors;
    int fetchLimit = 0;
    bool includesSubentities = true;

    FetchRequest() = default;
    explicit FetchRequest(QString entity, Predicate predicate = {}, QList<SortDescriptor> sort = {},
                          int limit = 0)
        : entityName(std::move(entity)), predicate(std::move(predicate)), sortDescriptors(std::move(sort)),
          fetchLimit(limit)
    {
    }

    FetchRequest withSubstitutedVariables(const QVariantMap &variables) const
    {
        FetchRequest copy = *this;
        copy.predicate = predicate.withSubstitutedVariables(variables);
        return copy;
    }
};
