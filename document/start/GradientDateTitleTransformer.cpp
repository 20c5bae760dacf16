/*
 * Chooses the text by the stored type of the value, so a path string gets the fixed caption.
 */
#include "document/start/GradientDateTitleTransformer.h"

#include "platform/ShortDateFormatter.h"

#include <QDate>
#include <QDateTime>

QString GradientDateTitleTransformer::transformedValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Local time is taken first because the calendar day may differ from the stored zone's.
    if (value.typeId() == QMetaType::QDateTime)
        return ShortDateFormatter::shared().format(value.toDateTime().toLocalTime().date());
    if (value.typeId() == QMetaType::QDate)
        return ShortDateFormatter::shared().format(value.toDate());
    return QStringLiteral("Last modified:");
}
