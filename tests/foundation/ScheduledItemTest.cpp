#include "ScheduledTestItems.h"

#include "foundation/repeat/RepeatCalendar.h"
#include "platform/AbstractMethodException.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace {

class ScheduledItemTest : public ::testing::Test
{
protected:
    PinnedToday today{QDate(2026, 3, 10)};
    ObjectContext context{scheduledTestModel()};
};

TEST_F(ScheduledItemTest, SimultaneousEventsRunAccountIncomeTransferExpenseDebtThenByName)
{
    const QDate day(2026, 3, 12);
    TestItem *debt = insertItem(context, DataModel::Debt, "Card", day);
    TestItem *expense = insertItem(context, DataModel::Expense, "Rent", day);
    TestItem *transfer = insertItem(context, DataModel::Transfer, "Savings", day);
    TestItem *wages = insertItem(context, DataModel::Income, "Wages", day);
    TestItem *bonus = insertItem(context, DataModel::Income, "Bonus", day);
    TestItem *account = insertItem(context, DataModel::Account, "Checking", day);
    TestItem *earlier = insertItem(context, DataModel::Debt, "Loan", day.addDays(-1));
    // An occurrence moved off its day counts on the day it takes place.
    TestItem *moved = insertItem(context, DataModel::Account, "Moved", day.addDays(-2));
    moved->setMappedEventDate(day.addDays(3));

    QList<TestItem *> events{debt, expense, transfer, wages, bonus, account, earlier, moved};
    std::sort(events.begin(), events.end(),
              [](const TestItem *a, const TestItem *b) { return a->sortForReportingPurposes(*b) < 0; });
    QStringList order;
    for (const TestItem *item : events)
        order.append(item->name());
    EXPECT_EQ(order, QStringList({"Loan", "Checking", "Bonus", "Wages", "Savings", "Rent", "Card", "Moved"}));
    EXPECT_EQ(wages->sortForReportingPurposes(*wages), 0);
    EXPECT_EQ(debt->classRank(), 4);
    EXPECT_EQ(ActionObject::classRank(DataModel::Budget), std::nullopt);
    // The ledger sorts by the key path creator.classRank, so the rank answers by key too.
    EXPECT_EQ(debt->value("classRank").toInt(), 4);
    EXPECT_EQ(account->valueForKeyPath("classRank").toInt(), 0);

    // Each event of the run goes to the item on its date with the plan number.
    const ActionObject::ReportRows rows = wages->performActionOnDate(wages->eventDate(), 7, {});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("plan").toInt(), 7);
}

TEST_F(ScheduledItemTest, TheBaseLeavesTheContractToItsKinds)
{
    ObjectContext plain(DataModel::foundation());
    auto *item = dynamic_cast<ActionObject *>(plain.insertNewObject(DataModel::Expense));
    const struct
    {
        std::function<void()> call;
        const char *reason;
    } abstract[] = {
        {[&] { item->performActionOnDate(QDate(2026, 3, 1), 0, {}); },
         "ActionObjects cannot perform actions. Please subclass"},
        {[&] { item->advancingCallbackWithDateInfo(item->nextDateInfo()); },
         "ActionObjects cannot call advancingCallback"},
        {[&] { item->exportColumns(); }, "ActionObjects do not have exportColumns. Please subclass"},
        {[&] { item->exportHeaders(); }, "ActionObjects do not have printHeaders. Please subclass"},
        {[&] { item->exportSectionHeader(); },
         "ActionObjects do not have print section headers. Please subclass"},
    };
    for (const auto &operation : abstract) {
        try {
            operation.call();
            ADD_FAILURE() << operation.reason;
        } catch (const AbstractMethodException &exception) {
            EXPECT_EQ(exception.name(), "AbstractMethodException");
            EXPECT_EQ(exception.reason(), operation.reason);
        }
    }
}

