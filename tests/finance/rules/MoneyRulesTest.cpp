/*
 * Feeds literal amounts through the money rules and compares the results with hand-computed ones,
 * without a document or stored objects. The rate period, minimum composition and payment limit
 * tests depend on the values given to them and on nothing recorded earlier. The line item tests
 * carry state from call to call: a history is reset first, then takes balances and charges by day,
 * and a rollback changes what the later calls return. A line item state keeps such a history
 * beside its balance, so its test looks at both.
 */
#include "finance/rules/LineItemHistory.h"
#include "finance/rules/LineItemState.h"
#include "finance/rules/MinimumComposition.h"
#include "finance/rules/PaymentPastZero.h"
#include "finance/rules/RatePeriod.h"
#include "platform/OverpaymentException.h"

#include <gtest/gtest.h>

// The money rules as plain values: what the stored periods and debts compute through.
namespace {

// Amounts are written as text because a double cannot hold a value such as 250.01 exactly, while
// the comparisons in these tests are exact.
Decimal d(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// For a minimum payment, apr is a percentage of the balance and is not spread over the year: 2 on
// a balance of 600 gives 12, although the charge is asked for with 12 payments.
RatePeriod minimum(const char *percent, const char *fixed, Composition composition, bool accrued = false)
{
    RatePeriod period;
    period.kind = RatePeriod::Kind::MinimumPayment;
    period.apr = d(percent);
    period.fixed = d(fixed);
    period.composition = composition;
    period.interestAccrued = accrued;
    return period;
}

} // namespace

// The percentage part is 2 % of 600 = 12 and the fixed part is 5, which gives 12, 5 and 17 for the
// three ways to combine them. Pending interest of 40 that has not accrued raises the principal
// first, 640 at 2 % = 12.8; accrued interest is added afterwards, 12 + 40 = 52. A composition the
// charge cannot combine yields 0, so at most the accrued interest remains.
TEST(RatePeriodCharge, MinimumsCombineTheirPartsAndPendingInterest)
{
    const Decimal monthly(12);
    struct Case
    {
        RatePeriod period;
        const char *pending;
        const char *expected;
    } cases[] = {
        {minimum("2", "5", Composition::Greater), "0", "12"},
        {minimum("2", "5", Composition::Lesser), "0", "5"},
        {minimum("2", "5", Composition::Sum), "0", "17"},
        {minimum("2", "5", Composition::Greater), "40", "12.8"},     // joins the principal
        {minimum("2", "5", Composition::Greater, true), "40", "52"}, // added to the result
        {minimum("2", "5", Composition::SumAlso), "0", "0"},         // a debt's code only
        {minimum("2", "5", Composition::SumAlso, true), "40", "40"},
        {minimum("2", "5", static_cast<Composition>(7)), "0", "0"}, // no such composition
        {minimum("1", "0", Composition::Lesser), "0", "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.period.charge(d("600"), d(c.pending), monthly), d(c.expected))
            << int(c.period.composition) << " " << c.pending;
}

TEST(RatePeriodCharge, RatesSpreadTheYearOverThePaymentsAndRoundHalfToEven)
{
    RatePeriod rate;
    rate.apr = d("6");
    // 1,000 at 6 % over 12 payments: exactly 5.
    EXPECT_EQ(rate.charge(d("1000"), Decimal(), Decimal(12)), d("5"));
    // 10.50 at 1 % over 1 payment is 0.105: an exact half cent goes to the even cent.
    rate.apr = d("1");
    EXPECT_EQ(rate.charge(d("10.50"), Decimal(), Decimal(1)), d("0.10"));
    // 11.50 at 1 % is 0.115, again an exact half, and here the even cent lies above. Rounding
    // halves up would pass this line but fail the one before it, and rounding them down would do
    // the reverse, so the pair is needed.
    EXPECT_EQ(rate.charge(d("11.50"), Decimal(), Decimal(1)), d("0.12"));
    // For a rate the fixed part is added to the percentage part: 1,000 at 1 % is 10, plus 2.5.
    rate.fixed = d("2.5");
    EXPECT_EQ(rate.charge(d("1000"), Decimal(), Decimal(1)), d("12.5"));
    rate.apr = Decimal();
    rate.fixed = Decimal();
    // With neither a percentage nor a fixed part, accrued interest passes through whole; it is not
    // divided by the 12 payments.
    rate.interestAccrued = true;
    EXPECT_EQ(rate.charge(d("1000"), d("3.25"), Decimal(12)), d("3.25"));
}

// The lookup returns a pointer into the vector it was given, which is why addresses are compared.
// The result is valid only as long as that vector is alive and unchanged.
TEST(RatePeriodLookup, TheNewestStartedPeriodElseTheEarliest)
{
    std::vector<RatePeriod> periods(3);
    periods[0].startDate = QDate(2026, 3, 1);
    periods[1].startDate = QDate(2026, 6, 1);
    periods[2].startDate = QDate(2026, 9, 1);
    // A day before the first start falls back to the earliest period, so null comes back only for
    // an empty list.
    EXPECT_EQ(RatePeriod::active(periods, QDate(2026, 1, 1)), &periods[0]);
    // A period is in force from its start day itself, and stays so through the day before the next
    // start.
    EXPECT_EQ(RatePeriod::active(periods, QDate(2026, 6, 1)), &periods[1]);
    EXPECT_EQ(RatePeriod::active(periods, QDate(2026, 8, 31)), &periods[1]);
    EXPECT_EQ(RatePeriod::active(periods, QDate(2030, 1, 1)), &periods[2]);
    EXPECT_EQ(RatePeriod::active({}, QDate(2030, 1, 1)), nullptr);
}

// The minimums 25 and 40 are composed over line items: 65 as a sum, 25 as the lesser, 40 as the
// greater. Unlike in a rate period's charge, SumAlso adds up here just as Sum does.
TEST(MinimumCompositionRule, ComposesFloorsAddsFeesAndCaps)
{
    struct Case
    {
        Composition composition;
        const char *expected;
    } cases[] = {{Composition::Sum, "65"},
                 {Composition::Lesser, "25"},
                 {Composition::Greater, "40"},
                 {Composition::SumAlso, "65"},
                 {static_cast<Composition>(7), "0"}};
    for (const Case &c : cases) {
        MinimumComposition minimums(c.composition);
        minimums.add(d("25"));
        minimums.add(d("40"));
        EXPECT_EQ(minimums.composed(), d(c.expected)) << int(c.composition);
    }
    // With nothing added, the lesser must come out as zero and not as some leftover starting
    // value.
    MinimumComposition none(Composition::Lesser);
    EXPECT_EQ(none.composed(), Decimal()) << "no line item: nothing is the least";

    MinimumComposition one(Composition::Sum);
    one.add(d("30"));
    // The floor is applied before the fees: 30 is raised to 50, then 110 is added. The other order
    // would give 140, since 30 + 110 already exceeds the floor.
    EXPECT_EQ(one.withFloorAndFees(d("50"), d("110")), d("160"));
    EXPECT_EQ(one.withFloorAndFees(std::nullopt, d("110")), d("140"));
    EXPECT_EQ(MinimumComposition::capped(d("75"), d("41.50")), d("41.50"));
    // A negative limit caps the minimum at zero, so the result never turns into a credit.
    EXPECT_EQ(MinimumComposition::capped(d("75"), d("-3")), Decimal());
}

TEST(LineItemHistoryRule, ARollbackKeepsTheStaleDaysUntilTheNextRecordDropsThem)
{
    const QDate march(2026, 3, 1), april(2026, 4, 1), may(2026, 5, 1);
    LineItemHistory history;
    // The reset stores the opening balance under the day 1 January of year 1, which sorts before
    // the recorded days and serves as the balance before the first of them.
    history.reset(d("1000"));
    history.record(d("900"), march);
    history.record(d("800"), april);
    history.addCharge({d("50"), april, 2});
    history.record(d("700"), may);

    // The day asked about is itself excluded: before April means the 900 recorded in March, not
    // April's 800.
    EXPECT_EQ(history.balanceBefore(april), d("900"));
    EXPECT_EQ(history.balanceBefore(march), d("1000"));
    EXPECT_EQ(history.balanceBefore(QDate(1, 1, 1)), std::nullopt);

    // Marking stale removes nothing yet. The opening entry and three records make four, and they
    // remain readable.
    history.markStale();
    EXPECT_EQ(history.balances().size(), 4) << "stale entries stay until the next record";
    // The first record after the mark drops the entries from its day onward, so May goes and April
    // is replaced; March lies before it and stays.
    history.record(d("850"), april);
    EXPECT_EQ(history.balances().keys(), (QList<QDate>{QDate(1, 1, 1), march, april}));
    EXPECT_EQ(history.balances().value(april), d("850"));
    EXPECT_TRUE(history.charges().isEmpty()) << "the charge of the rewritten day went with it";

    history.discardFrom(QDate(1, 1, 1));
    EXPECT_EQ(history.balances().size(), 1) << "the start of every run stays";
}

// A charge is held out while the billing period is below its own period plus the grace periods.
// Made in period 5 with one period of grace, it is held out in 5 and bears interest from 6.
TEST(LineItemHistoryRule, ChargesStayOutOfTheInterestForTheirGracePeriods)
{
    LineItemHistory history;
    history.reset(Decimal());
    history.addCharge({d("300"), QDate(2026, 4, 1), 5});
    EXPECT_EQ(history.principalOutsideGrace(d("1000"), 5, 1), d("700"));
    EXPECT_EQ(history.principalOutsideGrace(d("200"), 5, 1), Decimal()) << "never below zero";
    EXPECT_EQ(history.charges().size(), 1);
    EXPECT_EQ(history.principalOutsideGrace(d("1000"), 6, 1), d("1000"));
    EXPECT_TRUE(history.charges().isEmpty()) << "past its grace a charge is forgotten";
}

// The payment is the lesser of what is asked and what is owed, but at least zero: 80 against -20
// pays 0 and counts as reduced, while 0 against 0 is not a reduction.
TEST(PaymentPastZeroRule, APaymentIsCutToWhatIsOwedAndNeverBelowNothing)
{
    struct Case
    {
        const char *requested;
        const char *owed;
        const char *paid;
        bool reduced;
    } cases[] = {
        {"100", "250", "100", false}, {"250", "250", "250", false}, {"250.01", "250", "250", true},
        {"80", "-20", "0", true},     {"0", "0", "0", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.requested);
        const PaymentPastZero limited = PaymentPastZero::limited(d(c.requested), d(c.owed));
        EXPECT_EQ(limited.amount, d(c.paid));
        EXPECT_EQ(limited.reduced, c.reduced);
    }
}

TEST(LineItemStateRule, PaymentsStopAtZeroAndSunsetsMoveOnlyWhatIsOwedOnceDue)
{
    const QDate day(2026, 6, 1);
    LineItemState card;
    card.start(d("300"));
    EXPECT_THROW(card.pay(d("300.01"), day), OverpaymentException);
    EXPECT_EQ(card.balance, d("300")) << "a refused payment changes nothing";
    card.pay(d("300"), day);
    EXPECT_EQ(card.balance, Decimal());

    struct Case
    {
        const char *balance;
        QDate on;
        const char *moved; // into the destination, which held 100
    } cases[] = {
        {"450", day, "450"},
        {"450", day.addDays(-1), "0"},
        {"-25", day, "0"},
        {"0", day, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.balance);
        LineItemState promotion;
        promotion.start(d(c.balance));
        LineItemState destination;
        destination.start(d("100"));
        // A move needs a positive balance and a day that has reached the sunset day. The last
        // argument is the day the move is recorded under, here 14 days before.
        const bool moved = promotion.sunsetInto(destination, c.on, day, day.addDays(-14));
        EXPECT_EQ(moved, d(c.moved).isPositive());
        EXPECT_EQ(destination.balance, d("100") + d(c.moved));
        EXPECT_EQ(promotion.balance, moved ? Decimal() : d(c.balance));
        // Recorded under the event that led to the move, destination and source alike.
        if (moved) {
            // The lookup leaves out the day itself, so finding 550 here shows that the move was
            // recorded on an earlier day.
            EXPECT_EQ(destination.history.balanceBefore(day), d("550"));
            EXPECT_EQ(promotion.history.balanceBefore(day), Decimal());
        }
    }
}

TEST(LineItemHistoryRule, ARollbackToInsideAChargesGracePeriodKeepsItOutOfTheInterestAgain)
{
    // One period of grace; charges of 300, 200 and 100 made in billing periods 5, 6 and 7. By
    // period 8 every one bears interest and has left the list; a rollback takes the billing
    // period back to where it stood on its day.
    const QDate april(2026, 4, 1), may(2026, 5, 1), june(2026, 6, 1);
    struct Case
    {
        const char *what;
        QDate rollback;
        int billingPeriod;
        const char *principal;
        qsizetype inGrace;
    };
    const Case cases[] = {
        {"before every charge", QDate(2026, 3, 15), 4, "1000", 0},
        {"inside the first charge's grace", QDate(2026, 4, 15), 5, "700", 1},
        {"to the day of the second charge, which goes", may, 5, "700", 1},
        {"inside the second charge's grace", QDate(2026, 5, 15), 6, "800", 1},
        {"inside the third charge's grace", QDate(2026, 6, 2), 7, "900", 1},
        {"after every grace ended", QDate(2026, 7, 2), 8, "1000", 0},
    };
    for (const Case &c : cases) {
        LineItemHistory history;
        history.reset(d("1000"));
        history.addCharge({d("300"), april, 5});
        history.addCharge({d("200"), may, 6});
        history.addCharge({d("100"), june, 7});
        // This call has an effect besides its result: it takes the charges past their grace off
        // the list, which is the state each rollback starts from.
        ASSERT_EQ(history.principalOutsideGrace(d("1000"), 8, 1), d("1000"));
        ASSERT_TRUE(history.charges().isEmpty());

        // Discarding drops charges made on or after the given day for good and makes the older
        // ones candidates again. Rolled back to 15 May in period 6, the charge of 300 is past its
        // grace and the 200 is not, so the principal is 800.
        history.discardFrom(c.rollback);
        EXPECT_EQ(history.principalOutsideGrace(d("1000"), c.billingPeriod, 1), d(c.principal)) << c.what;
        EXPECT_EQ(history.charges().size(), c.inGrace) << c.what;
        // Going on from there, each charge still leaves once its grace is over.
        EXPECT_EQ(history.principalOutsideGrace(d("1000"), 8, 1), d("1000")) << c.what;
        EXPECT_TRUE(history.charges().isEmpty()) << c.what;
    }
}

TEST(LineItemHistoryRule, RewritingAStaleDayBringsBackTheOlderChargesAndDropsThatDaysOnes)
{
    const QDate april(2026, 4, 1), may(2026, 5, 1);
    LineItemHistory history;
    history.reset(d("1000"));
    history.addCharge({d("300"), april, 5});
    history.addCharge({d("200"), may, 6});
    ASSERT_EQ(history.principalOutsideGrace(d("1000"), 9, 2), d("1000"));
    history.markStale();
    // Recording on a stale day discards like a rollback to that day: April's charge returns to the
    // list, while May's, made on the rewritten day, is gone.
    history.record(d("900"), may);
    EXPECT_EQ(history.charges(), (QList<LineItemHistory::Charge>{{d("300"), april, 5}}));
    // With two periods of grace the charge of period 5 is held out through period 6, leaving 1,000
    // - 300 = 700.
    EXPECT_EQ(history.principalOutsideGrace(d("1000"), 6, 2), d("700"));
}
