/*
 * Answers item roles for a cell in two steps: keyPathForRole names the key path to read, and
 * dataForRole turns the value found there into the answer.
 */
#include "widgets/ListColumn.h"

#include "widgets/ObjectItemRoles.h"
#include "widgets/ValueDescription.h"

QString ListColumn::textForValue(const QVariant &value) const
{
    // Checked before the formatter, which therefore need not handle missing values.
    if (!value.isValid() || value.isNull())
        return {};
    if (formatter)
        return formatter(value);
    return ValueDescription::text(value);
}

const QString &ListColumn::keyPathForRole(int role) const
{
    const bool text = role == Qt::DisplayRole || role == ObjectItemRoles::CopyTextRole;
    // Returns a reference into this column, valid while the column lives and its key paths are
    // unchanged.
    return text && !textKeyPath.isEmpty() ? textKeyPath : keyPath;
}

QVariant ListColumn::dataForRole(int role, const QVariant &value) const
{
    switch (role) {
    case Qt::DisplayRole:
    case ObjectItemRoles::CopyTextRole:
        return textForValue(value);
    case Qt::EditRole:
    case ObjectItemRoles::ValueRole:
        return value;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment);
    default:
        return {};
    }
}
