/*
 * Checks how a repeating item steps through its occurrences, keeps its chain of cached dates in
 * line with its rule, and loads and validates the fields of that rule. Items come from
 * insertItem() and are usually set up with makeMonthly(); TestItem counts the advances, rollbacks
 * and refreshes that pass through it. Today is pinned, so the expected dates do not move with the
 * clock. In the masks the lowest bit is the 1st of the month, Sunday or January: 1 << 9 is the
 * 10th, and 1 << 1 is Monday.
 */
#include "FakeDocumentServices.h"
#include "ScheduledTestItems.h"

#include "foundation/repeat/RepeatCalendar.h"
#include "platform/UndoManager.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RepeatDateObjectTest : public ::testing::Test
{
protected:
    // Declared before the context, so the date is pinned before any item is inserted; a new item
    // takes today as its next date.
    PinnedToday today{QDate(2026, 3, 1)};
    ObjectContext context{scheduledTestModel()};
};

TEST_F(RepeatDateObjectTest, RollingBackAndReplayingReusesTheChainAndRestoresTheCount)
{
    TestItem *rent = insertItem(context, DataModel::Expense, "Rent");
    makeMonthly(*rent, QDate(2026, 1, 15));
    rent->setEnds(RepeatRule::EndsAfterTimes);
    // Each advance uses up one of the remaining times, so three steps from 5 leave 2.
    rent->setRepeatTimes(5);
    rent->initializeForReportWithSortOrder(3);
    EXPECT_EQ(rent->reportSortOrder(), 3);

    for (const QDate &expected : {QDate(2026, 2, 15), QDate(2026, 3, 15), QDate(2026, 4, 15)})
        EXPECT_EQ(rent->advanceToNextDate(), expected);
    EXPECT_EQ(rent->value("nextDate").toDate(), QDate(2026, 4, 15)); // stored, not only cached
    EXPECT_EQ(rent->repeatTimes(), 2);
    // The starting date counts as well: 15 January and the three dates reached from it.
    EXPECT_EQ(rent->cachedDates().size(), 4);

    // Back while the previous occurrence is on or after the second one: two steps, each through
    // the item's own rollback.
    EXPECT_EQ(rent->rollbackToBeforeDate(QDate(2026, 2, 15)), QDate(2026, 2, 15));
    // From 15 April the previous date is 15 March, then 15 February, and neither is before the
    // limit, so two steps are taken. The next one back would be 15 January, which is before it, so
    // the item stops on 15 February. Each step gives back one time, which raises the count from 2
    // to 4.
    EXPECT_EQ(rent->rollbacks, 2);
    EXPECT_EQ(rent->repeatTimes(), 4);

    EXPECT_EQ(rent->advanceToNextDate(), QDate(2026, 3, 15));
    EXPECT_EQ(rent->advanceToNextDate(), QDate(2026, 4, 15));
    // Going back does not shorten the chain, so the way forward follows dates already in it, yet
    // the two steps still use up two times.
    EXPECT_EQ(rent->cachedDates().size(), 4); // the replay computed nothing new
    EXPECT_EQ(rent->repeatTimes(), 2);

    // Nothing earlier than the first cached occurrence: the item stays.
    rent->initializeForReportWithSortOrder(3);
    // Initializing again starts the chain at the current date, 15 April. The dates walked before
    // it are forgotten and cannot be returned to.
    EXPECT_EQ(rent->rollbackToBeforeDate(QDate(2025, 1, 1)), QDate(2026, 4, 15));
}

