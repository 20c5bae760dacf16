/*
 * Checks how recurring items turn an amount and a repeat rule into yearly, upcoming and remaining
 * totals, and how they share a yearly total among their kind. The helpers build rules from dates
 * and bit masks, and the fixture places incomes in a household whose today is fixed, so
 * occurrences can be counted by hand. The upcoming amount is derived data: tests refresh it
 * directly, through an edit or by letting a load finish, and it must leave no undo step or unsaved
 * change. Archiving, tooltips and the largest and smallest linked transactions are covered as
 * well.
 */
#include "Household.h"

#include "finance/ManagedTransactionObject.h"
#include "platform/AbstractMethodException.h"
#include "platform/CurrencyFormatter.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

// Amounts are parsed from text so that a value such as 0.1 would never pass through a binary
// double.
Decimal money(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// Positions count from 1, so position p sets bit p - 1: {2, 5} gives 2 + 16 = 18, and {1, 15}
// gives 1 + 16384 = 16385. They must lie between 1 and 32, because a 0 would shift by a negative
// count, which is undefined.
quint32 bits(std::initializer_list<int> positions)
{
    quint32 mask = 0;
    for (int p : positions)
        mask |= 1u << (p - 1);
    return mask;
}

RepeatRule standardRule(int standard, const QDate &next)
{
    RepeatRule rule;
    rule.nextDate = next;
    rule.setRepeatRule(standard, true);
    return rule;
}

// Starts from a complete monthly rule and then overwrites the public fields, so whatever is not
// set here keeps its monthly value. The weekday mask and the month-day mask are both stored; the
// cases pass 0 for the one their rule does not use.
RepeatRule customRule(int custom, const QDate &next, quint32 weekdays, quint32 days)
{
    RepeatRule rule = standardRule(RepeatRule::EveryMonth, next);
    rule.repeatRule = RepeatRule::Custom;
    rule.customRepeatRule = custom;
    rule.daysOfWeek = weekdays;
    rule.daysOfMonth = days;
    return rule;
}

// Settings go to a scratch file, so a test never reads what another one wrote.
struct ScratchDefaults
{
    // folder is declared below, but members are constructed before this body runs, so its path
    // already exists.
    ScratchDefaults() { UserDefaults::useFile(folder.filePath("defaults.ini")); }
    QTemporaryDir folder;
};

// defaults stands before home on purpose: the scratch settings are in force before the household
// is built, and they are removed after it is gone.
struct MonthlyItems : ::testing::Test
{
    ManagedIncomeObject *income(const QString &name, const char *amount, const RepeatRule &rule)
    {
        auto *item = home.insert<ManagedIncomeObject>(DataModel::Income, name);
        item->setRepeatRuleFields(rule);
        item->setAmount(money(amount));
        return item;
    }

    ScratchDefaults defaults;
    Household home; // today is 15 March 2026
    const QDate today = Household::Today;
};

} // namespace

