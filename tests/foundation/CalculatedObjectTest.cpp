/*
 * Checks the rules between periods of one owner: a new period starts today, two may not start on
 * the same day, and the earliest must have started by the owner's day. A test subclass supplies
 * the owner's day and the list of periods, which the base class asks for whenever it validates a
 * day or looks for a neighbour. The list is fetched anew from the context on each call, so moving
 * or archiving a period affects the next question at once. The last test shows that the base class
 * alone refuses these questions.
 */
#include "ScheduledTestItems.h"

#include "foundation/CalculatedObject.h"
#include "platform/AbstractMethodException.h"
#include "platform/ShortDateFormatter.h"

#include <gtest/gtest.h>

namespace {

// Rate periods of one owner: every unarchived Rate of the context, its start day set by the test.
class TestPeriod : public CalculatedObject
{
public:
    QDate ownerStartDate() const override { return ownerStart; }
    // Returns the periods sorted by start day, with this one among them unless it is archived.
    // Neighbours are the entries before and after it, so the order matters.
    QList<CalculatedObject *> othersLikeMe() const override
    {
        QList<CalculatedObject *> periods;
        for (ManagedObject *object : context()->fetch(DataModel::Rate, {}, descriptorToSortByStartDate()))
            if (auto *period = dynamic_cast<CalculatedObject *>(object); period && !period->archived())
                periods.append(period);
        return periods;
    }
    QDate ownerStart{2026, 1, 15};
};

std::shared_ptr<const ManagedObjectModel> periodModel()
{
    // Built once and shared by the tests, which is possible because a finalized model is handed
    // out as const.
    static const std::shared_ptr<const ManagedObjectModel> model = [] {
        auto built = std::make_shared<ManagedObjectModel>();
        DataModel::describe(*built);
        DataModel::registerFoundationClasses(*built);
        // Comes after the foundation classes are registered, so that rates are created as
        // TestPeriod. The casts in the tests rely on it.
        built->setClass<TestPeriod>(DataModel::Rate);
        built->finalize();
        return std::shared_ptr<const ManagedObjectModel>(built);
    }();
    return model;
}

class CalculatedObjectTest : public ::testing::Test
{
protected:
    TestPeriod *period(const QDate &start)
    {
        auto *made = dynamic_cast<TestPeriod *>(context.insertNewObject(DataModel::Rate));
        // Replaces the start day of today that a new period is given on insertion.
        made->setStartDate(start);
        return made;
    }
    // The message of a refused start day; empty when it passes.
    QString check(TestPeriod *subject, const QDate &proposed)
    {
        // Validation takes the value by reference and could replace it, hence the copy and the
        // comparison afterwards. Nothing is stored, so the subject keeps its old start day between
        // checks.
        QVariant value = proposed;
        Error error;
        const bool passed = subject->validateValue(value, "startDate", &error);
        EXPECT_EQ(value.toDate(), proposed); // the check never changes the day
        EXPECT_EQ(passed, error.isNull());
        return error.localizedDescription();
    }

