/*
 * Checks the predicates of TransactionSearch by running them over a small document and comparing
 * the names they let through. SetUp fills one budget with current and planned transactions whose
 * dates, amounts and cleared states differ enough to tell the rules apart, and found() turns a
 * predicate into a sorted list of names. The expected results take today to be 10 March 2026. The
 * last test goes through the document instead, which builds such predicates from its own settings
 * and announces changes.
 */
#include "DocumentFixture.h"

#include "document/TransactionSearch.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/TransactionTypes.h"
#include "foundation/DataModel.h"

#include <QLocale>

namespace {

// A few named transactions in the seed account's primary budget, so each search can be told by
// the names of the rows it finds.
struct TransactionSearchTest : DocumentFixture
{
    // This work is in SetUp and not in a constructor because ASSERT cannot be used in a
    // constructor. A failure here also keeps the test body from running on null pointers.
    void SetUp() override
    {
        Error error;
        document = CorvalenDocument::newDocument(&error);
        ASSERT_TRUE(document);
        context = document->managedObjectContext();
        // For an empty list value(0) gives null, and the cast passes null through, so the
        // assertion below covers both a missing budget and an object of another class.
        budget = dynamic_cast<ManagedBudgetObject *>(objects(*document, DataModel::Budget).value(0));
        ASSERT_TRUE(budget);
        budget->setName(QStringLiteral("Groceries"));
        // Amounts are parsed from text to stay exact decimals. 1234.50, 12.5, 12.34 and 1.00 begin
        // with the same digits on purpose: a search that compared amounts as text fragments would
        // find too many rows.
        add(QStringLiteral("Rent"), QDate(2026, 3, 1), Decimal::parse(u"1234.50"), ClearedState::Cleared);
        add(QStringLiteral("Coffee"), QDate(2025, 7, 4), Decimal::parse(u"1.00"), ClearedState::Cleared);
        add(QStringLiteral("Book \"Quotes\" 50% off"), QDate(2026, 2, 27), Decimal::parse(u"12.5"),
            ClearedState::NotCleared);
        add(QStringLiteral("Back\\slash"), QDate(2026, 1, 2), Decimal::parse(u"12.34"),
            ClearedState::NotCleared);
        add(QStringLiteral("Old cleared"), QDate(2025, 12, 31), Decimal::parse(u"7"), ClearedState::Cleared);
        add(QStringLiteral("Mixed"), QDate(2024, 3, 15), Decimal::parse(u"3"), ClearedState::Mixed);
        // Clears newlyAdded on what the document holds so far, so these rows appear in a search
        // only when they match it. The loop has to run before Fresh is added, which keeps its
        // flag.
        for (ManagedObject *object : objects(*document, DataModel::Transaction)) {
            auto *transaction = dynamic_cast<ManagedTransactionObject *>(object);
            if (transaction && transaction->name() != QStringLiteral("Fresh"))
                transaction->setValue(false, QStringLiteral("newlyAdded"));
        }
        // Added since opening: stays in the current list whatever the search.
        add(QStringLiteral("Fresh"), QDate(2020, 1, 1), Decimal::parse(u"99"), ClearedState::Cleared);
        // Shares its amount and the word rent with the current row Rent. A predicate that mixed up
        // current and planned rows would therefore return both, and the searches below would show
        // it.
        planned = add(QStringLiteral("Planned rent"), QDate(2026, 4, 1), Decimal::parse(u"1234.50"),
                      ClearedState::NotCleared);
        planned->setFuture(true);
        planned->setValue(false, QStringLiteral("newlyAdded"));
        // Dated the day before today and given -1 in hasFundsToApply, while the next row is dated
        // today and given 1. Together they pin the edge between late and due, and both signs of
        // the funds value.
        pastDue = add(QStringLiteral("Planned late"), QDate(2026, 3, 9), Decimal::parse(u"20"),
                      ClearedState::NotCleared);
        pastDue->setFuture(true);
        pastDue->setValue(false, QStringLiteral("newlyAdded"));
        pastDue->setValue(qint64(-1), QStringLiteral("hasFundsToApply"));
        dueToday = add(QStringLiteral("Planned today"), QDate(2026, 3, 10), Decimal::parse(u"21"),
                       ClearedState::NotCleared);
        dueToday->setFuture(true);
        dueToday->setValue(false, QStringLiteral("newlyAdded"));
        dueToday->setValue(qint64(1), QStringLiteral("hasFundsToApply"));
    }

