/*
 * Supplies what scheduled items share: colour, their order within a simulated day, periodic
 * interest, catching up to today, validation and fetching. Performing an action, the advancing
 * callback and the export columns throw here, so a subclass has to provide them before those paths
 * can run. Catching up takes occurrences from the repeat base class, hands each one to the
 * callback and steps on. Interest turns the repeat rule into periods per year, divides by them and
 * caches the result per object. The fetch helpers end in one method that locks the context and
 * rethrows failures as a generic exception.
 */
#include "foundation/ActionObject.h"

#include "foundation/DataModel.h"
#include "foundation/ModalAlert.h"
#include "foundation/ScheduledItemExport.h"
#include "foundation/colors/ColorPalette.h"
#include "foundation/repeat/RepeatCalendar.h"
#include "platform/AbstractMethodException.h"
#include "platform/CborArchive.h"
#include "platform/Clock.h"
#include "platform/Exception.h"
#include "platform/ShortDateFormatter.h"
#include "platform/ThreadCache.h"
#include "platform/store/ObjectContext.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const QString Slot = QStringLiteral("ActionObject");
const QString GenericException = QStringLiteral("NSException");

// Compares instead of subtracting, so no pair of ints can overflow, INT_MAX for a missing rank
// included.
int compared(int a, int b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

QString ActionObject::entityName()
{
    return DataModel::ActionItem;
}

QList<ManagedObject *> ActionObject::createdTransactions() const
{
    return toMany(relationshipIndex(CreatedTransactionsKey)).toList();
}

// ---- colours ----

namespace {
// These keys are written into the archived colour, so renaming one makes colours already stored
// unreadable. Red, green and blue must be present when decoding; alpha may be missing.
const QString Red = QStringLiteral("red");
const QString Green = QStringLiteral("green");
const QString Blue = QStringLiteral("blue");
const QString Alpha = QStringLiteral("alpha");
} // namespace

QColor ActionObject::color() const
{
    // Decoded on first use and kept in m_color. Missing or unreadable data becomes black, and that
    // answer is kept too, until setColor or setUpFetched replaces or drops it.
    if (!m_color)
        m_color = colorFromArchive(colorData()).value_or(QColor(Qt::black));
    return *m_color;
}

void ActionObject::setColor(const QColor &color)
{
    // An invalid colour is held as black and stored as empty bytes, which colorFromArchive answers
    // with nothing, so decoding them later ends at black as well.
    m_color = color.isValid() ? color : QColor(Qt::black);
    setColorData(color.isValid() ? archivedColor(color) : QByteArray());
}

QByteArray ActionObject::archivedColor(const QColor &color)
{
    // Converted first, so that a colour held in another model, such as HSV, is stored by its red,
    // green and blue parts.
    const QColor rgb = color.toRgb();
    Error error;
    return CborArchive::encode({{Red, double(rgb.redF())},
                                {Green, double(rgb.greenF())},
                                {Blue, double(rgb.blueF())},
                                {Alpha, double(rgb.alphaF())}},
                               &error);
}

std::optional<QColor> ActionObject::colorFromArchive(const QByteArray &data)
{
    if (data.isEmpty())
        return std::nullopt;
    Error error;
    const std::optional<QVariantMap> parts = CborArchive::decode(data, &error);
    if (!parts || !parts->contains(Red) || !parts->contains(Green) || !parts->contains(Blue))
        return std::nullopt;
    // Values out of range are pulled in rather than refused: 1.2 becomes 1 and -0.1 becomes 0. A
    // missing alpha reads as 1, fully opaque.
    const auto channel = [&](const QString &key) {
        return std::clamp(parts->value(key, 1.0).toDouble(), 0.0, 1.0);
    };
    // std::clamp lets a NaN through, and Qt would turn it into some channel value unchecked.
    for (const QString &key : {Red, Green, Blue, Alpha})
        if (!std::isfinite(parts->value(key, 1.0).toDouble()))
            return std::nullopt;
    return QColor::fromRgbF(float(channel(Red)), float(channel(Green)), float(channel(Blue)),
                            float(channel(Alpha)));
}

void ActionObject::setOrder(int order)
{
    RepeatDateObject::setOrder(order);
    // Only an item without a stored colour takes one from the palette, so reordering does not
    // repaint the others. A negative order uses index 0; converted to unsigned directly, -1 would
    // become a huge index.
    if (isMissing(ColorDataKey))
        setColor(ColorPalette::colorAtIndex(unsigned(std::max(order, 0))));
}

// ---- the simulation contract ----

ActionObject::ReportRows ActionObject::performActionOnDate(const QDate &, int, const QVariantMap &)
{
    throw AbstractMethodException(QStringLiteral("ActionObjects cannot perform actions. Please subclass"));
}

QDate ActionObject::eventDate() const
{
    const QDate mapped = mappedEventDate();
    // The mapped date wins when there is one; otherwise the item counts on its next scheduled
    // date.
    return mapped.isValid() ? mapped : nextDate();
}

// Compares by event date, then class rank, then name, and answers -1 when this item goes first. On
// the same day an account (rank 0) goes before a debt (rank 4), whatever their names. A subclass
// can refine the last step through sortSpecificallyAtObjectLevel if that is virtual in the class.
int ActionObject::sortForReportingPurposes(const ActionObject &other) const
{
    const QDate mine = eventDate();
    const QDate theirs = other.eventDate();
    if (mine != theirs)
        return mine < theirs ? -1 : 1;
    // An entity without a rank goes after every ranked one.
    const int myRank = classRank().value_or(INT_MAX);
    const int theirRank = other.classRank().value_or(INT_MAX);
    if (myRank != theirRank)
        return compared(myRank, theirRank);
    return sortSpecificallyAtObjectLevel(other);
}

int ActionObject::sortSpecificallyAtObjectLevel(const ActionObject &other) const
{
    // QString::compare promises only the sign of its result, so it is brought to -1, 0 or 1 like
    // the other steps. Equal names give 0 and leave the two items tied.
    return compared(QString::compare(name(), other.name(), Qt::CaseSensitive), 0);
}

std::optional<int> ActionObject::classRank(const QString &entityName)
{
    // Lower ranks go first within a day. The numbers decide the order of events in
    // sortForReportingPurposes, so changing one changes which item acts first when dates are
    // equal.
    const QHash<QString, int> &ranks =
        ThreadCache::object<QHash<QString, int>>(Slot, QStringLiteral("classRanks"), [] {
            return QHash<QString, int>{{DataModel::Account, 0},
                                       {DataModel::Income, 1},
                                       {DataModel::Transfer, 2},
                                       {DataModel::Expense, 3},
                                       {DataModel::Debt, 4}};
        });
    const auto found = ranks.constFind(entityName);
    if (found == ranks.constEnd())
        return std::nullopt;
    return *found;
}

QVariant ActionObject::valueForUndefinedKey(const QString &key) const
{
    // Makes the rank readable by key although it is not a stored property. An item without a rank
    // answers an invalid QVariant, not the INT_MAX used while sorting.
    if (key == QLatin1String("classRank")) {
        const std::optional<int> rank = classRank();
        return rank ? QVariant(*rank) : QVariant();
    }
    return RepeatDateObject::valueForUndefinedKey(key);
}

std::optional<int> ActionObject::classRank() const
{
    return entity() ? classRank(entity()->name()) : std::nullopt;
}

bool ActionObject::isActive() const
{
    return repeatRuleFields().isActiveOn(Clock::today());
}

bool ActionObject::shouldBeArchived() const
{
    QString reason;
    // The reason is filled in only because the call asks for it and is then dropped.
    // canBeArchivedWithReason is not asked unless automatic archiving is on and the next date is
    // the distant future.
    return autoArchive() && RepeatCalendar::isDistantFuture(nextDate()) && canBeArchivedWithReason(&reason);
}

QColor ActionObject::activeColor() const
{
    // Activity is tested before the archived flag, so an archived item that is still active shows
    // black. The tooltip uses the same order, which keeps colour and text in agreement.
    if (isActive())
        return QColor(Qt::black);
    return archived() ? QColor(Qt::white) : QColor::fromRgbF(0.5f, 0.5f, 0.5f);
}

QString ActionObject::tooltip() const
{
    if (isActive())
        return {};
    return archived() ? ArchivedInactiveTooltip : InactiveTooltip;
}

QString ActionObject::accountName() const
{
    // An index below zero means that this kind of item has no account relationship, and it must
    // not reach toOne. No entity, no relationship and no account all answer an empty string.
    if (!entity() || entity()->relationshipIndex(AccountKey) < 0)
        return {};
    const auto *account =
        dynamic_cast<const ManagedCorvalenObject *>(toOne(entity()->relationshipIndex(AccountKey)));
    return account ? account->name() : QString();
}

QString ActionObject::entityPlusName() const
{
    return QStringLiteral("%1: %2").arg(entity()->name(), name());
}

QList<ManagedObject *> ActionObject::retrieveOthersLikeMe() const
{
    // The result can include this object itself, which is why validateName skips it.
    return retrieveEntitiesNamed(entity()->name(), context());
}

// ---- compounding ----

Decimal ActionObject::multiplierForCompounding() const
{
    const int rule = repeatRule();
    const int multiplier = repeatMultiplier();
    const int custom = customRepeatRule();
    // A schedule with nothing set counts as 100 periods a year: 1000 at 12 % then gives 1.20 a
    // period.
    if (rule == 0 && multiplier == 0 && custom == 0)
        return Decimal(100);
    // An item that never repeats has one period, so the whole yearly rate falls on it: 1000 at 12
    // % gives 120.
    if (rule == RepeatRule::Never)
        return Decimal(1);
    if (rule < RepeatRule::EveryDay || rule > RepeatRule::Custom)
        return Decimal();
    // A multiplier below 1 is outside the model; answering no periods makes the interest division
    // fail loudly instead of spreading an infinite count.
    if (multiplier < 1)
        return Decimal();
    // Taken as a double so that the divisions below keep their fraction: every 2 days gives 182.5
    // periods a year, not 182.
    const double m = multiplier;
    const double weekdays = RepeatCalendar::bitCount(quint32(daysOfWeek()), 7);
    const double days = RepeatCalendar::bitCount(quint32(daysOfMonth()), 31);
    const double months = RepeatCalendar::bitCount(quint32(monthsOfYear()), 12);
    double perYear = 0;
    switch (custom) {
    case RepeatRule::Daily:
        perYear = 365.0 / m;
        break;
    case RepeatRule::WeeklyOnDays:
        // Every 2 weeks on 3 weekdays gives 52 / 2 * 3 = 78 periods.
        perYear = 52.0 / m * weekdays;
        break;
    case RepeatRule::MonthlyOnDays:
    case RepeatRule::MonthlyOnWeekdays:
    case RepeatRule::MonthlyOnLastWeekdays:
        // The three monthly rules count the same daysOfMonth mask. Every 3 months on 2 chosen days
        // gives 12 / 3 * 2 = 8 periods; with no day chosen the count is zero.
        perYear = 12.0 / m * days;
        break;
    case RepeatRule::YearlyOnDays:
        // Each chosen day of each chosen month, as the yearly count of the rule itself.
        perYear = months * days / m;
        break;
    default:
        return Decimal();
    }
    return Decimal::fromFloat(perYear);
}

Decimal ActionObject::interestFromCompoundingPrincipal(const Decimal &principal,
                                                       const std::optional<Decimal> &rate, int compounding)
{
    const Decimal periods = multiplierForCompounding();
    // The periods are part of the key: the same principal and rate over another schedule is
    // another interest.
    const QString key = QStringLiteral("%1 AT %2 over %3 per %4")
                            .arg(principal.toString(), rate ? rate->toString() : QString(),
                                 QString::number(compounding), periods.toString());
    // The schedule is read again on each call before this lookup, so an edited repeat rule finds
    // its own entry and old ones need no clearing.
    const auto found = m_compoundCache.constFind(key);
    if (found != m_compoundCache.constEnd())
        return *found;
    // Bounds the memory of a long run. Dropping the whole cache costs only recalculation, since
    // each entry follows from its key.
    if (m_compoundCache.size() >= 501)
        m_compoundCache.clear();
    // No rate gives zero interest, cached under an empty rate text, which keeps it apart from a
    // rate of 0.
    const Decimal interest = rate ? periodicInterest(principal, *rate, periods) : Decimal();
    m_compoundCache.insert(key, interest);
    return interest;
}

// The rate is a percentage per year and the periods must not be zero. 1000 at 19.99 over 12
// periods is 19990 / 1200, or 16.66 after rounding.
Decimal ActionObject::periodicInterest(const Decimal &principal, const Decimal &rate, const Decimal &periods)
{
    // Multiplied out before the one division, so that an exact half cent stays exact and is
    // rounded to even (a rate divided first, 0.25 / 12, would leave it a hair below the half).
    return (principal * rate / (Decimal(100) * periods)).roundedToCents();
}

// ---- catch-up to today ----

AdvancingRows ActionObject::advancingCallbackWithDateInfo(const DateInfo &)
{
    throw AbstractMethodException(QStringLiteral("ActionObjects cannot call advancingCallback"));
}

QString ActionObject::catchUpTitle()
{
    return QStringLiteral("Too far in the past");
}

QString ActionObject::catchUpMessage(const QString &eventName, const QString &dateText)
{
    return QStringLiteral(
               "Trying to advance %1 to the next future date is taking too long Currently, it's at %2. "
               "Please advance manually.")
        .arg(eventName, dateText);
}

AdvancingRows ActionObject::makeCurrent()
{
    AdvancingRows rows;
    const QDate today = Clock::today();
    // Called before the first occurrence is read, so whatever it changes in the schedule is seen
    // by the loop.
    prepareToAdvance();
    DateInfo occurrence = nextDateInfo();
    // The limit makes the loop end even for a rule whose dates never pass today, and keeps an item
    // left far behind from blocking the program.
    for (int round = 0; round < MaximumCatchUpOccurrences; ++round) {
        // A missing date has no occurrence to offer, like an ended rule.
        if (!occurrence.date.isValid() || occurrence.date > today)
            return rows;
        // An occurrence dated today is still advanced, as only later dates stop the loop. The next
        // one is asked for after the callback has run, so the callback's changes to the item come
        // first.
        rows.append(advancingCallbackWithDateInfo(occurrence));
        occurrence = *dateAfterDateInfo(occurrence);
    }
    // Reached only when the rounds are used up. The rows gathered until then are still returned,
    // because their callbacks have already run.
    ModalAlert::run(catchUpTitle(),
                    catchUpMessage(eventName(), ShortDateFormatter::shared().format(nextDate())));
    return rows;
}

namespace {

bool belongsTo(const ManagedObject *item, const ManagedObject *account, const QString &accountKey)
{
    // Entities differ in which relationships they have, so the key is checked before its value is
    // read; one without it belongs to no account.
    if (!item->entity()->hasProperty(accountKey))
        return false;
    const QVariant held = item->value(accountKey);
    // Compares pointers, so the account passed in must be the very object the item refers to, not
    // another one with the same contents.
    return held.canConvert<ManagedObject *>() && held.value<ManagedObject *>() == account;
}

} // namespace

QDate ActionObject::nextDateForAccount(const QString &entityName, const ManagedObject *account,
                                       ObjectContext *context, const QString &accountKey)
{
    // Stays the distant future when no item of the account has a valid date, so callers can test
    // the answer with isDistantFuture.
    QDate earliest = RepeatCalendar::distantFuture();
    for (ManagedObject *object : retrieveEntitiesNamed(entityName, context)) {
        const auto *item = dynamic_cast<const RepeatDateObject *>(object);
        // The validity test keeps a missing date from being taken as the earliest.
        if (item && belongsTo(item, account, accountKey) && item->nextDate().isValid() &&
            item->nextDate() < earliest)
            earliest = item->nextDate();
    }
    return earliest;
}

QDate ActionObject::lastDateBefore(const QDate &date, const QString &entityName, const ManagedObject *account,
                                   ObjectContext *context, const QString &accountKey)
{
    // The distant future is no real day to walk up to, so it is handed back before any chain is
    // followed.
    if (RepeatCalendar::isDistantFuture(date))
        return date;
    QDate best = RepeatCalendar::distantPast();
    for (ManagedObject *object : retrieveEntitiesNamed(entityName, context)) {
        auto *item = dynamic_cast<RepeatDateObject *>(object);
        if (!item || !belongsTo(item, account, accountKey))
            continue;
        // Walk the item's chain up to the date, then take its last occurrence on or before it.
        DateInfo occurrence = item->nextDateInfo();
        while (occurrence.date.isValid() && occurrence.date < date) {
            const DateInfo following = *item->dateAfterDateInfo(occurrence);
            // Stops at a chain that no longer moves forward; without this, a repeated date would
            // keep the loop running for ever.
            if (following.date <= occurrence.date)
                break;
            occurrence = following;
        }
        // Read only after the walk, so that dates cached on the way are in the list. The backward
        // scan relies on ascending order: with the 1st, 8th and 15th cached and the 10th asked
        // for, it stops at the 8th.
        const QList<QDate> cached = item->cachedDates();
        for (auto it = cached.crbegin(); it != cached.crend(); ++it) {
            if (*it <= date) {
                best = std::max(best, *it);
                break;
            }
        }
    }
    // With nothing found the date asked for comes back unchanged, so callers never see the distant
    // past used as the starting mark.
    return best > RepeatCalendar::distantPast() ? best : date;
}

// ---- export ----

QStringList ActionObject::exportHeaders() const
{
    throw AbstractMethodException(QStringLiteral("ActionObjects do not have printHeaders. Please subclass"));
}

QString ActionObject::exportSectionHeader() const
{
    throw AbstractMethodException(
        QStringLiteral("ActionObjects do not have print section headers. Please subclass"));
}

QStringList ActionObject::exportColumns() const
{
    throw AbstractMethodException(QStringLiteral("ActionObjects do not have exportColumns. Please subclass"));
}

QString ActionObject::allExportStringForEntity(const QString &entityName, ObjectContext *context,
                                               bool withSectionHeader, const Predicate &predicate)
{
    return ScheduledItemExport::allExportStringForEntity(entityName, context, withSectionHeader, predicate);
}

QString ActionObject::allPrintStringForEntity(const QString &entityName, ObjectContext *context,
                                              const Predicate &predicate)
{
    return ScheduledItemExport::allPrintStringForEntity(entityName, context, predicate);
}

// ---- validation ----

QString ActionObject::uniqueNameMessage(const QString &entityName, const QString &name)
{
    // Both texts go in through a single arg call, so a name that itself contains %2 is not
    // substituted again. The entity name gets a plain s, as in "Debts must have unique names".
    return QStringLiteral("%1s must have unique names. You already have one named %2").arg(entityName, name);
}

bool ActionObject::validateName(QVariant &value, Error *error) const
{
    // No name is not a name: unnamed items never clash.
    const QString proposed = value.toString();
    if (proposed.isEmpty())
        return true;
    for (ManagedObject *object : retrieveOthersLikeMe()) {
        const auto *other = dynamic_cast<const ManagedCorvalenObject *>(object);
        // The item being validated may be among those fetched and must not clash with itself. The
        // comparison is exact, so names differing only in case can stand side by side.
        if (!other || other == this || other->name() != proposed)
            continue;
        // The first clash ends the search. The cast is needed because the error carries a
        // non-const object pointer, though nothing is changed here.
        Error::errorByAppendingDictionary(
            {{Error::LocalizedDescriptionKey, uniqueNameMessage(entity()->name(), proposed)},
             {Error::ValidationObjectKey,
              QVariant::fromValue<ManagedObject *>(const_cast<ActionObject *>(this))}},
            error);
        return false;
    }
    return true;
}

// Normalises rather than refuses: it rewrites the value in place and always answers true. Text of
// nothing but spaces is left as it was given.
bool ActionObject::validateUrl(QVariant &value, Error *)
{
    if (!value.isValid() || value.isNull())
        return true;
    const QString link = value.toString().trimmed();
    if (link.isEmpty())
        return true;
    // Only web links are ever opened: anything else becomes a web address.
    if (link.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
        link.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        value = link;
    else
        value = QStringLiteral("http://") + link;
    return true;
}

bool ActionObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    // A clashing name ends validation before the base class is asked. The link is rewritten before
    // that call, so the base class checks the normalised value, and its result needs no test here.
    if (key == NameKey.name() && !validateName(value, error))
        return false;
    if (key == UrlKey.name())
        validateUrl(value, error);
    return RepeatDateObject::validateValue(value, key, error);
}

QStringList ActionObject::keyPathsForValuesAffectingRepeatRules()
{
    // By the key-value observing convention, a change to one of these keys also counts as a change
    // of the repeat rules. A new field that feeds those rules belongs in this list.
    return {RepeatRuleKey,  CustomRepeatRuleKey, RepeatMultiplierKey, DaysOfWeekKey,
            DaysOfMonthKey, MonthsOfYearKey,     NextDateKey,         ClosestWeekdayKey};
}

QStringList ActionObject::keyPathsForValuesAffectingAllDaysInMonth()
{
    return {CustomRepeatRuleKey};
}

QStringList ActionObject::keyPathsForValuesAffectingActiveColor()
{
    return {NextDateKey, EndsKey, EndDateKey};
}

// ---- fetch helpers ----

std::shared_ptr<const FetchRequest> ActionObject::entityFetchRequestForEntity(const QString &entityName,
                                                                              ObjectContext *context)
{
    // The null request is not an error further on: retrieveEntitiesUsingFetchRequest answers it
    // with an empty list.
    if (!context)
        return nullptr;
    // Shared, so that a request in use stays alive while the table grows.
    using Requests = QHash<quint64, QHash<QString, std::shared_ptr<const FetchRequest>>>;
    Requests &requests =
        ThreadCache::object<Requests>(Slot, QStringLiteral("entityFetchRequests"), [] { return Requests(); });
    // Keyed by the context's serial rather than its address, which a later context could be given
    // again. The reference points into the table, so nothing may be added to the table between
    // here and the return.
    std::shared_ptr<const FetchRequest> &request = requests[context->serial()][entityName];
    if (!request)
        request = std::make_shared<const FetchRequest>(entityName, Predicate(), descriptorToSortInOrder());
    return request;
}

QList<ManagedObject *> ActionObject::retrieveAllFromContext(ObjectContext *context)
{
    return retrieveEntitiesNamed(entityName(), context);
}

QList<ManagedObject *> ActionObject::retrieveEntitiesNamed(const QString &entityName, ObjectContext *context)
{
    const std::shared_ptr<const FetchRequest> request = entityFetchRequestForEntity(entityName, context);
    return retrieveEntitiesUsingFetchRequest(request.get(), context);
}

QList<ManagedObject *> ActionObject::retrieveEntitiesNamed(const QString &entityName, ObjectContext *context,
                                                           const Predicate &predicate)
{
    return retrieveEntitiesNamed(entityName, context, predicate, descriptorToSortInOrder());
}

QList<ManagedObject *> ActionObject::retrieveEntitiesNamed(const QString &entityName, ObjectContext *context,
                                                           const Predicate &predicate,
                                                           const QList<SortDescriptor> &sortDescriptors)
{
    if (!context)
        return {};
    const FetchRequest request(entityName, predicate, sortDescriptors);
    return retrieveEntitiesUsingFetchRequest(&request, context);
}

QList<ManagedObject *> ActionObject::retrieveEntitiesUsingFetchRequest(const FetchRequest *request,
                                                                       ObjectContext *context)
{
    if (!request || !context)
        return {};
    // Carries the reason out of the locked block, so the new exception is thrown after the lock
    // has been released. Callers see the generic exception with the original reason, not the
    // original type.
    QString failure;
    {
        ObjectContext::Locker locker(*context);
        try {
            return context->executeFetchRequest(*request);
        } catch (const Exception &exception) {
            failure = exception.reason();
        }
    }
    throw Exception(GenericException, failure);
}

const Predicate &ActionObject::entityNamePredicate()
{
    // Holds a variable instead of a name, so one predicate per thread can serve all lookups;
    // retrieveEntity fills in NAME in a copy and leaves the shared one unchanged.
    return ThreadCache::object<Predicate>(Slot, QStringLiteral("entityNamePredicate"), [] {
        return Predicate::compareVariable(NameKey.name(), Predicate::Operator::Equal, QStringLiteral("NAME"));
    });
}

// Expects the name to exist: not finding it throws, while a null context answers null, so callers
// have both outcomes to handle.
ManagedObject *ActionObject::retrieveEntity(const QString &entityName, const QString &name,
                                            ObjectContext *context)
{
    if (!context)
        return nullptr;
    // The limit of 1 together with the sort means that, should several items share the name, the
    // first in order is taken.
    const FetchRequest request(
        entityName, entityNamePredicate().withSubstitutedVariables({{QStringLiteral("NAME"), name}}),
        descriptorToSortInOrder(), 1);
    const QList<ManagedObject *> found = retrieveEntitiesUsingFetchRequest(&request, context);
    if (found.isEmpty())
        throw Exception(GenericException, QStringLiteral("Cannot find %1 named %2").arg(entityName, name));
    return found.first();
}

// ---- set-up ----

void ActionObject::awakeFromInsert()
{
    // Cleared before the base set-up, so a value set there would stand; setUpFetched clears it
    // afterwards instead.
    m_futureImperfect = false;
    RepeatDateObject::awakeFromInsert();
}

void ActionObject::setUpFetched()
{
    RepeatDateObject::setUpFetched();
    // Dropped so that the next color() decodes the data just fetched instead of answering with the
    // colour held before.
    m_color.reset();
    m_futureImperfect = false;
    // Follows the same palette rule as setOrder, but writes the bytes directly and leaves m_color
    // unset, so the colour is decoded when first asked for.
    if (isMissing(ColorDataKey))
        setPrimitive(ColorDataKey, archivedColor(ColorPalette::colorAtIndex(unsigned(std::max(order(), 0)))));
}
