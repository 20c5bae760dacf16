/*
 * Gives a stored object its repeating dates by moving its fields in and out of a RepeatRule that
 * NextDateEngine works on. An edit or an advance loads the stored fields into a rule, lets the
 * engine change it and writes back the fields that differ. Computed occurrences are kept in
 * m_dateInfoCache, the chain, and m_chainShape remembers the rule settings that chain was built
 * for. Code that changes such a setting must empty the chain or leave the mismatch for
 * keepChainInStep to find. Set-up after insert or fetch writes primitive values first and only
 * then starts the engine.
 */
#include "foundation/RepeatDateObject.h"

#include "foundation/DocumentServices.h"
#include "foundation/repeat/RepeatTitles.h"
#include "foundation/repeat/RepeatValidator.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/ShortDateFormatter.h"

#include <type_traits>

// Runs one engine step between loading and storing the rule. The return type is deduced from the
// body, so this definition has to stand before the methods that use it. If the step throws, the
// final store is skipped and the object keeps what was stored up to then.
template <class Step> auto RepeatDateObject::withEngine(Step &&step)
{
    RepeatRule rule = repeatRuleFields();
    // The chain is checked before the engine sees it, since the fields may have been changed
    // without the engine, for instance by setRepeatRuleFields.
    keepChainInStep(rule);
    NextDateEngine engine(rule, m_dateInfoCache, this);
    // Every step that reshapes the rule empties the chain itself, so the chain now follows the
    // rule as the step left it.
    const auto finish = [&] {
        storeRuleFields(rule, false);
        m_chainShape = shapeOf(rule);
    };
    // A step without a result needs its own branch, because a void result cannot be held in a
    // variable while finish runs.
    if constexpr (std::is_void_v<std::invoke_result_t<Step, NextDateEngine &, RepeatRule &>>) {
        step(engine, rule);
        finish();
    } else {
        auto result = step(engine, rule);
        finish();
        return result;
    }
}

RepeatDateObject::RuleShape RepeatDateObject::shapeOf(const RepeatRule &rule)
{
    // Only settings that decide which dates occur belong here. The next date, day index, repeat
    // count and mapped event date are left out because they change as the object moves along its
    // dates, and including them would throw the chain away at each advance.
    return {rule.repeatRule, rule.customRepeatRule, rule.repeatMultiplier,
            rule.daysOfWeek, rule.daysOfMonth,      rule.monthsOfYear,
            rule.ends,       rule.endDate,          rule.closestWeekday};
}

void RepeatDateObject::keepChainInStep(const RepeatRule &rule)
{
    const RuleShape shape = shapeOf(rule);
    if (m_chainShape == shape)
        return;
    // The chain goes as a whole, since any occurrence in it may have been computed from the old
    // settings.
    m_dateInfoCache.clear();
    m_chainShape = shape;
}

RepeatRule RepeatDateObject::repeatRuleFields() const
{
    RepeatRule rule;
    rule.nextDate = nextDate();
    rule.repeatRule = repeatRule();
    rule.customRepeatRule = customRepeatRule();
    rule.repeatMultiplier = repeatMultiplier();
    // Masks are stored as signed numbers and used as unsigned bits. A mask with bits 0 and 31 set
    // is stored as -2147483647 and becomes 0x80000001 here, with no bit lost.
    rule.daysOfWeek = quint32(daysOfWeek());
    rule.daysOfMonth = quint32(daysOfMonth());
    rule.monthsOfYear = quint32(monthsOfYear());
    rule.ends = ends();
    rule.endDate = endDate();
    // A negative stored count is taken as 0; converted directly, -1 would become 4294967295
    // repeats.
    rule.repeatTimes = quint32(std::max(repeatTimes(), 0));
    rule.dayIndex = dayIndex();
    rule.closestWeekday = closestWeekday();
    rule.mappedEventDate = mappedEventDate();
    return rule;
}

