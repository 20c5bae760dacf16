/*
 * Checks how repeating incomes, expenses and transfers behave in a run and in what the items show
 * about themselves. The first tests concern dates: an occurrence has a due date, and with mapping
 * on its event date moves back to the last income of the paying account. For this an item is
 * initialised with the run's options and then asked through dateAfter for a later occurrence, with
 * the same options again. The remaining tests cover warnings, validation, shares, advance rows and
 * change notices.
 */
#include "RecurringFixture.h"

#include "../foundation/FakeDocumentServices.h"

#include "finance/IncomeDateMapping.h"
#include "foundation/ImageWindow.h"
#include "foundation/repeat/RepeatCalendar.h"

namespace {

// Passed as the options of a run, this turns mapping on even for items whose own flag was never
// set.
const QVariantMap mapping{{IncomeDateMapping::MapEventDateToIncomeOption, true}};

struct Expenses : ::testing::Test
{
    RecurringFixture home;
    ManagedAccountObject *checking = home.account("Checking", 0);
};

// The occurrence after `from` as a run would see it.
QDate eventDateAfter(ManagedExpenseObject *item, const DateInfo &from, const QVariantMap &options = mapping)
{
    // Returns only the event date, so tests that also compare the due date call dateAfter
    // themselves. The result is used at once, which means the item's rule must yield a further
    // occurrence.
    return item->dateAfter(from.date, from.dayIndex, from.repeatTimes, options)->eventDate();
}

} // namespace

// The income of 1 May is the last one before both later Fridays. For 8 May the previous occurrence
// is 1 May itself, so moving back to that day is just allowed. For 15 May the limit is 8 May,
// which the income precedes, so the due date stays.
TEST_F(Expenses, DueDatesMoveBackToTheLastIncomeButNeverBeforeThePreviousOccurrence)
{
    // Fridays 1, 8 and 15 May 2026, paid from an income on the 1st of every month.
    home.income("Salary", checking, "2000",
                RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 5, 1)));
    ManagedExpenseObject *food = home.expense(
        "Food", checking, "100", RecurringFixture::rule(RepeatRule::EveryWeek, QDate(2026, 5, 1)));
    food->initializeForReportWithSortOrder(0, mapping);
    EXPECT_EQ(food->eventDate(), QDate(2026, 5, 1));

    DateInfoPtr eighth = food->dateAfter(QDate(2026, 5, 1), food->dayIndex(), 0, mapping);
    EXPECT_EQ(eighth->date, QDate(2026, 5, 8));
    EXPECT_EQ(eighth->eventDate(), QDate(2026, 5, 1)) << "not before the previous occurrence's own date";
    EXPECT_EQ(eventDateAfter(food, *eighth), QDate(2026, 5, 15)) << "the 1st lies before the 8th";
}

TEST_F(Expenses, TheRunOptionMapsToo_ADebtNeverMaps)
{
    home.income("Salary", checking, "2000",
                RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 5, 1)));
    ManagedExpenseObject *fromAccount = home.expense(
        "Phone", checking, "50", RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 4, 10)));
    fromAccount->initializeForReportWithSortOrder(0, mapping);
    // Stands for the occurrence of 10 April. The next one is due on 10 May and moves back to the
    // income of 1 May, which lies after 10 April and so is within the limit.
    DateInfo april{QDate(2026, 4, 10), fromAccount->dayIndex()};
    EXPECT_EQ(eventDateAfter(fromAccount, april), QDate(2026, 5, 1));
    EXPECT_EQ(eventDateAfter(fromAccount, april), QDate(2026, 5, 1)) << "mapped once, then kept";

    ManagedDebtObject *card = home.debt("Card", true);
    ManagedExpenseObject *charged = home.expense(
        "Stream", card, "10", RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 4, 10)));
    // Both the item's own flag and the run's option ask for mapping here, yet an expense paid from
    // a debt keeps its due date. The mapping result has to stay unset, not merely equal the due
    // date.
    charged->setMapEventDateToIncome(true);
    charged->initializeForReportWithSortOrder(0, mapping);
    DateInfoPtr may = charged->dateAfter(QDate(2026, 4, 10), charged->dayIndex(), 0, mapping);
    EXPECT_EQ(may->eventDate(), QDate(2026, 5, 10));
    EXPECT_FALSE(may->mappedEventDateToIncome.has_value());

    // The day index is borrowed from the other item. It fits the one below too, since both repeat
    // monthly from 10 April.
    DateInfo unmapped{QDate(2026, 4, 10), fromAccount->dayIndex()};
    ManagedExpenseObject *plain = home.expense(
        "Gym", checking, "30", RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 4, 10)));
    // Without the option and without a flag of its own, the item keeps 10 May although the same
    // income exists.
    plain->initializeForReportWithSortOrder(0, {});
    EXPECT_EQ(eventDateAfter(plain, unmapped, {}), QDate(2026, 5, 10));
}

