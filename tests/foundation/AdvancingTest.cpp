/*
 * Checks how scheduled items catch up with a pinned today and how the resulting rows are edited
 * together. An item walks from its next date to today and makes rows, without moving itself; a
 * document then offers the rows, and changing the date or authorization of one reaches the others
 * of the same owner and day. The row tests depend on each row knowing its document, because that
 * is where it finds the others. The last test looks up the next and the latest payment dates of an
 * account from the same kind of schedules.
 */
#include "FakeDocumentServices.h"
#include "ScheduledTestItems.h"

#include "foundation/ModalAlert.h"
#include "foundation/repeat/RepeatCalendar.h"
#include "platform/ShortDateFormatter.h"

#include <gtest/gtest.h>

namespace {

// A document that offers the rows it is given.
class OfferingDocument : public FakeDocumentServices
{
public:
    using FakeDocumentServices::FakeDocumentServices;
    QList<std::shared_ptr<AdvancingProxyDictionary>> advancingItems() const override { return rows; }
    AdvancingRows rows;
};

// Collects alerts instead of showing them, for one test.
class RecordedAlerts
{
public:
    // The presenter is shared by the whole program, so the previous one is kept and put back in
    // the destructor. The lambda holds this object's address, so the object must stay in place
    // while it is installed. The list of alerts is declared before the saved presenter and is
    // therefore ready before an alert can arrive.
    RecordedAlerts()
        : m_previous(ModalAlert::setPresenter([this](const QString &title, const QString &message) {
              alerts.append(title + ": " + message);
          }))
    {
    }
    ~RecordedAlerts() { ModalAlert::setPresenter(m_previous); }
    QStringList alerts;

private:
    ModalAlert::Presenter m_previous;
};

// A QVariant finds its content by exact type, so the pointer is stored as ManagedObject *, even
// when the caller has a derived item.
QVariant objectValue(ManagedObject *object)
{
    return QVariant::fromValue(object);
}

class CatchUpTest : public ::testing::Test
{
protected:
    // Declared first, so today is pinned before the context and its items exist and is released
    // only after they are gone.
    PinnedToday today{QDate(2026, 3, 15)};
    ObjectContext context{scheduledTestModel()};
    RecordedAlerts recorded;
};

TEST_F(CatchUpTest, EveryOccurrenceUpToAndIncludingTodayGivesItsRows)
{
    TestItem *rent = insertItem(context, DataModel::Expense, "Rent");
    makeMonthly(*rent, QDate(2025, 12, 15));
    // From 15 December the walk goes month by month and includes today, 15 March, which makes four
    // occurrences.
    const AdvancingRows rows = rent->makeCurrent();
    QList<QDate> dates;
    for (const auto &row : rows)
        dates.append(row->date());
    EXPECT_EQ(dates, (QList<QDate>{{2025, 12, 15}, {2026, 1, 15}, {2026, 2, 15}, {2026, 3, 15}}));
    EXPECT_EQ(rows.first()->object(), rent);
    // The preparation happens once per walk, not once for each of the four occurrences.
    EXPECT_EQ(rent->preparations, 1);
    EXPECT_EQ(rent->nextDate(), QDate(2025, 12, 15)); // the item moves only when the rows are applied
    EXPECT_TRUE(recorded.alerts.isEmpty());

    TestItem *tomorrow = insertItem(context, DataModel::Income, "Pay");
    makeMonthly(*tomorrow, QDate(2026, 3, 16));
    // The first occurrence lies one day after today, so there is nothing to catch up with.
    EXPECT_TRUE(tomorrow->makeCurrent().isEmpty());

    TestItem *ended = insertItem(context, DataModel::Income, "Gift");
    ended->setRepeatRule(RepeatRule::Never);
    ended->setNextDate(QDate(2026, 3, 1));
    // An item that never repeats still has its one occurrence, which is due because 1 March has
    // passed.
    EXPECT_EQ(ended->makeCurrent().size(), 1);

    // No next date, no occurrence to offer.
    TestItem *undated = insertItem(context, DataModel::Income, "Undated");
    // The date is cleared as a primitive value, leaving the item in a state where the walk has no
    // day to start from.
    undated->setPrimitiveValue(QVariant(), "nextDate");
    EXPECT_TRUE(undated->makeCurrent().isEmpty());
}

TEST_F(CatchUpTest, AWalkThatCannotReachTodayStopsAndSaysSo)
{
    TestItem *coffee = insertItem(context, DataModel::Expense, "Coffee");
    // A daily item 400 days behind has 401 occurrences up to today, more than one walk may
    // produce.
    coffee->setNextDate(QDate(2026, 3, 15).addDays(-400));
    coffee->setRepeatRule(RepeatRule::EveryDay);
    coffee->initializeForReportWithSortOrder(-1);
    // The rows found before the limit are still returned, and exactly one alert tells that the
    // walk stopped short. It names the item's own date, where the walk began, not the day it got
    // to.
    EXPECT_EQ(coffee->makeCurrent().size(), ActionObject::MaximumCatchUpOccurrences);
    ASSERT_EQ(recorded.alerts.size(), 1);
    EXPECT_EQ(
        recorded.alerts.first(),
        "Too far in the past: Trying to advance Coffee to the next future date is taking too long Currently, "
        "it's at " +
            ShortDateFormatter::shared().format(QDate(2026, 3, 15).addDays(-400)) +
            ". Please advance manually.");
}

class AdvancingRowsTest : public ::testing::Test
{
protected:
    // Rows 0 to 2 form one occurrence: two line items and the debt they belong to, all on the 5th.
    // Row 3 shares the owner but not the day, row 4 the day but not the owner. Rows 5 and 6 are a
    // second group, an income and the transaction it created. The tests refer to the rows by these
    // positions.
    void SetUp() override
    {
        visa = insertItem(context, DataModel::Debt, "Visa");
        loan = insertItem(context, DataModel::Debt, "Loan");
        purchases = context.insertNewObject(DataModel::LineItem);
        purchases->setValue(objectValue(visa), "debt");
        cash = context.insertNewObject(DataModel::LineItem);
        cash->setValue(objectValue(visa), "debt");
        salary = insertItem(context, DataModel::Income, "Salary");
        planned = context.insertNewObject(DataModel::Transaction);
        planned->setValue(objectValue(salary), "creator");

        document.rows = {
            row(purchases, fifth), row(cash, fifth),   row(visa, fifth),    row(purchases, sixth),
            row(loan, fifth),      row(salary, fifth), row(planned, fifth),
        };
    }