void RepeatDateObject::setRepeatRuleFields(const RepeatRule &rule)
{
    // The chain is not touched here. The next call that uses it compares shapes and empties it if
    // these fields changed the pattern.
    storeRuleFields(rule, false);
}

namespace {

QVariant dateVariant(const QDate &date)
{
    // An invalid date becomes a null attribute, matching what setDate stores.
    return date.isValid() ? QVariant(date) : QVariant();
}

QVariant intVariant(qint64 value)
{
    return QVariant::fromValue(value);
}

} // namespace

void RepeatDateObject::storeRuleFields(const RepeatRule &rule, bool primitive)
{
    // Only differing fields are written, so an engine step that changes nothing leaves the object
    // unmodified. The primitive form is for set-up, where the writes must not count as edits.
    const auto store = [&](const PropertyKey &key, bool differs, const QVariant &value) {
        if (!differs)
            return;
        if (primitive)
            setPrimitive(key, value);
        else
            setAttribute(key, value);
    };
    store(NextDateKey, nextDate() != rule.nextDate, dateVariant(rule.nextDate));
    store(RepeatRuleKey, repeatRule() != rule.repeatRule, intVariant(rule.repeatRule));
    store(CustomRepeatRuleKey, customRepeatRule() != rule.customRepeatRule,
          intVariant(rule.customRepeatRule));
    store(RepeatMultiplierKey, repeatMultiplier() != rule.repeatMultiplier,
          intVariant(rule.repeatMultiplier));
    // Going through qint32 gives the signed form that repeatRuleFields turns back into the same
    // bits.
    store(DaysOfWeekKey, quint32(daysOfWeek()) != rule.daysOfWeek, intVariant(qint32(rule.daysOfWeek)));
    store(DaysOfMonthKey, quint32(daysOfMonth()) != rule.daysOfMonth, intVariant(qint32(rule.daysOfMonth)));
    store(MonthsOfYearKey, quint32(monthsOfYear()) != rule.monthsOfYear,
          intVariant(qint32(rule.monthsOfYear)));
    store(EndsKey, ends() != rule.ends, intVariant(rule.ends));
    store(EndDateKey, endDate() != rule.endDate, dateVariant(rule.endDate));
    // The comparison clamps as repeatRuleFields does. A stored -1 therefore equals a rule count of
    // 0 and is not rewritten merely because the rule was loaded and stored.
    store(RepeatTimesKey, quint32(std::max(repeatTimes(), 0)) != rule.repeatTimes,
          intVariant(rule.repeatTimes));
    store(DayIndexKey, dayIndex() != rule.dayIndex, intVariant(rule.dayIndex));
    store(ClosestWeekdayKey, closestWeekday() != rule.closestWeekday, intVariant(rule.closestWeekday));
    store(MappedEventDateKey, mappedEventDate() != rule.mappedEventDate, dateVariant(rule.mappedEventDate));
}

// ---- edits ----

void RepeatDateObject::setNextDate(const QDate &date)
{
    withEngine([&](NextDateEngine &engine, RepeatRule &) { engine.setNextDate(date); });
}

void RepeatDateObject::setRepeatRule(int rule, bool changeDays)
{
    withEngine([&](NextDateEngine &engine, RepeatRule &) { engine.setRepeatRule(rule, changeDays); });
}

void RepeatDateObject::setCustomRepeatRule(int rule, bool isNever)
{
    withEngine([&](NextDateEngine &engine, RepeatRule &) { engine.setCustomRepeatRule(rule, isNever); });
}

void RepeatDateObject::setEnds(int ends)
{
    withEngine([&](NextDateEngine &engine, RepeatRule &) { engine.setEnds(ends); });
}

void RepeatDateObject::datesChanged()
{
    // Callers store their new value before calling this, because the shape is taken from the
    // stored fields. Called earlier, it would record the old shape and work out the upcoming
    // amount from the old rule.
    m_dateInfoCache.clear();
    m_chainShape = shapeOf(repeatRuleFields());
    refreshUpcomingAmount();
}