TEST_F(ScheduledItemTest, CompoundingCountsTheOccurrencesOfAYear)
{
    TestItem *item = insertItem(context, DataModel::Account, "Interest");
    const struct
    {
        int rule, custom, multiplier, daysOfWeek, daysOfMonth, monthsOfYear;
        const char *periods;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, "100"},                   // the all-zero rule
        {0, 0, 1, 0, 0, 0, "365"},                   // daily
        {5, 0, 5, 0, 0, 0, "73"},                    // every five days
        {1, 1, 2, 1 << 3, 0, 0, "26"},               // every other week, one weekday
        {5, 1, 1, 0b0100010, 0, 0, "104"},           // weekly on two weekdays
        {2, 2, 1, 0, (1 << 0) | (1 << 14), 0, "24"}, // monthly on the 1st and 15th
        {5, 4, 3, 0, 1 << 8, 0, "4"},                // every third month on a weekday code
        {3, 3, 1, 0, 1 << 4, 1 << 2, "1"},           // yearly, one day of one month
        {5, 3, 2, 0, 1 << 4, 0b1000001, "1"},        // two months, every other year: (2 x 1) / 2
        {5, 3, 1, 0, (1 << 0) | (1 << 14), 0xfff, "24"},
        {4, 4, 1, 0, 0, 0, "1"}, // never
        {5, 9, 1, 0, 0, 0, "0"}, // a custom rule outside the model
        {8, 2, 1, 0, 1, 0, "0"}, // a rule outside the model
        {2, 2, 0, 0, 1, 0, "0"}, // no multiplier
    };
    for (const auto &c : cases) {
        item->setPrimitiveValue(qint64(c.rule), "repeatRule");
        item->setPrimitiveValue(qint64(c.custom), "customRepeatRule");
        item->setPrimitiveValue(qint64(c.multiplier), "repeatMultiplier");
        item->setPrimitiveValue(qint64(c.daysOfWeek), "daysOfWeek");
        item->setPrimitiveValue(qint64(c.daysOfMonth), "daysOfMonth");
        item->setPrimitiveValue(qint64(c.monthsOfYear), "monthsOfYear");
        EXPECT_EQ(item->multiplierForCompounding(), Decimal::parse(QString::fromLatin1(c.periods)))
            << c.rule << "/" << c.custom << " x" << c.multiplier;
    }
}

TEST_F(ScheduledItemTest, PeriodicInterestIsRoundedToCentsAndRememberedPerSchedule)
{
    TestItem *account = insertItem(context, DataModel::Account, "Savings");
    makeMonthly(*account, QDate(2026, 3, 31));
    EXPECT_EQ(account->interestFromCompoundingPrincipal(Decimal(1000), Decimal(12), 3),
              Decimal::parse(u"10.00"));
    EXPECT_EQ(account->interestFromCompoundingPrincipal(Decimal(1000), std::nullopt, 3), Decimal());
    EXPECT_EQ(
        account->interestFromCompoundingPrincipal(Decimal::parse(u"1234.56"), Decimal::parse(u"19.99"), 0),
        Decimal::parse(u"20.57")); // 20.5655... half-even

    // The cache answers for the same principal, rate, key and schedule...
    QHash<QString, Decimal> cache = account->compoundCache();
    for (auto it = cache.begin(); it != cache.end(); ++it)
        it.value() = Decimal(-1);
    account->setCompoundCache(cache);
    EXPECT_EQ(account->interestFromCompoundingPrincipal(Decimal(1000), Decimal(12), 3), Decimal(-1));
    // ...but not for another schedule.
    account->setRepeatRule(RepeatRule::EveryDay);
    EXPECT_EQ(account->interestFromCompoundingPrincipal(Decimal(365000), Decimal(1), 3), Decimal(10));

    // At 501 entries the cache starts again.
    for (int principal = 1; account->compoundCache().size() < 501; ++principal)
        account->interestFromCompoundingPrincipal(Decimal(principal), Decimal(5), 0);
    account->interestFromCompoundingPrincipal(Decimal(999999), Decimal(5), 0);
    EXPECT_EQ(account->compoundCache().size(), 1);

    // No periods at all cannot give an interest.
    account->setPrimitiveValue(qint64(0), "daysOfMonth");
    account->setPrimitiveValue(qint64(RepeatRule::MonthlyOnDays), "customRepeatRule");
    EXPECT_THROW(account->interestFromCompoundingPrincipal(Decimal(1000), Decimal(12), 0), DecimalError);
}