    // Each row gets the address of the document, through which an edit finds its neighbours. The
    // document must therefore outlive the use of the rows.
    std::shared_ptr<AdvancingProxyDictionary> row(ManagedObject *object, const QDate &date)
    {
        return AdvancingProxyDictionary::proxyDictionaryWithDictionary(
            {{AdvancingProxyDictionary::ObjectKey, objectValue(object)},
             {AdvancingProxyDictionary::DateKey, date},
             {AdvancingProxyDictionary::AmountKey, QVariant::fromValue(Decimal(10))},
             {AdvancingProxyDictionary::AuthorizeKey, true},
             {AdvancingProxyDictionary::DocumentKey, QVariant::fromValue<DocumentServices *>(&document)}});
    }
    QList<QDate> dates() const
    {
        QList<QDate> all;
        for (const auto &row : document.rows)
            all.append(row->date());
        return all;
    }

    const QDate fifth{2026, 3, 5};
    const QDate sixth{2026, 3, 6};
    const QDate seventh{2026, 3, 7};
    // The context has to be declared before the document, which takes its address on construction.
    ObjectContext context{scheduledTestModel()};
    OfferingDocument document{&context};
    TestItem *visa = nullptr;
    TestItem *loan = nullptr;
    TestItem *salary = nullptr;
    ManagedObject *purchases = nullptr;
    ManagedObject *cash = nullptr;
    ManagedObject *planned = nullptr;
};

class KeyWatcher : public Observer
{
public:
    void observeValueForKeyPath(const QString &keyPath, Observable *, const ValueChange &) override
    {
        seen.append(keyPath);
    }
    QStringList seen;
};

TEST_F(AdvancingRowsTest, MovingADebtsPaymentMovesItsInterestRowsOfThatDayOnly)
{
    // Watches a row that is not edited directly, to show that a cascaded change notifies observers
    // like a direct one, and only once.
    KeyWatcher watcher;
    watcher.observeObject(document.rows[0].get(), {AdvancingProxyDictionary::DateKey});
    document.rows[2]->setValue(seventh, AdvancingProxyDictionary::DateKey);
    // Rows 0 and 1 follow the debt to the 7th. Row 3 stays on the 6th although it belongs to the
    // same debt, since only rows of the day being left are moved.
    EXPECT_EQ(dates(), (QList<QDate>{seventh, seventh, seventh, sixth, fifth, fifth, fifth}));
    EXPECT_EQ(watcher.seen, QStringList{"date"});
    // The owner of a line item's row is its debt, which is what ties it to the debt's own row.
    EXPECT_EQ(document.rows[0]->owner(), visa);
}

TEST_F(AdvancingRowsTest, WithholdingOneRowWithholdsTheOccurrence)
{
    // A planned transaction belongs to the item that created it.
    document.rows[6]->setObject(false, AdvancingProxyDictionary::AuthorizeKey);
    QList<bool> authorized;
    for (const auto &row : document.rows)
        authorized.append(row->value(AdvancingProxyDictionary::AuthorizeKey).toBool());
    // Withholding the planned transaction in row 6 also withholds row 5, the salary that created
    // it; the visa and loan rows keep their authorization.
    EXPECT_EQ(authorized, (QList<bool>{true, true, true, true, true, false, false}));

    // Other keys, and edits without cascade, stay on their row.
    document.rows[0]->setValue(QVariant::fromValue(Decimal(3)), AdvancingProxyDictionary::AmountKey);
    // The last argument turns the cascade off, so row 0 leaves its occurrence alone.
    document.rows[0]->setValue(sixth, AdvancingProxyDictionary::DateKey, false);
    EXPECT_EQ(document.rows[1]->value(AdvancingProxyDictionary::AmountKey).value<Decimal>(), Decimal(10));
    EXPECT_EQ(dates(), (QList<QDate>{sixth, fifth, fifth, sixth, fifth, fifth, fifth}));

    // A row no document offers has no others to reach.
    auto alone = AdvancingProxyDictionary::proxyDictionaryWithDictionary(
        {{AdvancingProxyDictionary::ObjectKey, objectValue(visa)},
         {AdvancingProxyDictionary::DateKey, fifth}});
    alone->setValue(seventh, AdvancingProxyDictionary::DateKey);
    EXPECT_EQ(document.rows[2]->date(), fifth);
}

TEST(AccountDates, TheNextAndTheLastMoneyOfAnAccount)
{
    PinnedToday today(QDate(2026, 3, 1));
    ObjectContext context(scheduledTestModel());
    TestItem *checking = insertItem(context, DataModel::Account, "Checking");
    TestItem *savings = insertItem(context, DataModel::Account, "Savings");
    TestItem *empty = insertItem(context, DataModel::Account, "Empty");
    TestItem *monthly = insertItem(context, DataModel::Income, "Salary");
    makeMonthly(*monthly, QDate(2026, 3, 15));
    TestItem *weekly = insertItem(context, DataModel::Income, "Tips");
    weekly->setNextDate(QDate(2026, 3, 20));
    weekly->setRepeatRule(RepeatRule::EveryWeek);
    // Due on 2 March, earlier than the other incomes, but paid into another account. If the
    // account were ignored, the first lookup below would return this date.
    TestItem *elsewhere = insertItem(context, DataModel::Income, "Rent in");
    makeMonthly(*elsewhere, QDate(2026, 3, 2));
    for (TestItem *income : {monthly, weekly})
        income->setValue(objectValue(checking), "account");
    elsewhere->setValue(objectValue(savings), "account");
    TestItem *transfer = insertItem(context, DataModel::Transfer, "Top up");
    makeMonthly(*transfer, QDate(2026, 3, 9));
    // A transfer is tied to the account through a different key, which the lookups have to be told
    // by their last argument.
    transfer->setValue(objectValue(checking), "toAccount");

    EXPECT_EQ(ActionObject::nextDateForAccount(DataModel::Income, checking, &context), QDate(2026, 3, 15));
    EXPECT_EQ(ActionObject::nextDateForAccount(DataModel::Transfer, checking, &context, "toAccount"),
              QDate(2026, 3, 9));
    // An account without income answers with the distant future, so callers can take the earliest
    // of several dates without a special case.
    EXPECT_EQ(ActionObject::nextDateForAccount(DataModel::Income, empty, &context),
              RepeatCalendar::distantFuture());

    // The tips fall on 20 and 27 March and on 3 and 10 April. The limit itself counts, so 10 April
    // is its own answer, while 9 April goes back to the 3rd.
    const QDate april10(2026, 4, 10);
    EXPECT_EQ(ActionObject::lastDateBefore(april10, DataModel::Income, checking, &context), april10); // tips
    EXPECT_EQ(ActionObject::lastDateBefore(QDate(2026, 4, 9), DataModel::Income, checking, &context),
              QDate(2026, 4, 3));
    EXPECT_EQ(ActionObject::lastDateBefore(QDate(2026, 3, 16), DataModel::Income, checking, &context),
              QDate(2026, 3, 15));
    // Nothing received by then, or an open end: the date itself.
    EXPECT_EQ(ActionObject::lastDateBefore(QDate(2026, 3, 10), DataModel::Income, checking, &context),
              QDate(2026, 3, 10));
    EXPECT_EQ(ActionObject::lastDateBefore(april10, DataModel::Income, empty, &context), april10);
    // An open end is returned at once; a repeating income would have no last date to find before
    // it.
    EXPECT_EQ(
        ActionObject::lastDateBefore(RepeatCalendar::distantFuture(), DataModel::Income, checking, &context),
        RepeatCalendar::distantFuture());
    EXPECT_EQ(ActionObject::lastDateBefore(april10, DataModel::Transfer, checking, &context, "toAccount"),
              QDate(2026, 4, 9));
}

} // namespace