    // Inserts a deposit into the context, attaches it to the shared budget and returns it so that
    // the caller can set more on it. The flags future, newlyAdded and hasFundsToApply are not
    // touched here; SetUp changes them afterwards where a row needs it.
    ManagedTransactionObject *add(const QString &name, const QDate &date, const Decimal &amount,
                                  ClearedState cleared)
    {
        auto *transaction =
            dynamic_cast<ManagedTransactionObject *>(context->insertNewObject(DataModel::Transaction));
        transaction->setName(name);
        transaction->setType(TransactionType::Deposit);
        transaction->setAmount(amount);
        transaction->setDate(date);
        budget->addTransactionsObject(transaction);
        transaction->setCleared(cleared);
        return transaction;
    }

    // The names of the transactions the predicate lets through, sorted.
    QStringList found(const Predicate &predicate) const
    {
        QStringList names;
        for (ManagedObject *object : objects(*document, DataModel::Transaction)) {
            auto *transaction = dynamic_cast<ManagedTransactionObject *>(object);
            if (transaction && predicate.evaluate(transaction))
                names << transaction->name();
        }
        // Sorting makes the result independent of the order in which the model returns objects.
        // The order is that of QString comparison, where upper case comes before lower case, and
        // the expected lists are written to match.
        names.sort();
        // Drops rows named Opening, which add() never creates, so expected lists need to name only
        // the rows from SetUp.
        names.removeAll(QStringLiteral("Opening"));
        return names;
    }

