/*
 * Checks the dated periods that give a debt's line item its interest rate and its minimum payment.
 * DebtBook builds the debts, items and periods, and the tests then ask what a period charges,
 * which one is in force on a day, where a new one starts and what happens when the first is
 * archived or removed. Rates and minimums are the same class with different entities, so several
 * rules depend on which of the two a period is. The last test covers validation, where the
 * proposed value is judged against the item's balance.
 */
#include "DebtBook.h"

namespace {

Decimal d(const char *text)
{
    return DebtBook::money(text);
}

struct ChargeCase
{
    const char *what;
    QString entity;
    const char *apr;
    const char *fixed;
    // Chooses how the percentage part and the fixed part combine: 0 adds them, 1 takes the lesser,
    // 2 the greater. With 2 % of 600 = 12 and a fixed 5 that gives 17, 5 and 12. A value outside
    // these, such as 3, charges neither part, and just accrued interest can remain. Under 1 a
    // fixed part of 0 is a real value, so the lesser is 0.
    int composition;
    // Decides where pending interest goes. If false it joins the principal before the percentage
    // is taken: 2 % of 640 is 12.80. If true it is added whole at the end: 12 + 40 = 52. At a zero
    // rate, pending interest that is not accrued therefore charges nothing.
    bool accrued;
    const char *principal;
    const char *pending;
    // Rounded to the cent, with an exact half going to the even cent: 18 % over 12 payments on 1
    // is 0.015 and becomes 0.02, while 30 % gives 0.025 and also becomes 0.02.
    const char *expected;
};

TEST(RatePeriodCharge, CombinesPercentageFixedPartAndPendingInterestToTheCent)
{
    const QString Min = DataModel::MinimumPayment;
    const QString Rate = DataModel::Rate;
    // Hand-checked. A rate's percentage is yearly over the debt's 12 payments; a minimum's is per payment.
    const ChargeCase cases[] = {
        {"greater of 2 % and 5", Min, "2", "5", 2, false, "600", "0", "12.00"},
        {"lesser of 2 % and 5", Min, "2", "5", 1, false, "600", "0", "5.00"},
        {"sum", Min, "2", "5", 0, false, "600", "0", "17.00"},
        {"pending joins principal", Min, "2", "5", 2, false, "600", "40", "12.80"},
        {"accrued interest added after", Min, "2", "5", 2, true, "600", "40", "52.00"},
        {"fee wins, pending changes nothing", Min, "2", "50", 2, false, "600", "40", "50.00"},
        {"lesser with no fixed part", Min, "2", "0", 1, false, "600", "0", "0"},
        {"unknown composition, accrued", Min, "2", "5", 3, true, "600", "40", "40.00"},
        {"unknown composition", Min, "2", "5", 3, false, "600", "40", "0"},
        {"monthly interest", Rate, "12", "0", 0, false, "1000", "0", "10.00"},
        {"interest plus fee", Rate, "12", "5", 0, false, "1000", "0", "15.00"},
        {"zero rate, accrued", Rate, "0", "0", 0, true, "1000", "3.21", "3.21"},
        {"zero rate, not accrued", Rate, "0", "0", 0, false, "1000", "3.21", "0"},
        {"half cent rounds to even (up)", Rate, "18", "0", 0, false, "1", "0", "0.02"},
        {"half cent rounds to even (down)", Rate, "30", "0", 0, false, "1", "0", "0.02"},
        {"half cent of a minimum", Min, "1.5", "0", 0, false, "1", "0", "0.02"},
    };
    for (const ChargeCase &c : cases) {
        // A fresh book per case, so that the item has no other period than the one under test.
        DebtBook book;
        ManagedLineItem *item = book.lineItem(book.debt("Card"), "Purchases");
        ManagedRateObject *period =
            book.period(item, c.entity, DebtBook::NextDue, d(c.apr), d(c.fixed), c.composition, c.accrued);
        EXPECT_EQ(period->interestAndFeeForAmount(d(c.principal), DebtBook::NextDue, d(c.pending)),
                  d(c.expected))
            << c.what;
    }
}

TEST(RatePeriodCharge, APeriodWithoutADebtChargesNothing)
{
    DebtBook book;
    auto *loose = book.home.insert<ManagedRateObject>(DataModel::MinimumPayment);
    loose->setMonthlyFee(d("25"));
    // The fee of 25 is set, yet the charge is 0 because the period belongs to no line item. Below
    // it gets one that has no debt, which must give the same answer without failing.
    EXPECT_EQ(loose->interestAndFeeForAmount(d("100"), DebtBook::NextDue), Decimal());
    ManagedLineItem *orphan = book.home.insert<ManagedLineItem>(DataModel::LineItem, "Orphan");
    orphan->addMinimumFeesObject(loose);
    EXPECT_EQ(loose->interestAndFeeForAmount(d("100"), DebtBook::NextDue), Decimal());
}

TEST(RatePeriodInForce, NewestUnarchivedStartOnOrBeforeTheDayElseTheEarliest)
{
    DebtBook book;
    ManagedLineItem *item = book.lineItem(book.debt("Loan"), "Principal");
    // With no periods at all there is no earliest one to fall back on, so the result is null.
    EXPECT_EQ(item->activeRateOnDate(QDate(2026, 5, 1)), nullptr);

    // June is created before March, so an answer based on the order of creation would fail.
    ManagedRateObject *june = book.rate(item, d("9"), {}, 0, QDate(2026, 6, 1));
    ManagedRateObject *march = book.rate(item, d("5"), {}, 0, QDate(2026, 3, 1));
    ManagedRateObject *july = book.rate(item, d("20"), {}, 0, QDate(2026, 7, 1));
    july->setArchived(true);
    const struct
    {
        // 1 February precedes both live periods and falls back to the earliest, March. 1 June
        // already belongs to June, since the start day counts. On 1 August the July period would
        // be newest, but it is archived, so June stays in force.
        QDate day;
        ManagedRateObject *expected;
    } cases[] = {{QDate(2026, 2, 1), march},
                 {QDate(2026, 3, 1), march},
                 {QDate(2026, 5, 31), march},
                 {QDate(2026, 6, 1), june},
                 {QDate(2026, 8, 1), june}};
    for (const auto &c : cases)
        EXPECT_EQ(item->activeRateOnDate(c.day), c.expected) << c.day.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(item->unarchivedSortedRates(), (QList<ManagedRateObject *>{march, june}));
    EXPECT_EQ(item->sortedRates(), (QList<ManagedRateObject *>{march, june, july}));
}

TEST(RatePeriodLifecycle, NewPeriodsStartOnTheDueDateThenTheDayAfterTheLatest)
{
    DebtBook book;
    ManagedDebtObject *debt = book.debt("Card");
    ManagedLineItem *item = book.lineItem(debt, "Purchases");
    // Gives a bare line item its first rate and its first minimum, both starting on the next due
    // date.
    item->setDefaultOrder();
    ASSERT_EQ(item->rates().size(), 1);
    ASSERT_EQ(item->minimumFees().size(), 1);
    EXPECT_EQ(item->firstRate()->startDate(), DebtBook::NextDue);
    EXPECT_EQ(item->firstMinimumFee()->startDate(), DebtBook::NextDue);

    item->firstMinimumFee()->setStartDate(QDate(2026, 3, 1));
    auto *added = book.home.insert<ManagedRateObject>(DataModel::MinimumPayment);
    // Attached before setDefaultOrder, because the start date is worked out from the item's other
    // minimums: the latest starts on 1 March, so this one starts on 2 March.
    item->addMinimumFeesObject(added);
    added->setDefaultOrder();
    EXPECT_EQ(added->startDate(), QDate(2026, 3, 2));
    EXPECT_EQ(added->name(), "this minimum payment");
    EXPECT_EQ(item->firstRate()->value("name").toString(), "this rate");
}

TEST(RatePeriodLifecycle, TheLastPeriodOfAKindStaysAndArchivingTheFirstKeepsTheDueDateCovered)
{
    DebtBook book;
    ManagedDebtObject *debt = book.debt("Loan");
    ManagedLineItem *item = book.lineItem(debt, "Principal");
    ManagedRateObject *first = book.rate(item, d("5"), {}, 0, QDate(2026, 3, 1));
    QString reason;
    // With a single rate, archiving would leave the item without one, so it is refused and the
    // reason names the kind.
    EXPECT_FALSE(first->canBeArchivedWithReason(&reason));
    EXPECT_EQ(reason, "Cannot archive - line items must have at least one Rate");

    ManagedRateObject *later = book.rate(item, d("9"), {}, 0, QDate(2026, 6, 1));
    EXPECT_TRUE(first->canBeArchivedWithReason(&reason));
    // Without an adjustment the due date could fall before the remaining rate's start on 1 June.
    // Archiving therefore pulls that start to the due date.
    first->setArchived(true);
    EXPECT_EQ(later->startDate(), DebtBook::NextDue);
    EXPECT_EQ(item->activeRateOnDate(DebtBook::NextDue), later);

    // Removing the first period covers the due date the same way.
    ManagedRateObject *minimumFirst = book.minimum(item, d("25"), {}, 0, QDate(2026, 3, 1));
    ManagedRateObject *minimumLater = book.minimum(item, d("40"), {}, 0, QDate(2026, 9, 1));
    item->removeMinimumFeesObject(minimumFirst);
    EXPECT_EQ(minimumLater->startDate(), DebtBook::NextDue);
}

TEST(RatePeriodLifecycle, ComplexPeriods)
{
    DebtBook book;
    ManagedLineItem *item = book.lineItem(book.debt("Loan"), "Principal");
    ManagedRateObject *rate = book.rate(item, d("9"));
    ManagedRateObject *minimum = book.minimum(item, d("25"));
    EXPECT_FALSE(rate->isComplex());
    EXPECT_FALSE(minimum->isComplex());
    EXPECT_FALSE(item->isComplex());
    // A percentage on a minimum is enough to make the period complex, and one complex period makes
    // its item complex. Each cause is taken back before the next is tried, so that the causes are
    // tested singly.
    minimum->setApr(d("2"));
    EXPECT_TRUE(minimum->isComplex());
    EXPECT_TRUE(item->isComplex());
    minimum->setApr(Decimal());
    rate->setMonthlyFee(d("3"));
    EXPECT_TRUE(item->isComplex());
    rate->setMonthlyFee(Decimal());
    rate->setInterestAccrued(true);
    EXPECT_TRUE(rate->isComplex());
    rate->setInterestAccrued(false);
    // Neither rate is complex by itself here; having a second one is what makes the item complex.
    book.rate(item, d("12"), {}, 0, QDate(2026, 9, 1));
    EXPECT_TRUE(item->isComplex());
}

// A never-repeating debt is paid once, so its minimum must ask for the whole balance.
TEST(RatePeriodValidation, NeverRepeatingDebtPassesOnlyWhenTheChargeCoversTheBalance)
{
    DebtBook book;
    ManagedDebtObject *debt = book.debt("Dentist", RepeatRule::Never);
    ManagedLineItem *item = book.lineItem(debt, "Bill", d("500"));
    // Starts with no charge, so the value proposed in a case has to cover the 500 alone. The cases
    // validate without storing, so they do not add up.
    ManagedRateObject *minimum = book.minimum(item, Decimal());
    const struct
    {
        const char *key;
        const char *value;
        bool passes;
    } cases[] = {
        {"monthlyFee", "499.99", false},
        {"monthlyFee", "500", true},
        {"apr", "1", false}, // 1 % of 500 is 5.00, far from clearing the debt
        {"apr", "100", true},
    };
    for (const auto &c : cases) {
        // Not const, because validateValue takes the variant by reference and may rewrite it, as
        // the missing value further down shows.
        QVariant value = QVariant::fromValue(d(c.value));
        Error error;
        EXPECT_EQ(minimum->validateValue(value, QString::fromLatin1(c.key), &error), c.passes)
            << c.key << " " << c.value;
        if (!c.passes) {
            EXPECT_EQ(error.localizedDescription(), ManagedRateObject::NeverRepeatingMessage);
            // The error also carries the object that failed, so a caller can find the period and
            // not just show the message.
            EXPECT_EQ(error.userInfo().value(Error::ValidationObjectKey).value<ManagedObject *>(), minimum);
        }
    }
    QVariant missing;
    Error error;
    // A missing value is first turned into 0 and then judged, and 0 cannot cover 500, so it is
    // refused as well.
    EXPECT_FALSE(minimum->validateValue(missing, "monthlyFee", &error));
    EXPECT_EQ(missing.value<Decimal>(), Decimal()); // handed back as 0

    // Rates, and minimums of repeating debts, are never held to it.
    QVariant small = QVariant::fromValue(d("1"));
    // The item is the one whose minimum was refused above, so it is the kind of period that
    // exempts this value of 1. The next check keeps the kind and the balance of 500 and changes
    // the debt to a repeating one.
    EXPECT_TRUE(book.rate(item, Decimal())->validateValue(small, "monthlyFee", nullptr));
    ManagedLineItem *monthly = book.lineItem(book.debt("Card"), "Purchases", d("500"));
    EXPECT_TRUE(book.minimum(monthly, Decimal())->validateValue(small, "monthlyFee", nullptr));
}

} // namespace
