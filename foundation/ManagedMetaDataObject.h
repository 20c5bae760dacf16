#pragma once

#include "foundation/ManagedCorvalenObject.h"

#include <QByteArray>

// The document's single metadata object: the archived metadata dictionary, nothing more.
class ManagedMetaDataObject : public ManagedCorvalenObject
{
public:
    static inline const PropertyKey DataKey{"data"};

    QByteArray data() const { return dataOf(DataKey); }
    void setData(const QByteArray &data)
    {
        setAttribute(DataKey, data.isNull() ? QVariant() : QVariant(data));
    }
};