TEST_F(ScheduledItemTest, ActivityFollowsTheRuleAndItsEnd)
{
    const QDate today(2026, 3, 10);
    const struct
    {
        int rule;
        QDate next;
        int ends;
        QDate end;
        bool active;
        const char *what;
    } cases[] = {
        {RepeatRule::Never, today, 0, {}, true, "never, due today"},
        {RepeatRule::Never, today.addDays(-1), 0, {}, false, "never, due yesterday"},
        {RepeatRule::Never, RepeatCalendar::distantFuture(), 0, {}, false, "never, done"},
        {RepeatRule::Never, {}, 0, {}, false, "never, no date"},
        {RepeatRule::EveryMonth, today.addDays(-30), 0, {}, true, "monthly, behind"},
        {RepeatRule::EveryMonth, today, 1, today.addDays(-1), false, "ended yesterday"},
        {RepeatRule::EveryMonth, today.addDays(5), 1, today.addDays(4), false, "next after the end"},
        {RepeatRule::EveryMonth, today.addDays(5), 1, today.addDays(5), true, "next on the end"},
        {RepeatRule::EveryMonth, today, 1, {}, true, "no end date"},
        // The end date counts only when the item ends on a date.
        {RepeatRule::EveryMonth, today, 0, today.addDays(-1), true, "never ends, stale end date"},
        {RepeatRule::EveryMonth, today, 2, today.addDays(-1), true, "counted, stale end date"},
        {RepeatRule::EveryMonth, RepeatCalendar::distantFuture(), 2, {}, false, "counted, all used"},
    };
    for (const auto &c : cases) {
        TestItem *item = insertItem(context, DataModel::Income, c.what);
        item->setPrimitiveValue(qint64(c.rule), "repeatRule");
        item->setPrimitiveValue(c.next.isValid() ? QVariant(c.next) : QVariant(), "nextDate");
        item->setPrimitiveValue(qint64(c.ends), "ends");
        item->setPrimitiveValue(c.end.isValid() ? QVariant(c.end) : QVariant(), "endDate");
        EXPECT_EQ(item->isActive(), c.active) << c.what;
        EXPECT_EQ(item->tooltip().isEmpty(), c.active) << c.what;
        EXPECT_EQ(item->activeColor() == QColor(Qt::black), c.active) << c.what;
    }
}