    PinnedToday today{QDate(2026, 3, 1)};
    ObjectContext context{periodModel()};
};

TEST_F(CalculatedObjectTest, ANewPeriodStartsToday)
{
    auto *fresh = dynamic_cast<TestPeriod *>(context.insertNewObject(DataModel::Rate));
    EXPECT_EQ(fresh->startDate(), QDate(2026, 3, 1));
}

TEST_F(CalculatedObjectTest, StartDaysNeverCoincideAndOneIsInForceWhenPaymentIsDue)
{
    const QString overlap = "Cannot set start date to %1: overlaps with a different rate";
    const QString tooLate = "Cannot set start date that late: A rate must be active when payment is due.";
    const auto overlapOn = [&](const QDate &day) {
        return overlap.arg(ShortDateFormatter::shared().format(day));
    };

    TestPeriod *january = period(QDate(2026, 1, 1));
    TestPeriod *march = period(QDate(2026, 3, 1));
    EXPECT_EQ(check(march, QDate(2026, 1, 1)), overlapOn(QDate(2026, 1, 1)));
    // Moving March to February passes although that is after the owner's day of 15 January,
    // because the January period is already in force by then.
    EXPECT_EQ(check(march, QDate(2026, 2, 1)), "");
    EXPECT_EQ(check(march, QDate(2026, 3, 1)), ""); // its own day

    // Only the earliest start must be in force by the owner's day.
    january->setStartDate(QDate(2026, 2, 1));
    EXPECT_EQ(check(march, QDate(2026, 1, 10)), "");
    // With the other period now on 1 February, both would start after 15 January and no rate would
    // apply when payment is due.
    EXPECT_EQ(check(march, QDate(2026, 4, 1)), tooLate);

    january->setArchived(true); // no longer among the periods in use
    EXPECT_EQ(check(march, QDate(2026, 1, 20)), tooLate);
    // Starting on the owner's day itself is early enough; the 20th, checked before, is five days
    // late.
    EXPECT_EQ(check(march, QDate(2026, 1, 15)), "");

    Error error;
    QVariant late = QDate(2026, 4, 1);
    march->validateValue(late, "startDate", &error);
    // The error carries the refused period, so whoever shows the message can point to the object
    // it concerns.
    EXPECT_EQ(error.userInfo().value(Error::ValidationObjectKey).value<ManagedObject *>(), march);
    EXPECT_EQ(error.code(), Error::ValidationCode);
}

TEST_F(CalculatedObjectTest, NeighboursAreTheAdjacentPeriodsInUse)
{
    TestPeriod *first = period(QDate(2026, 1, 1));
    // Inserted before the second period on purpose: neighbours follow the start days, not the
    // order of creation.
    TestPeriod *third = period(QDate(2026, 5, 1));
    TestPeriod *second = period(QDate(2026, 3, 1));
    EXPECT_EQ(first->previousRate(), nullptr);
    EXPECT_EQ(first->nextRate(), second);
    EXPECT_EQ(second->previousRate(), first);
    EXPECT_EQ(second->nextRate(), third);
    EXPECT_EQ(third->nextRate(), nullptr);
    EXPECT_EQ(second->othersLikeMeExceptMe(), (QList<CalculatedObject *>{first, third}));

    second->setArchived(true);
    // An archived period is missing from the list and so has no neighbours itself, while the
    // periods around it become adjacent.
    EXPECT_EQ(second->previousRate(), nullptr);
    EXPECT_EQ(second->nextRate(), nullptr);
    EXPECT_EQ(first->nextRate(), third);
}

TEST(CalculatedObjectBase, AClassThatKnowsNoOwnerCannotAnswerItsQuestions)
{
    ObjectContext context(DataModel::foundation());
    auto *period = dynamic_cast<CalculatedObject *>(context.insertNewObject(DataModel::MinimumPayment));
    ASSERT_NE(period, nullptr);
    try {
        // The call is expected to throw; reaching the failure after it means that the base class
        // gave an answer.
        period->nextRate();
        ADD_FAILURE();
    } catch (const AbstractMethodException &exception) {
        EXPECT_EQ(exception.reason(),
                  "CalculatedObjects do not know how to find 'othersLikeMe'. Please subclass.");
    }
    try {
        period->ownerStartDate();
        ADD_FAILURE();
    } catch (const AbstractMethodException &exception) {
        EXPECT_EQ(exception.reason(),
                  "CalculatedObjects do not know how to find 'ownerStartDate'. Please subclass.");
    }
    QVariant day = QDate(2026, 1, 1);
    // The exception passes through validation instead of becoming an ordinary refusal, even when
    // no error object is supplied.
    EXPECT_THROW(period->validateStartDate(day, nullptr), AbstractMethodException);
    // Saving such a period is still possible.
    Error error;
    EXPECT_TRUE(context.save(&error)) << error.localizedDescription().toStdString();
}

} // namespace