// With no income to find, the function returns the day it was given, so a date mapped through it
// would not move. The same question about checking is asked before and after the transfer is
// added: 12 May then wins over 1 May as the later arrival of money.
TEST_F(Expenses, TheLastIncomeDateCountsTransfersInAsIncome)
{
    ManagedAccountObject *savings = home.account("Savings", 1);
    home.income("Salary", checking, "2000",
                RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 5, 1)));
    EXPECT_EQ(IncomeDateMapping::lastIncomeDateBefore(checking, QDate(2026, 5, 20)), QDate(2026, 5, 1));
    EXPECT_EQ(IncomeDateMapping::lastIncomeDateBefore(savings, QDate(2026, 5, 20)), QDate(2026, 5, 20))
        << "no income: the day itself";
    home.transfer("Sweep", savings, checking, "10", 0,
                  RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 5, 12)));
    EXPECT_EQ(IncomeDateMapping::lastIncomeDateBefore(checking, QDate(2026, 5, 20)), QDate(2026, 5, 12));
}

// Rent is due on 20 March, before the next salary on 1 April, so it warns. Moving the salary to 18
// March puts money in first and ends the warning. Tooltip and row colour have to agree each time.
TEST_F(Expenses, AnExpenseDueBeforeTheNextIncomeWarns)
{
    ManagedExpenseObject *rent = home.expense(
        "Rent", checking, "900", RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 3, 20)));
    EXPECT_EQ(rent->tooltip(), ManagedExpenseObject::EarlyDueTooltip) << "no income at all";
    EXPECT_TRUE(rent->rowColorAtIndex(0, false).has_value());

    ManagedIncomeObject *salary = home.income(
        "Salary", checking, "2000", RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 4, 1)));
    EXPECT_EQ(rent->tooltip(), ManagedExpenseObject::EarlyDueTooltip);
    salary->setNextDate(QDate(2026, 3, 18));
    EXPECT_NE(rent->tooltip(), ManagedExpenseObject::EarlyDueTooltip);
    EXPECT_FALSE(rent->rowColorAtIndex(0, false).has_value());
}

TEST_F(Expenses, APaymentSourceIsRequiredInADocument)
{
    ScopedRegistry registry;
    FakeDocumentServices document(home.context.get());
    registry.registry.registerDocument(*home.context, &document);
    ManagedExpenseObject *rent = home.expense(
        "Rent", checking, "900", RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 3, 20)));
    // A null object pointer wrapped with its type, so the validator receives an empty reference
    // and not an invalid variant.
    QVariant none = QVariant::fromValue<ManagedObject *>(nullptr);
    Error error;
    EXPECT_FALSE(rent->validateValue(none, QStringLiteral("paymentSource"), &error));
    EXPECT_EQ(error.localizedDescription(), QStringLiteral("No payment source specified"));
    EXPECT_EQ(rent->value(QStringLiteral("account")).value<ManagedObject *>(), checking);
    EXPECT_EQ(rent->accountName(), QStringLiteral("Checking"));
    // Removes the document from the registry while it still exists; as a local declared after the
    // registry, it is destroyed first.
    registry.registry.unregisterDocument(*home.context);
    Error scratch;
    EXPECT_TRUE(rent->validateValue(none, QStringLiteral("paymentSource"), &scratch))
        << "no document, no check";
}