TEST_F(RepeatDateObjectTest, EveryEditOfAFieldThatDecidesTheDatesEmptiesTheChain)
{
    const struct
    {
        const char *key;
        QVariant value;
    } edits[] = {
        {"nextDate", QDate(2026, 3, 12)},
        {"repeatMultiplier", qint64(2)},
        {"repeatRule", qint64(RepeatRule::EveryWeek)},
        {"customRepeatRule", qint64(RepeatRule::MonthlyOnWeekdays)},
        {"daysOfWeek", qint64(0x7f)},
        {"daysOfMonth", qint64(0x3ff)},
        {"monthsOfYear", qint64(0xfff)},
        // The end and weekend fields change the occurrences just as much.
        {"ends", qint64(RepeatRule::EndsOnDate)},
        {"endDate", QDate(2026, 9, 1)},
        {"repeatTimes", qint64(3)},
        {"closestWeekday", qint64(1)},
    };
    for (const auto &edit : edits) {
        TestItem *gym = insertItem(context, DataModel::Expense, edit.key);
        makeMonthly(*gym, QDate(2026, 3, 10));
        gym->advanceToNextDate();
        // The chain must hold something to lose: 10 March and, after one advance, 10 April.
        ASSERT_EQ(gym->cachedDates().size(), 2) << edit.key;
        // Read just before the edit, so that refreshes caused by the set-up are not counted.
        const int refreshes = gym->refreshes;
        gym->setValue(edit.value, edit.key);
        EXPECT_TRUE(gym->cachedDates().isEmpty()) << edit.key;
        EXPECT_GT(gym->refreshes, refreshes) << edit.key;
    }

    TestItem *pool = insertItem(context, DataModel::Expense, "Pool");
    makeMonthly(*pool, QDate(2026, 3, 10));
    // The counterpart to the table: neither a name nor a dayIndex decides the dates, so the chain
    // keeps its one entry.
    pool->setValue("Swimming", "name");
    pool->setValue(qint64(4), "dayIndex");
    EXPECT_EQ(pool->cachedDates().size(), 1);
}

TEST_F(RepeatDateObjectTest, UndoingARuleEditLeavesNoOccurrenceOfTheUndoneRule)
{
    TestItem *rent = insertItem(context, DataModel::Expense, "Rent");
    makeMonthly(*rent, QDate(2026, 3, 10));
    UndoManager *undo = context.undoManager();
    // Clears the steps left by the set-up, so that undo() takes back the grouped mask edit and
    // nothing else.
    undo->removeAllActions();
    undo->beginUndoGrouping();
    rent->setDaysOfMonth((1 << 9) | (1 << 19));
    undo->endUndoGrouping();

    // Walk the edited rule once and come back, so the chain links the 10th to the 20th.
    context.disableUndoRegistration();
    // Recording is off during the walk. Otherwise its changes to the next date would go on the
    // undo stack, and undo() would no longer take back the mask edit.
    rent->initializeForReportWithSortOrder(-1);
    // The mask now holds the 10th and the 20th, so the date after 10 March is 20 March. Rolling
    // back returns to the 10th and leaves the 20th in the chain as its successor.
    EXPECT_EQ(rent->advanceToNextDate(), QDate(2026, 3, 20));
    EXPECT_EQ(rent->rollbackToLastDate(), QDate(2026, 3, 10));
    context.enableUndoRegistration();

    undo->undo();
    EXPECT_EQ(rent->daysOfMonth(), 1 << 9);
    // If the chain had survived the undo, the advance would follow it to 20 March. With the 10th
    // alone in the mask, the next date is 10 April.
    EXPECT_EQ(rent->advanceToNextDate(), QDate(2026, 4, 10));
}

TEST_F(RepeatDateObjectTest, SettingByKeyRunsTheSameEditAsTheSetter)
{
    TestItem *salary = insertItem(context, DataModel::Income, "Salary");
    salary->setNextDate(QDate(2026, 3, 2)); // a Monday
    salary->setValue(qint64(RepeatRule::EveryWeek), "repeatRule");
    // A standard weekly rule is also kept in its custom form: weekly on chosen days, with the
    // weekday of the next date as the only day.
    EXPECT_EQ(salary->customRepeatRule(), RepeatRule::WeeklyOnDays);
    EXPECT_EQ(salary->daysOfWeek(), 1 << 1);

    // A new date widens the weekday mask to take it in.
    salary->setValue(QDate(2026, 3, 4), "nextDate");
    // Only Wednesday is left in the mask, and Monday's bit is gone: under a standard rule the mask
    // follows the date.
    EXPECT_EQ(salary->daysOfWeek(), 1 << 3);
    EXPECT_EQ(salary->dayIndex(), -1);

    salary->setValue(qint64(RepeatRule::EndsOnDate), "ends");
    // Choosing an end by date needs a date to start from, and the next date, 4 March, is taken.
    // Going back to no end clears it again.
    EXPECT_EQ(salary->endDate(), QDate(2026, 3, 4));
    salary->setValue(qint64(RepeatRule::NeverEnds), "ends");
    EXPECT_FALSE(salary->endDate().isValid());
}

