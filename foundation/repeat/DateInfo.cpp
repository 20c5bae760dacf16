/*
 * Exports an occurrence as a map, leaving out unset optional values and the link to the following
 * occurrence.
 */
#include "foundation/repeat/DateInfo.h"

QVariantMap DateInfo::toVariantMap() const
{
    QVariantMap map{{"date", date}, {"dayIndex", dayIndex}, {"repeatTimes", repeatTimes}};
    if (mappedEventDate.isValid())
        map.insert("mappedEventDate", mappedEventDate);
    if (mappedEventDateToIncome)
        map.insert("mappedEventDateToIncome", *mappedEventDateToIncome);
    if (ends)
        map.insert("ends", *ends);
    return map;
}