    // Holds the document for the length of the test. The members below are plain pointers obtained
    // from it or its context; the fixture does not delete them.
    std::shared_ptr<CorvalenDocument> document;
    ObjectContext *context = nullptr;
    ManagedBudgetObject *budget = nullptr;
    ManagedTransactionObject *planned = nullptr;
    ManagedTransactionObject *pastDue = nullptr;
    ManagedTransactionObject *dueToday = nullptr;
};

struct SearchCase
{
    QString search;
    QStringList rows; // besides "Fresh", which every current search keeps
};

TEST_F(TransactionSearchTest, SearchTextsFindTheirRows)
{
    // A fixed locale keeps the number marks, month names and date order from depending on the
    // machine that runs the test.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Each text is tried against names, amounts and dates together. 12.5 finds the row of 12.5 but
    // not 12.34 or 1234.50, because amounts must be equal. 2026-0 is not a complete date, so it
    // works as a fragment of the date text and finds 2026-01-02, 2026-02-27 and 2026-03-01. The
    // text with OR in it would match every row if it were read as part of the predicate, and it
    // finds none.
    const QList<SearchCase> cases{
        {QStringLiteral("rent"), {QStringLiteral("Rent")}},
        {QStringLiteral("RENT"), {QStringLiteral("Rent")}},
        // Amounts are read with the locale's marks and compared exactly.
        {QStringLiteral("1,234.50"), {QStringLiteral("Rent")}},
        {QStringLiteral("1234.5"), {QStringLiteral("Rent")}},
        {QStringLiteral("1.00"), {QStringLiteral("Coffee")}},
        {QStringLiteral("12.5"), {QStringLiteral("Book \"Quotes\" 50% off")}},
        {QStringLiteral("12.34"), {QStringLiteral("Back\\slash")}},
        {QStringLiteral("12a"), {}},
        // Quotes, backslashes and percent signs are found as typed.
        {QStringLiteral("\"quotes\""), {QStringLiteral("Book \"Quotes\" 50% off")}},
        {QStringLiteral("50%"), {QStringLiteral("Book \"Quotes\" 50% off")}},
        {QStringLiteral("%"), {QStringLiteral("Book \"Quotes\" 50% off")}},
        {QStringLiteral("\\"), {QStringLiteral("Back\\slash")}},
        {QStringLiteral("' OR 1 == 1"), {}},
        // Month names find that month of every year; dates find their day.
        {QStringLiteral("March"), {QStringLiteral("Mixed"), QStringLiteral("Rent")}},
        {QStringLiteral("mar"), {QStringLiteral("Mixed"), QStringLiteral("Rent")}},
        {QStringLiteral("MARCH"), {QStringLiteral("Mixed"), QStringLiteral("Rent")}},
        {QStringLiteral("July 4, 2025"), {QStringLiteral("Coffee")}},
        {QStringLiteral("2025-12-31"), {QStringLiteral("Old cleared")}},
        {QStringLiteral("12/31/25"), {QStringLiteral("Old cleared")}},
        {QStringLiteral("2026-0"),
         {QStringLiteral("Back\\slash"), QStringLiteral("Book \"Quotes\" 50% off"), QStringLiteral("Rent")}},
        // The envelope's name is searched too.
        {QStringLiteral("grocer"),
         {QStringLiteral("Back\\slash"), QStringLiteral("Book \"Quotes\" 50% off"), QStringLiteral("Coffee"),
          QStringLiteral("Mixed"), QStringLiteral("Old cleared"), QStringLiteral("Rent")}},
        {QStringLiteral("nothing like it"), {}},
    };
    for (const SearchCase &c : cases) {
        // Fresh goes in before sorting, so the rows of a case can be written in any order.
        QStringList expected = c.rows;
        expected << QStringLiteral("Fresh");
        expected.sort();
        EXPECT_EQ(found(TransactionSearch::searchPredicate(c.search, {}, {}, false, english)), expected)
            << c.search.toStdString();
    }
}

TEST_F(TransactionSearchTest, AmountsReadWithTheLocalesMarks)
{
    // In German the point groups thousands and the comma marks decimals, so 1.234,50 is the same
    // amount as the English 1,234.50. Read with the wrong marks, the search would miss Rent.
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(TransactionSearch::amountForSearch(QStringLiteral("1.234,50"), german),
              Decimal::parse(u"1234.5"));
    EXPECT_EQ(found(TransactionSearch::searchPredicate(QStringLiteral("1.234,50"), {}, {}, false, german)),
              (QStringList{QStringLiteral("Fresh"), QStringLiteral("Rent")}));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(TransactionSearch::amountForSearch(QStringLiteral("1,234.50"), english),
              Decimal::parse(u"1234.5"));
    // Text that is only partly a number, and empty text, give a result that tests as false, so a
    // search can tell them apart from an amount.
    EXPECT_FALSE(TransactionSearch::amountForSearch(QStringLiteral("12a"), english));
    EXPECT_FALSE(TransactionSearch::amountForSearch(QStringLiteral(""), english));
}

TEST_F(TransactionSearchTest, MonthsAndDaysAsDateText)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // A month alone becomes a fragment of year-month-day text: -03- is found in both 2024-03-15
    // and 2026-03-01. The hyphen on each side keeps it from matching a day, which has nothing
    // after it.
    EXPECT_EQ(TransactionSearch::searchMonthForSearchFilter(QStringLiteral("March"), english),
              QStringLiteral("-03-"));
    EXPECT_EQ(TransactionSearch::searchMonthForSearchFilter(QStringLiteral("dec"), english),
              QStringLiteral("-12-"));
    EXPECT_EQ(TransactionSearch::searchMonthForSearchFilter(QStringLiteral("July 4, 2012"), english),
              QStringLiteral("2012-07-04"));
    EXPECT_EQ(TransactionSearch::searchMonthForSearchFilter(QStringLiteral("December 31, 2025"), english),
              QStringLiteral("2025-12-31"));
    // Relative words are resolved against the current date, so this result holds only while the
    // test clock stands at 10 March 2026.
    EXPECT_EQ(TransactionSearch::searchMonthForSearchFilter(QStringLiteral("yesterday"), english),
              QStringLiteral("2026-03-09"));
    // Text that is neither a month nor a date gives the Nothing marker.
    EXPECT_EQ(TransactionSearch::searchMonthForSearchFilter(QStringLiteral("groceries"), english),
              TransactionSearch::Nothing);
}