TEST_F(ScheduledItemTest, InactiveItemsShowWhetherTheyAreArchived)
{
    TestItem *item = insertItem(context, DataModel::Expense, "Old");
    item->setRepeatRule(RepeatRule::Never);
    item->setPrimitiveValue(QDate(2026, 1, 1), "nextDate");
    EXPECT_EQ(item->tooltip(), "This object is inactive");
    EXPECT_EQ(item->activeColor(), QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    item->setArchived(true);
    EXPECT_EQ(item->tooltip(), "This object is archived and inactive");
    EXPECT_EQ(item->activeColor(), QColor(Qt::white));
}

TEST_F(ScheduledItemTest, OnlyEndedItemsThatArchiveThemselvesAreArchived)
{
    TestItem *item = insertItem(context, DataModel::Expense, "Course");
    item->setRepeatRule(RepeatRule::Never);
    EXPECT_FALSE(item->shouldBeArchived()); // due today
    item->advanceToNextDate();
    EXPECT_FALSE(item->shouldBeArchived()); // ended, but kept by hand
    item->setAutoArchive(true);
    EXPECT_TRUE(item->shouldBeArchived());
    item->setPrimitiveValue(QVariant(), "nextDate");
    EXPECT_TRUE(item->shouldBeArchived());
    item->archivable = false; // whatever the reason, it is not the pass's to give
    EXPECT_FALSE(item->shouldBeArchived());
}

TEST_F(ScheduledItemTest, TheColourIsDecodedOnceAndFollowsItsSetter)
{
    TestItem *item = insertItem(context, DataModel::Income, "Paint");
    item->setColor(QColor(10, 20, 30));
    // Written around the setter, the stored colour is not seen by an item that has decoded its own.
    item->setColorData(ActionObject::archivedColor(QColor(Qt::green)));
    EXPECT_EQ(item->color(), QColor(10, 20, 30));
}

TEST_F(ScheduledItemTest, FetchHelpersListInOrderUnderTheContextsLock)
{
    TestItem *b = insertItem(context, DataModel::Expense, "B");
    TestItem *a = insertItem(context, DataModel::Income, "A");
    TestItem *c = insertItem(context, DataModel::Debt, "C");
    b->setOrder(2);
    a->setOrder(1);
    c->setOrder(0);
    EXPECT_EQ(ActionObject::retrieveAllFromContext(&context), (QList<ManagedObject *>{c, a, b}));
    EXPECT_EQ(ActionObject::retrieveEntitiesNamed(DataModel::Income, &context), QList<ManagedObject *>{a});
    EXPECT_EQ(
        ActionObject::retrieveEntitiesNamed(DataModel::ActionItem, &context,
                                            Predicate::compare("name", Predicate::Operator::Equal, "B")),
        QList<ManagedObject *>{b});
    EXPECT_EQ(c->retrieveOthersLikeMe(), QList<ManagedObject *>{c});
    EXPECT_TRUE(ActionObject::retrieveAllFromContext(nullptr).isEmpty());
    EXPECT_EQ(ActionObject::entityFetchRequestForEntity(DataModel::Debt, nullptr), nullptr);
    EXPECT_EQ(ActionObject::entityFetchRequestForEntity(DataModel::Debt, &context),
              ActionObject::entityFetchRequestForEntity(DataModel::Debt, &context));

    // Names are per entity: the first in order wins.
    TestItem *twin = insertItem(context, DataModel::Expense, "A");
    twin->setOrder(5);
    EXPECT_EQ(ActionObject::retrieveEntity(DataModel::Income, "A", &context), a);
    EXPECT_EQ(ActionObject::retrieveEntity(DataModel::Expense, "A", &context), twin);
    EXPECT_EQ(ActionObject::retrieveEntity(DataModel::Expense, "A", nullptr), nullptr);
}

TEST_F(ScheduledItemTest, AFailedLookupRaisesAfterReleasingTheLock)
{
    const auto lockIsFree = [&] {
        bool free = false;
        std::thread other([&] {
            free = context.tryLock();
            if (free)
                context.unlock();
        });
        other.join();
        return free;
    };
    try {
        ActionObject::retrieveEntity(DataModel::Income, "Lottery", &context);
        ADD_FAILURE() << "found a missing name";
    } catch (const Exception &exception) {
        EXPECT_EQ(exception.name(), "NSException");
        EXPECT_EQ(exception.reason(), "Cannot find Income named Lottery");
    }
    EXPECT_TRUE(lockIsFree());

    EXPECT_THROW(ActionObject::retrieveEntitiesNamed("Unicorn", &context), Exception);
    EXPECT_TRUE(lockIsFree());
}

TEST_F(ScheduledItemTest, NamesAreUniqueWithinOneKindOnly)
{
    insertItem(context, DataModel::Income, "Salary");
    insertItem(context, DataModel::Debt, "Visa");
    TestItem *bonus = insertItem(context, DataModel::Income, "Bonus");
    const struct
    {
        const char *proposed;
        bool passes;
    } cases[] = {
        {"Salary", false}, {"salary", true}, {"Visa", true}, {"Bonus", true}, {"", true},
    };
    for (const auto &c : cases) {
        Error error;
        QVariant value = QString::fromUtf8(c.proposed);
        EXPECT_EQ(bonus->validateValue(value, "name", &error), c.passes) << c.proposed;
        if (!c.passes) {
            EXPECT_EQ(error.localizedDescription(),
                      "Incomes must have unique names. You already have one named Salary");
            EXPECT_EQ(error.code(), Error::ValidationCode);
            EXPECT_EQ(error.userInfo().value(Error::ValidationObjectKey).value<ManagedObject *>(), bonus);
        }
    }
    bonus->setName("Salary");
    Error error;
    EXPECT_FALSE(context.save(&error));
}

TEST_F(ScheduledItemTest, LinksAlwaysGetAWebScheme)
{
    const struct
    {
        QVariant proposed;
        QVariant stored;
    } cases[] = {
        {QVariant(), QVariant()},
        {QString("bank.example.com"), QString("http://bank.example.com")},
        {QString("  HTTPS://Bank.example.com/login "), QString("HTTPS://Bank.example.com/login")},
        {QString("http://bank.example.com"), QString("http://bank.example.com")},
        // Only a leading web scheme counts; anything else is never opened as it stands.
        {QString("javascript:alert('http')"), QString("http://javascript:alert('http')")},
        {QString("file:///etc/passwd"), QString("http://file:///etc/passwd")},
        {QString("mailto:http@example.com"), QString("http://mailto:http@example.com")},
        {QString("httpfoo.example.com"), QString("http://httpfoo.example.com")},
    };
    TestItem *item = insertItem(context, DataModel::Debt, "Card");
    for (const auto &c : cases) {
        QVariant value = c.proposed;
        EXPECT_TRUE(item->validateValue(value, "url", nullptr)) << c.proposed.toString().toStdString();
        EXPECT_EQ(value, c.stored) << c.proposed.toString().toStdString();
    }
}

} // namespace