TEST_F(MonthlyItems, YearlyAmountCountsTheRulesOccurrencesPerYear)
{
    struct Case
    {
        const char *what;
        RepeatRule rule;
        // Each item is worth 100, so this figure divided by 100 is the number of occurrences in a
        // year: 52 for weekly, 2 x 52 = 104 for two weekdays, 2 x 12 = 24 for two month days.
        const char *yearly;
    };
    const Case cases[] = {
        {"daily", standardRule(RepeatRule::EveryDay, today), "36500"},
        {"weekly counts 52", standardRule(RepeatRule::EveryWeek, today), "5200"},
        {"monthly", standardRule(RepeatRule::EveryMonth, today), "1200"},
        {"yearly", standardRule(RepeatRule::EveryYear, today), "100"},
        {"never", standardRule(RepeatRule::Never, today), "0"},
        {"Mondays and Thursdays", customRule(RepeatRule::WeeklyOnDays, today, bits({2, 5}), 0), "10400"},
        {"the 1st and the 15th", customRule(RepeatRule::MonthlyOnDays, today, 0, bits({1, 15})), "2400"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(income(c.what, "100", c.rule)->yearlyAmount(), money(c.yearly)) << c.what;
}

TEST_F(MonthlyItems, UpcomingAmountCountsOccurrencesFromTodayThroughTheSnapshotWindow)
{
    RepeatRule twoMore = standardRule(RepeatRule::EveryWeek, today);
    twoMore.setEnds(RepeatRule::EndsAfterTimes);
    // The count is of repeats after the next date, not of occurrences altogether: 15, 22 and 29
    // March make three, hence 300.
    twoMore.repeatTimes = 2;
    struct Case
    {
        const char *what;
        RepeatRule rule;
        // Both ends of the window count. A weekly rule that began on 1 March skips the 1st and
        // 8th, which are past, and falls on 15, 22 and 29 March and 5 and 12 April: five times
        // 100.
        const char *upcoming;
    };
    // The window runs from 15 March through 14 April.
    const Case cases[] = {
        {"due after the window", standardRule(RepeatRule::EveryMonth, QDate(2026, 4, 20)), "0"},
        {"due today, once", standardRule(RepeatRule::EveryMonth, today), "100"},
        {"due on the window's last day", standardRule(RepeatRule::EveryMonth, QDate(2026, 4, 14)), "100"},
        {"weekly from the past counts from today", standardRule(RepeatRule::EveryWeek, QDate(2026, 3, 1)),
         "500"},
        {"ends after two more", twoMore, "300"},
    };
    for (const Case &c : cases) {
        ManagedIncomeObject *item = income(c.what, "100", c.rule);
        item->refreshUpcomingAmount();
        EXPECT_EQ(item->amountToEndOfMonth(), money(c.upcoming)) << c.what;
    }

    // Shortens the window through the stored setting, which the fixture keeps in its scratch file.
    // With 7 the window still includes the seventh day after today, so a weekly item counts twice.
    UserDefaults::standard().setValue(7, MonthlyObject::SnapshotDurationKey);
    ManagedIncomeObject *weekly =
        income("a shorter window", "100", standardRule(RepeatRule::EveryWeek, today));
    weekly->refreshUpcomingAmount();
    EXPECT_EQ(weekly->amountToEndOfMonth(), money("200")) << "today and the 22nd";
}

TEST_F(MonthlyItems, EditingAmountOrNextDateRefreshesTheUpcomingAmountWithoutAnUndoStep)
{
    ManagedIncomeObject *item = income("Salary", "100", standardRule(RepeatRule::EveryMonth, today));
    UndoManager *undo = home.context->undoManager();
    ASSERT_NE(undo, nullptr);
    // Creating the item is itself a change. It is processed first and then dropped from the
    // history, so the undo below meets the edit of the amount alone.
    home.context->processPendingChanges();
    undo->removeAllActions();

    item->setValue(QVariant::fromValue(money("250")), QStringLiteral("amount"));
    EXPECT_EQ(item->amountToEndOfMonth(), money("250"));
    // A single undo must restore the amount itself. If the refresh had been recorded as a step of
    // its own, this call could take back the derived figure and leave the amount at 250.
    undo->undo();
    EXPECT_EQ(item->amount(), money("100"));
    EXPECT_EQ(item->amountToEndOfMonth(), money("100")) << "the refresh follows the undone amount";

    // 1 May lies beyond 14 April, the end of the window, so nothing is upcoming any more.
    item->setValue(QDate(2026, 5, 1), QStringLiteral("nextDate"));
    EXPECT_EQ(item->amountToEndOfMonth(), Decimal());
}

TEST_F(MonthlyItems, RemainingThisYearSumsTheOccurrencesFromTodayThroughDecember)
{
    // Due on the 15th since January: 15 March to 15 December is ten occurrences.
    ManagedIncomeObject *item =
        income("Salary", "100", standardRule(RepeatRule::EveryMonth, QDate(2026, 1, 15)));
    EXPECT_EQ(item->amountRemainingThisYear(), money("1000"));
    const QStringList cells = item->exportColumns();
    ASSERT_EQ(cells.size(), item->exportHeaders().size());
    // The last column is the remaining amount as text. Both sides use the shared formatter, so the
    // test does not depend on how currency is written.
    EXPECT_EQ(cells.last(), CurrencyFormatter::shared().format(money("1000")));
    EXPECT_EQ(cells.at(5), QStringLiteral("never"));

    ManagedIncomeObject *late =
        income("Bonus", "100", standardRule(RepeatRule::EveryYear, QDate(2027, 1, 1)));
    // The first occurrence falls one day after the year ends, so it adds nothing.
    EXPECT_EQ(late->amountRemainingThisYear(), Decimal());
}

TEST_F(MonthlyItems, SharesOfTheKindSplitTheYearlyTotal)
{
    ManagedIncomeObject *first = income("Salary", "1000", standardRule(RepeatRule::EveryMonth, today));
    first->setOrder(0);
    ManagedIncomeObject *second = income("Rent in", "500", standardRule(RepeatRule::EveryMonth, today));
    second->setOrder(1);
    // The yearly amounts are 12000 and 6000, so the shares are 12000 / 18000 and 6000 / 18000.
    // They are doubles, hence the tolerance.
    EXPECT_NEAR(first->percentageOfTotal(), 2.0 / 3.0, 1e-6);
    EXPECT_NEAR(second->percentageOfTotal(), 1.0 / 3.0, 1e-6);
    EXPECT_EQ(second->percentageOfTotalToolTip(), QStringLiteral("33.33% of income"));
    EXPECT_FALSE(first->percentageOfTotalAsImageData().isEmpty());
    EXPECT_EQ(ManagedIncomeObject::yearlyTotalInContext(home.context.get()), money("18000"));
}

// With a yearly total of 0 the share would be 0 / 0. It has to come out as a plain 0, with no
// image data, and not as a NaN in the tooltip.
TEST_F(MonthlyItems, NothingToShareGivesNoPieAndAZeroShare)
{
    ManagedIncomeObject *item = income("Nothing", "0", standardRule(RepeatRule::EveryMonth, today));
    EXPECT_TRUE(item->percentageOfTotalAsImageData().isEmpty());
    EXPECT_EQ(item->percentageOfTotal(), 0.0);
    EXPECT_EQ(item->percentageOfTotalToolTip(), QStringLiteral("0.00% of income"));
}

TEST_F(MonthlyItems, AZeroAmountReadsAsInactive)
{
    ManagedIncomeObject *item = income("Nothing", "0", standardRule(RepeatRule::EveryMonth, today));
    EXPECT_EQ(item->tooltip(), MonthlyObject::InactiveEventTooltip);
    item->setAmount(money("1"));
    EXPECT_NE(item->tooltip(), MonthlyObject::InactiveEventTooltip);
}

TEST_F(MonthlyItems, AnItemStaysArchivedWhileItsAccountIs)
{
    ManagedAccountObject *checking = home.account("Checking", 0, true, true);
    ManagedIncomeObject *item = income("Salary", "100", standardRule(RepeatRule::EveryMonth, today));
    item->setAccount(checking);
    item->setArchived(true);
    QString reason;
    // The refusal names the account that blocks it. Once the account is unarchived the same call
    // succeeds, though the item itself has not been touched.
    EXPECT_FALSE(item->canBeUnarchivedWithReason(&reason));
    EXPECT_EQ(reason, QStringLiteral("Cannot unarchive Salary: Please unarchive account Checking first."));
    checking->setArchived(false);
    EXPECT_TRUE(item->canBeUnarchivedWithReason(&reason));
}

TEST_F(MonthlyItems, LargestTransactionIsTheLatestAppliedOneOfThatAmount)
{
    ManagedAccountObject *checking = home.account("Checking", 0);
    ManagedIncomeObject *item = income("Salary", "100", standardRule(RepeatRule::EveryMonth, today));
    EXPECT_EQ(item->maxTransaction(), nullptr);
    ManagedEnvelopeObject *budget = checking->primaryBudget();
    // Links the transaction to the item through the last argument, since the search for the
    // largest and smallest goes by that link.
    auto deposit = [&](const char *name, const char *amount, const QDate &date, bool future = false,
                       TransactionType type = TransactionType::Deposit) {
        ManagedTransactionObject *t = home.transaction(name, budget, type, date, future, nullptr, item);
        t->setAmount(money(amount));
        return t;
    };
    deposit("older", "300", QDate(2026, 1, 1));
    // Same amount as the one before but a later date, so it decides the tie. The two below are
    // larger and still must not win: one lies in the future, the other is a withdrawal.
    ManagedTransactionObject *later = deposit("later", "300", QDate(2026, 2, 1));
    deposit("planned", "900", QDate(2026, 4, 1), true);
    deposit("a withdrawal", "800", QDate(2026, 2, 5), false, TransactionType::Withdrawal);
    ManagedTransactionObject *smallest = deposit("small", "50", QDate(2025, 12, 1));
    EXPECT_EQ(item->maxTransaction(), later);
    EXPECT_EQ(item->minTransaction(), smallest);
}

TEST_F(MonthlyItems, TheBaseKnowsNoPieTextAndNoBalance)
{
    // Derives from the base and overrides nothing, so the calls reach the base versions, which
    // throw.
    struct Bare : MonthlyObject
    {
    } bare;
    EXPECT_THROW(bare.pieWidgetString(), AbstractMethodException);
    EXPECT_THROW(bare.getBalance(), AbstractMethodException);
}

TEST_F(MonthlyItems, ALoadedItemWorksOutItsUpcomingAmountOnceTheLoadIsDone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    income("Salary", "100", standardRule(RepeatRule::EveryWeek, today));
    Error error;
    ASSERT_TRUE(home.context->saveAs(folder.filePath("load.cvl3"), &error));
    auto reopened = ObjectContext::openDocument(FinanceModel::model(), folder.filePath("load.cvl3"), &error);
    ASSERT_NE(reopened, nullptr);
    // value(0) gives null for an empty result and the cast keeps it null, so the assertion below
    // covers both a missing item and one of the wrong class.
    auto *loaded = dynamic_cast<ManagedIncomeObject *>(reopened->fetch(DataModel::Income).value(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->amountToEndOfMonth(), Decimal()) << "nothing until the load has finished";
    // The amount arrives through the event loop, so events are processed until it is no longer
    // zero. The limit of 100 turns lets a refresh that never comes fail the test instead of
    // hanging it.
    for (int turn = 0; turn < 100 && loaded->amountToEndOfMonth().isZero(); ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(loaded->amountToEndOfMonth(), money("500")) << "15 March to 14 April, weekly";
    EXPECT_FALSE(loaded->isUpdated()) << "derived data is no edit";
}