TEST_F(Expenses, OnlyTheExactSecretNameOpensThePictureWindow)
{
    struct Window : ImageWindow
    {
        void setImageData(const QByteArray &) override {}
        void showWindow() override { ++*shown; }
        // Points at a counter outside the window, so the count can be read even if the window
        // itself is already gone.
        int *shown = nullptr;
    };
    int shown = 0;
    ImageWindow::setFactory([&shown] {
        auto window = std::make_unique<Window>();
        window->shown = &shown;
        return window;
    });
    ManagedExpenseObject *item = home.expense(
        "Rent", checking, "900", RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 3, 20)));
    // A name other than the hidden one must not open the window. The hidden name does open it, and
    // is still stored like any other name.
    item->setValue(QStringLiteral("Ipzffaab znkqil"), QStringLiteral("name"));
    EXPECT_EQ(shown, 0);
    item->setValue(ImageWindow::HiddenName, QStringLiteral("name"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(item->name(), ImageWindow::HiddenName);
    // The factory is shared by the whole program and captures the local counter by reference, so
    // it has to be cleared before the test returns.
    ImageWindow::setFactory({});
}

// Both items repeat monthly, so their amounts compare directly: 250 of 1000 is 25%. As the only
// expense, rent also makes up the whole cash output and the whole of expenses.
TEST_F(Expenses, SharesOfIncomeAndOfCashOutflow)
{
    home.income("Salary", checking, "1000",
                RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 4, 1)));
    ManagedExpenseObject *rent = home.expense(
        "Rent", checking, "250", RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 4, 2)));
    EXPECT_EQ(rent->percentageOfTotalIncomeToolTip(), QStringLiteral("25.00% of income"));
    EXPECT_EQ(rent->percentageOfTotalCashOutputToolTip(), QStringLiteral("100% of cash output"));
    EXPECT_FALSE(rent->percentageOfTotalCashOutputAsImageData().isEmpty());
    EXPECT_EQ(rent->percentageOfTotalToolTip(), QStringLiteral("100% of expenses"));
}

// The income that counts is the one of the account the money leaves. The first occurrence, due 20
// May, moves back to 1 May on initialising, and the next, due 20 June, moves to 1 June, which is
// later than the previous due date.
TEST_F(Expenses, TransfersMapToTheSourcesIncomeToo)
{
    ManagedAccountObject *savings = home.account("Savings", 1);
    home.income("Salary", checking, "2000",
                RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 5, 1)));
    ManagedTransferObject *sweep =
        home.transfer("Sweep", checking, savings, "100", 0,
                      RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 5, 20)));
    sweep->initializeForReportWithSortOrder(0, mapping);
    EXPECT_EQ(sweep->eventDate(), QDate(2026, 5, 1));
    DateInfoPtr june = sweep->dateAfter(QDate(2026, 5, 20), sweep->dayIndex(), 0, mapping);
    EXPECT_EQ(june->eventDate(), QDate(2026, 6, 1));

    // Outside a run the stored dates stay as they are, whatever the item's own flag says.
    ManagedTransferObject *plain =
        home.transfer("Plain", checking, savings, "100", 0,
                      RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 5, 20)));
    plain->setMapEventDateToIncome(true);
    plain->initializeForReportWithSortOrder(-1);
    EXPECT_EQ(plain->eventDate(), QDate(2026, 5, 20));
}