TEST_F(RepeatDateObjectTest, ANewItemStartsTodayOnAStandardRuleInItsCustomForm)
{
    TestItem *fresh = insertItem(context, DataModel::Income, "Fresh");
    EXPECT_EQ(fresh->nextDate(), QDate(2026, 3, 1));
    EXPECT_EQ(fresh->repeatRule(), RepeatRule::EveryMonth);
    EXPECT_EQ(fresh->customRepeatRule(), RepeatRule::MonthlyOnDays);
    // The masks describe the pinned day, 1 March: bit 0 for the 1st and bit 2 for March.
    EXPECT_EQ(fresh->daysOfMonth(), 1);
    EXPECT_EQ(fresh->monthsOfYear(), 1 << 2);
    EXPECT_EQ(fresh->cachedDates(), QList<QDate>{QDate(2026, 3, 1)});
    EXPECT_TRUE(fresh->loaded());
    // The month mask holds March alone, yet the next date is in April, so a monthly rule by days
    // does not consult that mask.
    EXPECT_EQ(fresh->advanceToNextDate(), QDate(2026, 4, 1));
}

TEST_F(RepeatDateObjectTest, LoadingGivesAStandardRuleTheMasksOfItsDateAndLeavesACustomOne)
{
    QTemporaryDir folder;
    TestItem *standard = insertItem(context, DataModel::Expense, "Standard");
    makeMonthly(*standard, QDate(2026, 3, 20));
    // Writing the primitive value passes by the setter, which would otherwise keep the mask in
    // step with the date. The mask then holds the 1st to the 8th besides the 20th.
    standard->setPrimitiveValue(qint64((1 << 19) | 0xff), "daysOfMonth"); // as an older file may hold it
    standard->setPrimitiveValue(qint64(9), "dayIndex");
    TestItem *custom = insertItem(context, DataModel::Expense, "Custom");
    custom->setNextDate(QDate(2026, 3, 20));
    custom->setRepeatRule(RepeatRule::Custom);
    // Under a custom rule the days are the user's own choice, here the 5th and the 20th, so
    // loading has no reason to narrow them.
    custom->setDaysOfMonth((1 << 19) | (1 << 4));
    Error error;
    ASSERT_TRUE(context.saveAs(folder.filePath("rules.cvl3"), &error))
        << error.localizedDescription().toStdString();

    auto reopened = ObjectContext::openDocument(scheduledTestModel(), folder.filePath("rules.cvl3"), &error);
    ASSERT_NE(reopened, nullptr);
    auto *loaded = dynamic_cast<TestItem *>(reopened->objectWithId(standard->objectId()));
    auto *loadedCustom = dynamic_cast<TestItem *>(reopened->objectWithId(custom->objectId()));
    // Only the 20th, the day of the stored date, is left of the mask, and the stray dayIndex is
    // back at -1.
    EXPECT_EQ(loaded->daysOfMonth(), 1 << 19);
    EXPECT_EQ(loaded->dayIndex(), -1);
    EXPECT_EQ(loaded->cachedDates(), QList<QDate>{QDate(2026, 3, 20)});
    EXPECT_TRUE(loaded->loaded());
    EXPECT_EQ(loadedCustom->daysOfMonth(), (1 << 19) | (1 << 4));
    EXPECT_FALSE(reopened->hasChanges()); // fix-ups of what was read are no edits
    // From 20 March the next day in the kept mask is the 5th of April. Had loading cut the mask
    // down to the 20th, the answer would be 20 April.
    EXPECT_EQ(loadedCustom->advanceToNextDate(), QDate(2026, 4, 5));
}

