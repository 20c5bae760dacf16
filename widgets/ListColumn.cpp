#include "widgets/ListColumn.h"

#include "widgets/ValueDescription.h"

QString ListColumn::textForValue(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    if (formatter)
        return formatter(value);
    return ValueDescription::text(value);
}