TEST_F(TransactionSearchTest, DateRangesAndRangeFilter)
{
    const QDate today = Clock::today();
    auto current = [&](const QVariantMap &filter) {
        return found(TransactionSearch::currentTransactionsPredicate(filter, today));
    };
    // Everything from SetUp except the three planned rows, which no current predicate may let
    // through. An empty filter map and a rangeFilter of 0 both give this full list.
    const QStringList everyCurrent{QStringLiteral("Back\\slash"), QStringLiteral("Book \"Quotes\" 50% off"),
                                   QStringLiteral("Coffee"),      QStringLiteral("Fresh"),
                                   QStringLiteral("Mixed"),       QStringLiteral("Old cleared"),
                                   QStringLiteral("Rent")};
    EXPECT_EQ(current({}), everyCurrent);
    EXPECT_EQ(current({{QStringLiteral("rangeFilter"), 0}}), everyCurrent);
    // -1 hides every cleared transaction; uncleared and mixed ones stay.
    EXPECT_EQ(current({{QStringLiteral("rangeFilter"), -1}}),
              (QStringList{QStringLiteral("Back\\slash"), QStringLiteral("Book \"Quotes\" 50% off"),
                           QStringLiteral("Mixed")}));
    // Thirty days before 10 March is 8 February, so among cleared rows only Rent of 1 March
    // remains. Rows that are not fully cleared stay at any age, such as Mixed from 2024. Fresh is
    // cleared and dated 2020, so it drops out: its newlyAdded flag helps it in a search but not
    // against the range filter.
    EXPECT_EQ(current({{QStringLiteral("rangeFilter"), 30}}),
              (QStringList{QStringLiteral("Back\\slash"), QStringLiteral("Book \"Quotes\" 50% off"),
                           QStringLiteral("Mixed"), QStringLiteral("Rent")}));
    // A start date alone searches: cleared rows of any age in range, range filter ignored.
    EXPECT_EQ(
        current({{QStringLiteral("rangeFilter"), -1}, {QStringLiteral("startDate"), QDate(2025, 12, 31)}}),
        (QStringList{QStringLiteral("Back\\slash"), QStringLiteral("Book \"Quotes\" 50% off"),
                     QStringLiteral("Fresh"), QStringLiteral("Old cleared"), QStringLiteral("Rent")}));
    // Date limits and text have to hold together. Both remaining matches contain a b and fall on 2
    // January and 27 February, while Fresh is outside the range and is kept by its flag.
    EXPECT_EQ(current({{QStringLiteral("startDate"), QDate(2026, 1, 1)},
                       {QStringLiteral("endDate"), QDate(2026, 2, 28)},
                       {QStringLiteral("searchFilter"), QStringLiteral("b")}}),
              (QStringList{QStringLiteral("Back\\slash"), QStringLiteral("Book \"Quotes\" 50% off"),
                           QStringLiteral("Fresh")}));
    // Different days give different cache keys.
    EXPECT_NE(
        TransactionSearch::currentTransactionsPredicate({{QStringLiteral("rangeFilter"), 7}}, today).format(),
        TransactionSearch::currentTransactionsPredicate({{QStringLiteral("rangeFilter"), 7}},
                                                        today.addDays(1))
            .format());
}