void RepeatDateObject::setRepeatMultiplier(int multiplier)
{
    // This setter and the similar ones below write their field directly, without the engine, so
    // each has to report the change through datesChanged itself.
    setInt(RepeatMultiplierKey, multiplier);
    datesChanged();
}

void RepeatDateObject::setDaysOfWeek(int mask)
{
    setInt(DaysOfWeekKey, mask);
    datesChanged();
}

void RepeatDateObject::setDaysOfMonth(int mask)
{
    setInt(DaysOfMonthKey, mask);
    datesChanged();
}

void RepeatDateObject::setMonthsOfYear(int mask)
{
    setInt(MonthsOfYearKey, mask);
    datesChanged();
}

void RepeatDateObject::setEndDate(const QDate &date)
{
    setDate(EndDateKey, date);
    datesChanged();
}

void RepeatDateObject::setRepeatTimes(int times)
{
    setInt(RepeatTimesKey, times);
    datesChanged();
}

void RepeatDateObject::setClosestWeekday(int choice)
{
    setInt(ClosestWeekdayKey, choice);
    datesChanged();
}

const KeyTable<RepeatDateObject> &RepeatDateObject::keyTable()
{
    // Writing one of these four fields by key runs its engine-backed setter, so the dependent
    // fields follow just as in a direct call. The title is computed on reading and has no setter;
    // a rule number outside the list of titles gives an empty text.
    static const KeyTable<RepeatDateObject> table{
        {NextDateKey.name(), nullptr,
         [](RepeatDateObject &r, const QVariant &v) { r.setNextDate(v.toDate()); }, false},
        {RepeatRuleKey.name(), nullptr,
         [](RepeatDateObject &r, const QVariant &v) { r.setRepeatRule(v.toInt()); }, false},
        {CustomRepeatRuleKey.name(), nullptr,
         [](RepeatDateObject &r, const QVariant &v) { r.setCustomRepeatRule(v.toInt()); }, false},
        {EndsKey.name(), nullptr, [](RepeatDateObject &r, const QVariant &v) { r.setEnds(v.toInt()); },
         false},
        {RepeatRuleTitleKey,
         [](const RepeatDateObject &r) { return QVariant(r.repeatRules().value(r.repeatRule())); }, nullptr},
    };
    return table;
}

QVariant RepeatDateObject::value(const QString &key) const
{
    QVariant result;
    if (keyTable().read(*this, key, result))
        return result;
    return ManagedCorvalenObject::value(key);
}

void RepeatDateObject::setValue(const QVariant &value, const QString &key)
{
    // Keys handled by the table return early because their setters have already brought the chain
    // up to date through the engine.
    if (keyTable().write(*this, value, key))
        return;
    ManagedCorvalenObject::setValue(value, key);
    // The other values the dates are worked out from.
    if (RepeatRule::isCacheDefiningKey(key))
        datesChanged();
}

QString RepeatDateObject::validationEntityName() const
{
    return entity() ? entity()->name() : QString();
}

bool RepeatDateObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    const bool isDate = key == NextDateKey.name();
    const bool isMask =
        key == DaysOfWeekKey.name() || key == DaysOfMonthKey.name() || key == MonthsOfYearKey.name();
    // Only the next date and the three masks need the whole rule to be judged; other keys go
    // straight to the base checks.
    if (!isDate && !isMask)
        return ManagedCorvalenObject::validateValue(value, key, error);

    // The validator sees the fields as stored now, with the proposed value passed separately, so a
    // rejected value never reaches the object.
    const RepeatRule rule = repeatRuleFields();
    const RepeatValidator validator(rule, {validationEntityName(), name(), isArchivedObject(), {}});
    RepeatValidator::Result result;
    if (isDate) {
        QDate date = value.toDate();
        result = validator.validateNextDate(date);
        // A missing date stays missing even when it passes, which lets the base class fill in the
        // model default below. A given date is replaced by the one the validator leaves.
        if (result.passed && value.isValid())
            value = date;
    } else {
        // A missing mask converts to 0 and is judged as an empty selection. Unlike a missing date
        // it becomes a real value once it passes, so the model default is not used for it.
        quint32 mask = quint32(value.toLongLong());
        if (key == DaysOfWeekKey.name())
            result = validator.validateDaysOfWeek(mask);
        else if (key == DaysOfMonthKey.name())
            result = validator.validateDaysOfMonth(mask);
        else
            result = validator.validateMonthsOfYear(mask);
        // The mask returns to the signed form used in the store, so bit 31 alone becomes
        // -2147483648 and not 2147483648.
        if (result.passed)
            value = QVariant::fromValue(qint64(qint32(mask)));
    }
    if (!result.passed) {
        // The failure is added to what the caller's error already holds, together with this
        // object. A caller that passes no error still gets the false result.
        if (error)
            Error::errorByAppendingDictionary(
                result.error(QVariant::fromValue<ManagedObject *>(this)).userInfo(), error);
        return false;
    }
    // Passing the rule's checks is not enough: the adjusted value must also satisfy the model's
    // ordinary checks.
    return ManagedCorvalenObject::validateValue(value, key, error);
}