TEST_F(Expenses, AdvanceRowsOfIncomesAndExpensesDifferInColourAndDirection)
{
    ManagedIncomeObject *salary = home.income(
        "Salary", checking, "2000", RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 3, 1)));
    ManagedExpenseObject *rent = home.expense(
        "Rent", checking, "900", RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 3, 2)));
    struct Case
    {
        MonthlyObject *item;
        QColor color;
        bool credit;
    };
    for (const Case &c : {Case{salary, QColor(Qt::green), true}, Case{rent, QColor(Qt::red), false}}) {
        const AdvancingRows rows = c.item->advancingCallbackWithDateInfo(DateInfo{c.item->nextDate()});
        // An assertion that ends the test, because the first row is read right after it.
        ASSERT_EQ(rows.size(), 1);
        const QVariantMap &row = rows[0]->dictionary();
        EXPECT_EQ(row.value(AdvancingProxyDictionary::ColorKey).value<QColor>(), c.color);
        EXPECT_EQ(row.value(AdvancingProxyDictionary::CreditKey).toBool(), c.credit);
        EXPECT_EQ(row.value(AdvancingProxyDictionary::AmountKey).value<Decimal>(), c.item->amount());
        EXPECT_EQ(row.value(AdvancingProxyDictionary::AccountKey).toString(), "Checking");
        EXPECT_EQ(row.value(AdvancingProxyDictionary::EventKey).toString(), c.item->name());
    }
    // Without a payment source the key is missing altogether instead of holding an empty value, so
    // a reader has to allow for its absence.
    rent->setPaymentSource(nullptr);
    EXPECT_FALSE(rent->advancingCallbackWithDateInfo(DateInfo{rent->nextDate()})[0]->dictionary().contains(
        AdvancingProxyDictionary::AccountKey))
        << "a missing value leaves its key out";
}

// The pie images are derived values, and whoever shows them redraws only when their keys are
// announced. A change of colour therefore has to announce all three; further notices would not
// fail the test.
TEST_F(Expenses, ANewColourRedrawsThePies)
{
    struct Watcher : Observer
    {
        void observeValueForKeyPath(const QString &keyPath, Observable *, const ValueChange &) override
        {
            seen.append(keyPath);
        }
        QStringList seen;
    } watcher;
    ManagedExpenseObject *rent = home.expense(
        "Rent", checking, "900", RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 3, 2)));
    const QStringList pies{"percentageOfTotalAsImageData", "percentageOfTotalIncomeAsImageData",
                           "percentageOfTotalCashOutputAsImageData"};
    watcher.observeObject(rent, pies);
    rent->setColor(Qt::blue);
    for (const QString &pie : pies)
        EXPECT_TRUE(watcher.seen.contains(pie)) << pie.toStdString();
    // The watcher is a local while the expense lives on in the fixture, so it stops observing
    // before it is destroyed.
    watcher.stopObservingObject(rent);
}

// The income is inserted by hand instead of through home.income and is never initialised for a
// run, so the search has to work from its repeat rule and next date.
TEST_F(Expenses, AnIncomesOwnNextDateCountsBeforeItsChainIsBuilt)
{
    auto *salary = home.insert<ManagedIncomeObject>(DataModel::Income, "Salary");
    salary->setRepeatRuleFields(RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 5, 1)));
    salary->setAccount(checking);
    EXPECT_EQ(IncomeDateMapping::lastIncomeDateBefore(checking, QDate(2026, 5, 20)), QDate(2026, 5, 1));
    // One memo serves three searches, asked out of order on purpose: May, July, then June. What it
    // remembers from July must not answer for 20 June, whose last income is 1 June and not 1 July.
    IncomeDateMapping::Memo memo;
    EXPECT_EQ(IncomeDateMapping::lastIncomeDateBefore(checking, QDate(2026, 5, 20), &memo),
              QDate(2026, 5, 1));
    EXPECT_EQ(IncomeDateMapping::lastIncomeDateBefore(checking, QDate(2026, 7, 20), &memo),
              QDate(2026, 7, 1));
    EXPECT_EQ(IncomeDateMapping::lastIncomeDateBefore(checking, QDate(2026, 6, 20), &memo), QDate(2026, 6, 1))
        << "an earlier day still finds its own income";
}