TEST_F(TransactionSearchTest, PaymentPlanFilterCodesAndSearch)
{
    const QDate today = Clock::today();
    auto plan = [&](int code, const QString &search = {}) {
        return found(TransactionSearch::futureTransactionsPredicate(code, search, today));
    };
    const QStringList whole{QStringLiteral("Planned late"), QStringLiteral("Planned rent"),
                            QStringLiteral("Planned today")};
    // Both 99 and 7 let the whole plan through, even though Planned rent lies 22 days ahead.
    // Planned late is in the past and also carries -1, so codes 50 and -1 return the same row
    // here; Planned today, dated today, is left out of 50 and found by 1.
    EXPECT_EQ(plan(99), whole);
    EXPECT_EQ(plan(7), whole);
    EXPECT_EQ(plan(50), QStringList{QStringLiteral("Planned late")});
    EXPECT_EQ(plan(1), QStringList{QStringLiteral("Planned today")});
    EXPECT_EQ(plan(-1), QStringList{QStringLiteral("Planned late")});
    // Searching the plan never lets in the newly added current rows.
    EXPECT_EQ(plan(99, QStringLiteral("rent")), QStringList{QStringLiteral("Planned rent")});
    EXPECT_EQ(plan(99, QStringLiteral("1,234.50")), QStringList{QStringLiteral("Planned rent")});
}

TEST_F(TransactionSearchTest, DocumentRebuildsAndAnnouncesItsFilters)
{
    QStringList announced;
    // Without a receiver object the lambda runs directly inside the emitting call, so the checks
    // can follow each setter without processing events.
    QObject::connect(document.get(), &CorvalenDocument::predicateChanged,
                     [&](const QString &key) { announced << key; });
    EXPECT_FALSE(document->currentTransactionsPredicate().isNull());
    // Setting the code is enough to rebuild the predicate. The search text further down is written
    // as plain metadata, and updatePaymentPlanFilter is called after it before the result is
    // checked.
    document->setPaymentPlanFilter(50);
    EXPECT_EQ(found(document->futureTransactionsPredicate()), QStringList{QStringLiteral("Planned late")});
    document->setMetadataValue(QStringLiteral("today"), QStringLiteral("paymentPlanSearchFilter"));
    document->updatePaymentPlanFilter();
    // Code 50 allows only Planned late and the search text only Planned today. The two are
    // combined, not replaced one by the other, so nothing is left.
    EXPECT_TRUE(found(document->futureTransactionsPredicate()).isEmpty());
    EXPECT_TRUE(announced.contains(QStringLiteral("futureTransactionsPredicate")));

    announced.clear();
    document->setArchivedItemsPredicateToValue(1);
    EXPECT_EQ(announced, (QStringList{QStringLiteral("unarchivedItemsPredicate"),
                                      QStringLiteral("archivedItemsPredicate")}));
    // Emptying the list first means that it shows only what the next call emits. Setting the value
    // already in force must emit nothing.
    announced.clear();
    document->setArchivedItemsPredicateToValue(1);
    EXPECT_TRUE(announced.isEmpty());
    // With 3 the archived predicate takes the same form as the unarchived one, which is compared
    // through format() as text.
    document->setArchivedItemsPredicateToValue(3);
    EXPECT_EQ(document->archivedItemsPredicate().format(),
              CorvalenDocument::unarchivedItemsPredicate().format());
    // value() returns an empty default for a position that is absent, so a list that is too short
    // fails the comparison and does not stop the program.
    EXPECT_EQ(document->ordering().value(4), QStringLiteral("user defined"));
    EXPECT_EQ(document->compositions().size(), 3);
    EXPECT_EQ(document->compounding().value(3), QStringLiteral("continuously"));
}

} // namespace