// ---- occurrences ----

DateInfoPtr RepeatDateObject::dateAfter(const QDate &date, qint32 dayIndex, quint32 repeatTimes,
                                        const QVariantMap &options)
{
    // Looking up an occurrence may extend the shared chain, but the rule is a local copy and is
    // not written back, so the stored fields stay as they are.
    RepeatRule rule = repeatRuleFields();
    keepChainInStep(rule);
    NextDateEngine engine(rule, m_dateInfoCache, this);
    return engine.dateAfter(date, dayIndex, repeatTimes);
}

DateInfo RepeatDateObject::nextDateInfo() const
{
    RepeatRule rule = repeatRuleFields();
    // A scratch chain keeps this const query from touching the object's own, at the price of
    // computing the occurrence anew on each call.
    DateInfoCache scratch;
    return NextDateEngine(rule, scratch).nextDateInfo();
}

void RepeatDateObject::setNextDateFromDateInfo(const DateInfo &record)
{
    withEngine([&](NextDateEngine &engine, RepeatRule &) { engine.setNextDateFromDateInfo(record); });
}

QDate RepeatDateObject::advanceToNextDateWithOptions(const QVariantMap &options)
{
    return withEngine([&](NextDateEngine &engine, RepeatRule &) {
        // The engine asks the object for the following occurrence instead of working it out alone.
        // That call loads its own rule from the stored fields and uses the same chain, while
        // withEngine stores the outcome once the advance is done.
        return engine.advanceToNextDate([&](const QDate &date, qint32 dayIndex, quint32 repeatTimes) {
            return dateAfter(date, dayIndex, repeatTimes, options);
        });
    });
}

QDate RepeatDateObject::advanceToNextDateInInterface()
{
    const QDate date = advanceToNextDate();
    // The refresh comes after the advance so that the amount is worked out from the new date.
    refreshUpcomingAmount();
    return date;
}

QDate RepeatDateObject::advancePastDate(const QDate &date)
{
    return withEngine([&](NextDateEngine &engine, RepeatRule &rule) {
        // Each step is the object's own advance, so that subclasses move their balances too; the
        // engine's copy of the rule then follows the stored one.
        return engine.advancePastDate(date, [&] {
            // The order matters. The nested advance starts from the stored fields, so the working
            // rule is stored first. It is read back afterwards because the outer withEngine stores
            // this rule at the end, and a stale copy would put the earlier date back.
            storeRuleFields(rule, false);
            advanceToNextDate();
            rule = repeatRuleFields();
            return rule.nextDate;
        });
    });
}

QDate RepeatDateObject::rollbackToLastDate()
{
    return withEngine([](NextDateEngine &engine, RepeatRule &) { return engine.rollbackToLastDate(); });
}

