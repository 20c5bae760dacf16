/*
 * Turns a variant into plain text by testing its stored type case by case; lists recurse, and a
 * type without a case falls to QVariant's own conversion.
 */
#include "widgets/ValueDescription.h"

#include "platform/Decimal.h"
#include "platform/store/ManagedObject.h"

#include <QDate>
#include <QDateTime>

QString ValueDescription::text(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.metaType().id();
    if (type == qMetaTypeId<Decimal>())
        return value.value<Decimal>().toString();
    if (type == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate) + QStringLiteral(" 00:00:00 +0000");
    // The +0000 is literal text in the format, so the time has to be converted to UTC first.
    if (type == QMetaType::QDateTime)
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (type == qMetaTypeId<ManagedObject *>()) {
        const ManagedObject *object = value.value<ManagedObject *>();
        if (!object)
            return {};
        // The attribute is looked up before its value is read, as an entity may have no name.
        return object->entity()->attributeIndex(QStringLiteral("name")) >= 0
                   ? object->value(QStringLiteral("name")).toString()
                   : QString();
    }
    if (type == QMetaType::QVariantList) {
        QStringList parts;
        // An empty element keeps its place: 1, null, 3 becomes "1, , 3".
        for (const QVariant &element : value.toList())
            parts << text(element);
        return parts.join(QStringLiteral(", "));
    }
    return value.toString();
}