TEST_F(RepeatDateObjectTest, TheNextDateAndTheMasksMustFitTheRule)
{
    TestItem *rent = insertItem(context, DataModel::Expense, "Rent");
    rent->setNextDate(QDate(2026, 3, 2)); // a Monday
    rent->setRepeatRule(RepeatRule::Custom);
    rent->setCustomRepeatRule(RepeatRule::WeeklyOnDays);
    rent->setDaysOfWeek(1 << 1);

    Error error;
    QVariant old = QDate(2005, 6, 1);
    // A refused date comes with a message that names the entity and the item, and with the item
    // itself in the error's user info, so a caller can lead the user to it.
    EXPECT_FALSE(rent->validateValue(old, "nextDate", &error));
    EXPECT_TRUE(error.localizedDescription().startsWith("Expense - Rent: Next event date ("))
        << error.localizedDescription().toStdString();
    EXPECT_EQ(error.userInfo().value(Error::ValidationObjectKey).value<ManagedObject *>(), rent);

    // A year typed with two digits is taken into the present century, and the corrected date is
    // written back into the value. 6 April 2026 is a Monday, so it also fits the weekday mask.
    QVariant twoDigits = QDate(26, 4, 6);
    EXPECT_TRUE(rent->validateValue(twoDigits, "nextDate", nullptr));
    EXPECT_EQ(twoDigits.toDate(), QDate(2026, 4, 6));

    Error maskError;
    // Bit 2 is Tuesday while the next date is a Monday. A mask has to contain the day of the next
    // date, so it is refused.
    QVariant tuesdaysOnly = qint64(1 << 2);
    EXPECT_FALSE(rent->validateValue(tuesdaysOnly, "daysOfWeek", &maskError));
    EXPECT_EQ(
        maskError.localizedDescription(),
        "Expense - Rent: Starting date doesn't match this repeat rule (weekly), please change the start "
        "date first, then the rule to match");

    // The same check keeps a mismatched rule out of the file.
    rent->setPrimitiveValue(qint64(1 << 2), "daysOfWeek");
    Error saveError;
    // The mismatched mask was written as a primitive value, which no setter checks, so the save is
    // the last place to stop it.
    EXPECT_FALSE(context.save(&saveError));
    EXPECT_EQ(rent->daysOfWeek(), 1 << 2); // a refused save changes nothing
}

TEST_F(RepeatDateObjectTest, AdvancingPastADateStepsThroughTheItemsOwnAdvance)
{
    TestItem *water = insertItem(context, DataModel::Expense, "Water");
    makeMonthly(*water, QDate(2026, 3, 5));
    // 5 March is already later than 4 March, so no step is taken.
    EXPECT_EQ(water->advancePastDate(QDate(2026, 3, 4)), QDate(2026, 3, 5));
    EXPECT_EQ(water->advances, 0);
    // Past means strictly later: an item due on the given day moves on as well.
    EXPECT_EQ(water->advancePastDate(QDate(2026, 3, 5)), QDate(2026, 4, 5));
    EXPECT_EQ(water->advances, 1);
    EXPECT_EQ(water->advancePastDate(QDate(2026, 7, 5)), QDate(2026, 8, 5));
    // From 5 April the steps lead to 5 May, June, July and August. The one on 5 July equals the
    // given date and is not enough, so four steps add to the one before.
    EXPECT_EQ(water->advances, 5);

    water->setRepeatRule(RepeatRule::Never);
    // An item that does not repeat has no further date. Advancing then answers the distant future,
    // which lies past the date asked for and ends the stepping.
    EXPECT_TRUE(RepeatCalendar::isDistantFuture(water->advancePastDate(QDate(2030, 1, 1))));
}

TEST_F(RepeatDateObjectTest, ADateBeforeTwoThousandIsReportedOnTheDocumentOnly)
{
    ScopedRegistry registry;
    FakeDocumentServices document(&context);
    registry.registry.registerDocument(context, &document);
    TestItem *old = insertItem(context, DataModel::Expense, "Old");
    old->setRepeatRule(RepeatRule::EveryDay);
    // Written as a primitive value, so the old date gets into the item without passing through the
    // setter.
    old->setPrimitiveValue(QDate(1999, 5, 1), "nextDate");
    old->initializeForReportWithSortOrder(-1);
    old->advanceToNextDate();
    ASSERT_EQ(document.sheets.size(), 1);
    EXPECT_TRUE(document.sheets.first().startsWith("Too far in the past: Old is set to next occur at"))
        << document.sheets.first().toStdString();

    // A scratch copy has no window to speak to.
    auto scratch = context.cloneForReport();
    registry.registry.registerReportObjectContext(*scratch);
    // The scratch context is registered as a report context, so this copy finds no document. The
    // same advance from the same old date then adds no second sheet.
    auto *copy = dynamic_cast<TestItem *>(scratch->objectWithId(old->objectId()));
    copy->setPrimitiveValue(QDate(1999, 5, 1), "nextDate");
    copy->initializeForReportWithSortOrder(0);
    copy->advanceToNextDate();
    EXPECT_EQ(document.sheets.size(), 1);
    registry.registry.unregisterDocument(context);
}

} // namespace