QDate RepeatDateObject::rollbackToBeforeDate(const QDate &date)
{
    return withEngine([&](NextDateEngine &engine, RepeatRule &rule) {
        return engine.rollbackToBeforeDate(date, [&] {
            // The same store, step and re-read as in advancePastDate, here going backwards.
            // Without the re-read, the final store would undo the rollback. The returned date
            // tells the engine how far the object has come.
            storeRuleFields(rule, false);
            rollbackToLastDate();
            rule = repeatRuleFields();
            return rule.nextDate;
        });
    });
}

void RepeatDateObject::initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options)
{
    withEngine([&](NextDateEngine &engine, RepeatRule &) { engine.initializeForReport(sortOrder); });
}

// ---- titles ----

QStringList RepeatDateObject::repeatRules() const
{
    return RepeatTitles::repeatRules(repeatRuleFields());
}

QString RepeatDateObject::repeatRuleCustomString() const
{
    return RepeatTitles::repeatRuleCustomString(repeatRuleFields());
}

QVariantList RepeatDateObject::allDaysInMonth() const
{
    return RepeatTitles::allDaysInMonth(customRepeatRule());
}

// ---- set-up ----

void RepeatDateObject::awakeFromInsert()
{
    // The base class goes first, then the fields are put in order, and only then does the engine
    // start from them. m_loaded turns true last, so it stays false while the set-up steps run.
    ManagedCorvalenObject::awakeFromInsert();
    setUpInserted();
    initializeForReportWithSortOrder(-1);
    m_loaded = true;
}

void RepeatDateObject::awakeFromFetch()
{
    ManagedCorvalenObject::awakeFromFetch();
    setUpFetched();
    // The engine starts only after setUpFetched has filled the gaps, so it does not work from
    // fields as they were read.
    initializeForReportWithSortOrder(-1);
    m_loaded = true;
}

void RepeatDateObject::setUpInserted()
{
    // A new object's values are all written at its first save: no undo step or notice needed.
    RepeatRule rule = repeatRuleFields();
    rule.awakeFromInsert(Clock::today());
    // Whatever the defaults, a standard rule starts in its custom form, or the engine would
    // follow a custom rule the item does not show.
    if (rule.repeatRule >= RepeatRule::EveryDay && rule.repeatRule <= RepeatRule::Never)
        rule.setRepeatRule(rule.repeatRule, true);
    storeRuleFields(rule, true);
    // Storing primitive values does not touch the chain, so it is emptied by hand.
    m_dateInfoCache.clear();
}

void RepeatDateObject::setUpFetched()
{
    // Fix-ups of what was read, not edits: nothing here marks the document changed.
    RepeatRule rule = repeatRuleFields();
    rule.awakeFromFetch();
    storeRuleFields(rule, true);
    // storeRuleFields compares values as the getters return them and so cannot be relied on to
    // replace a null. These tests look at the attribute itself and write an explicit zero or
    // false.
    if (isMissing(RepeatTimesKey))
        setPrimitive(RepeatTimesKey, QVariant::fromValue(qint64(0)));
    if (isMissing(ClosestWeekdayKey))
        setPrimitive(ClosestWeekdayKey, QVariant::fromValue(qint64(0)));
    if (isMissing(MapEventDateToIncomeKey))
        setPrimitive(MapEventDateToIncomeKey, false);
}

void RepeatDateObject::nextDateTooFarInPast(const QDate &date, bool advanced)
{
    // Without a document, as for objects in a report context, there is nowhere to show the sheet
    // and the notice is dropped.
    DocumentServices *owner = document();
    if (!owner)
        return;
    // The text is built here, while the object is known to exist. The posted call copies the text
    // and the document pointer and does not use this object, which may be gone by the time it
    // runs.
    const QString message =
        NextDateEngine::pastDateMessage(name(), ShortDateFormatter::shared().format(date), advanced);
    // Objects with a document live in its main context, on the main thread; a worker never waits.
    if (MainThread::isMainThread())
        owner->displaySheetWith(NextDateEngine::pastDateTitle(), message);
    else
        MainThread::perform(
            [owner, message] { owner->displaySheetWith(NextDateEngine::pastDateTitle(), message); }, false);
}
