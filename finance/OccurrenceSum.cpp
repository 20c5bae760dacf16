#include "finance/OccurrenceSum.h"

#include "foundation/repeat/DateInfoCache.h"
#include "foundation/repeat/NextDateEngine.h"

Decimal OccurrenceSum::between(const RepeatRule &rule, const Decimal &amount, const QDate &from,
                               const QDate &limit)
{
    return amount * Decimal(countBetween(rule, from, limit));
}

int OccurrenceSum::countBetween(const RepeatRule &rule, const QDate &from, const QDate &limit)
{
    RepeatRule copy = rule;
    DateInfoCache cache;
    NextDateEngine engine(copy, cache);
    DateInfo record = engine.nextDateInfo();
    int count = 0;
    while (record.date.isValid() && record.date <= limit) {
        if (record.date >= from)
            ++count;
        const DateInfoPtr next = engine.dateAfterDateInfo(record);
        // The engine always answers a later day, or the distant future once the rule has ended;
        // anything else would walk forever.
        if (!next || !next->date.isValid() || next->date <= record.date)
            break;
        record = *next;
    }
    return count;
}
