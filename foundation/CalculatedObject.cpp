/*
 * Places a dated rate period among its siblings and guards its start date. Both the neighbour
 * lookups and the date check read the list from othersLikeMe, which a subclass must supply along
 * with ownerStartDate, since the versions here raise. validateValue routes a start date through
 * the check before the inherited validation.
 */
#include "foundation/CalculatedObject.h"

#include "platform/AbstractMethodException.h"
#include "platform/Clock.h"
#include "platform/ShortDateFormatter.h"
#include "platform/ThreadCache.h"

void CalculatedObject::awakeFromInsert()
{
    ManagedCorvalenObject::awakeFromInsert();
    setValue(Clock::today(), StartDateKey);
}

void CalculatedObject::awakeFromFetch()
{
    ManagedCorvalenObject::awakeFromFetch();
    // Filled in only when missing, so a stored true survives the fetch.
    if (isMissing(InterestAccruedKey))
        setPrimitive(InterestAccruedKey, false);
}

QDate CalculatedObject::ownerStartDate() const
{
    throw AbstractMethodException(
        QStringLiteral("CalculatedObjects do not know how to find 'ownerStartDate'. Please subclass."));
}

QList<CalculatedObject *> CalculatedObject::othersLikeMe() const
{
    throw AbstractMethodException(
        QStringLiteral("CalculatedObjects do not know how to find 'othersLikeMe'. Please subclass."));
}

QList<CalculatedObject *> CalculatedObject::othersLikeMeExceptMe() const
{
    QList<CalculatedObject *> others = othersLikeMe();
    others.removeAll(const_cast<CalculatedObject *>(this));
    return others;
}

// Relies on othersLikeMe holding this object and running from earliest to latest: in A, B, C, the
// answer for B is A. The first period, or one absent from the list (index -1), has none.
CalculatedObject *CalculatedObject::previousRate() const
{
    const QList<CalculatedObject *> periods = othersLikeMe();
    const qsizetype at = periods.indexOf(const_cast<CalculatedObject *>(this));
    return at > 0 ? periods.at(at - 1) : nullptr;
}

CalculatedObject *CalculatedObject::nextRate() const
{
    const QList<CalculatedObject *> periods = othersLikeMe();
    const qsizetype at = periods.indexOf(const_cast<CalculatedObject *>(this));
    // Without the lower bound, an absent object's index of -1 would answer the first period as its
    // successor.
    return at >= 0 && at + 1 < periods.size() ? periods.at(at + 1) : nullptr;
}

QString CalculatedObject::overlapMessage(const QString &dateText)
{
    return QStringLiteral("Cannot set start date to %1: overlaps with a different rate").arg(dateText);
}

QString CalculatedObject::tooLateMessage()
{
    return QStringLiteral("Cannot set start date that late: A rate must be active when payment is due.");
}

// Refuses a date another period already starts on, and one that would leave the owner's start
// uncovered. With an owner starting on 10 March and one sibling on 1 April, 15 March fails because
// the earliest start is then after the 10th, while 10 March passes.
bool CalculatedObject::validateStartDate(QVariant &value, Error *error) const
{
    const QDate proposed = value.toDate();
    const auto fail = [&](const QString &message) {
        Error::errorByAppendingDictionary(
            {{Error::LocalizedDescriptionKey, message},
             {Error::ValidationObjectKey,
              QVariant::fromValue<ManagedObject *>(const_cast<CalculatedObject *>(this))}},
            error);
        return false;
    };
    QDate earliest = proposed;
    for (CalculatedObject *other : othersLikeMe()) {
        // Its own stored date must not count: an unchanged date would clash with itself, and a
        // date being given up could still seem to cover the owner's start.
        if (other == this)
            continue;
        const QDate start = other->startDate();
        if (start < earliest)
            earliest = start;
        if (start == proposed)
            return fail(overlapMessage(ShortDateFormatter::shared().format(proposed)));
    }
    if (earliest > ownerStartDate())
        return fail(tooLateMessage());
    return true;
}

bool CalculatedObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    if (key == StartDateKey.name()) {
        try {
            if (!validateStartDate(value, error))
                return false;
        } catch (const AbstractMethodException &) {
            // A period class that knows no owner has no start-date rule to keep; saving it must
            // not fail. Asking validateStartDate itself still raises.
        }
    }
    return ManagedCorvalenObject::validateValue(value, key, error);
}

// Earliest first, the order in which previousRate and nextRate take neighbours.
const QList<SortDescriptor> &CalculatedObject::descriptorToSortByStartDate()
{
    return ThreadCache::object<QList<SortDescriptor>>(
        QStringLiteral("CalculatedObject"), QStringLiteral("descriptorToSortByStartDate"),
        [] { return QList<SortDescriptor>{SortDescriptor(StartDateKey.name(), true)}; });
}
