/*
 * Checks the simulated course of a debt's line items: interest and minimum payments by date, the
 * recorded balances that allow a rollback, the guard against overpaying, and the sunset that moves
 * a balance to another line item. Most tests start from Card, whose balance of 1000 is set
 * directly instead of coming from transactions. The rollback tests first initialize a line item
 * for a report and then record balances by day, since restoring looks for an entry before the
 * given day. The last test shows that setting a balance is refused outside a simulation.
 */
#include "DebtBook.h"

#include "platform/CorvalenException.h"
#include "platform/OverpaymentException.h"

namespace {

Decimal d(const char *text)
{
    return DebtBook::money(text);
}

const QDate March{2026, 3, 1};
const QDate April{2026, 4, 1};
const QDate May{2026, 5, 1};
const QDate June{2026, 6, 1};

struct Card
{
    Card()
    {
        debt = book.debt("Card");
        purchases = book.lineItem(debt, "Purchases", d("1000"));
        book.rate(purchases, d("12")); // 1 % a month
        book.minimum(purchases, d("25"));
    }
    DebtBook book;
    ManagedDebtObject *debt;
    ManagedLineItem *purchases;
};

TEST(LineItemInterest, ChargesInsideTheirGracePeriodBearNoInterestUntilItEnds)
{
    Card card;
    // The grace period is counted in billing periods, so the test moves the debt's period number
    // along with the dates.
    card.debt->setBillingPeriod(5);
    card.debt->setGracePeriods(1);
    card.purchases->addCharge({d("300"), April, 5});
    // The charge belongs to the current period and is left out: 1 % of 1000 - 300 = 7.00.
    EXPECT_EQ(card.purchases->interestOnDate(April), d("7.00"));
    EXPECT_EQ(card.purchases->myCharges().size(), 1);

    // One period later the single grace period has run out, so the full 1000 bears interest.
    card.debt->setBillingPeriod(6);
    EXPECT_EQ(card.purchases->interestOnDate(May), d("10.00"));
    // Computing interest also forgets the charges whose grace has ended, so interestOnDate() is
    // not a pure query.
    EXPECT_TRUE(card.purchases->myCharges().isEmpty());

    // With no grace a charge is forgotten at the first computation.
    card.debt->setGracePeriods(0);
    card.purchases->addCharge({d("300"), May, 6});
    EXPECT_EQ(card.purchases->interestOnDate(May), d("10.00"));
    EXPECT_TRUE(card.purchases->myCharges().isEmpty());
}

TEST(LineItemInterest, EachDayTakesTheRateInForce)
{
    Card card;
    // The new rate joins the first one and does not replace it; the start date decides which
    // applies.
    card.book.rate(card.purchases, d("24"), {}, 0, June);         // 2 % a month from June on
    // A day before any start still takes the first rate instead of going without interest.
    EXPECT_EQ(card.purchases->interestOnDate(March), d("10.00")); // before the first start
    EXPECT_EQ(card.purchases->interestOnDate(May), d("10.00"));
    EXPECT_EQ(card.purchases->interestOnDate(June), d("20.00"));
}

TEST(LineItemInterest, NeverBelowZeroAndNothingWithoutABalanceOrARate)
{
    Card card;
    card.debt->setGracePeriods(2);
    card.debt->setBillingPeriod(1);
    // The charge in grace exceeds the balance: 1000 - 1500 would be negative, and the interest is
    // held at 0.
    card.purchases->addCharge({d("1500"), April, 1});
    EXPECT_EQ(card.purchases->interestOnDate(April), Decimal());

    for (const char *balance : {"-50", "0"}) {
        card.purchases->setBalance(d(balance));
        // Even with 1000 passed as the second argument, a credit or zero balance bears no
        // interest.
        EXPECT_EQ(card.purchases->interestOnDate(April, d("1000")), Decimal()) << balance;
    }
    // The balance is 0 after the loop. The return value is the interest really applied, so it is 0
    // and not the 4.00 asked for.
    EXPECT_EQ(card.purchases->applyInterest(d("4.00"), April), Decimal());
    EXPECT_EQ(card.purchases->balance(), Decimal());
    EXPECT_EQ(card.purchases->myCharges().size(), 1); // a line item that owes nothing leaves them alone

    // Owes 100 but has neither rate nor minimum; both computations have to give 0 instead of
    // failing.
    ManagedLineItem *bare = card.book.lineItem(card.debt, "Bare", d("100"));
    EXPECT_EQ(bare->interestOnDate(April), Decimal());
    EXPECT_EQ(bare->minimumFeeOnDate(April), Decimal());
}

TEST(LineItemInterest, MinimumTakesTheInterestOfTheSameDayAsPendingInterest)
{
    Card card;
    ManagedRateObject *minimum = card.purchases->firstMinimumFee();
    // Switches the minimum from a flat 25 to a percentage alone.
    minimum->setMonthlyFee(Decimal());
    minimum->setApr(d("2"));
    // 2 % of (1000 + 10.00 interest).
    EXPECT_EQ(card.purchases->minimumFeeOnDate(April), d("20.20"));
    // Now the percentage is taken of the balance alone and the interest is added in full: 20.00 +
    // 10.00 = 30.00.
    minimum->setInterestAccrued(true);
    EXPECT_EQ(card.purchases->minimumFeeOnDate(April), d("30.00"));
    EXPECT_EQ(card.purchases->minimumFeeOnDate(April, Decimal(), d("10")), Decimal());
    EXPECT_EQ(card.purchases->minimumFee(), d("30.00"));
}

TEST(LineItemHistory, RollbackRestoresTheBalanceBeforeADayAndTheNextRecordCutsTheFuture)
{
    Card card;
    ManagedLineItem *item = card.purchases;
    item->initializeForReportWithSortOrder(0, {}); // from the ledger, which holds nothing here
    EXPECT_EQ(item->balance(), Decimal());
    // This single entry is dated in year 1, as the keys below show, so later days have something
    // before them to restore.
    EXPECT_EQ(item->balanceOnDate().size(), 1);
    item->setBalance(d("1000"));

    EXPECT_EQ(item->applyInterest(d("10.00"), April), d("10.00"));
    item->chargeAmount(d("200"), May);
    item->addCharge({d("200"), May, 2});
    item->makePayment(d("110"), June);
    // 1000 + 10 interest + 200 charge - 110 payment = 1100.
    EXPECT_EQ(item->balance(), d("1100"));

    // Restores the last entry strictly before May, which is April's 1010.00; the entries of May
    // and June are passed over.
    item->restoreAmountFromBeforeDate(May);
    EXPECT_EQ(item->balance(), d("1010.00"));
    // Marks the entries after the restored point as out of date without removing them: year 1,
    // April, May and June are still there.
    item->setFutureImperfect(true);
    EXPECT_EQ(item->balanceOnDate().size(), 4); // stale entries stay until the next record

    // Recording a day cuts the stale future: the old entries of May and June go, May is written
    // anew and the flag is cleared.
    item->saveAmount(d("1010.00"), May);
    EXPECT_FALSE(item->futureImperfect());
    EXPECT_EQ(item->balanceOnDate().keys(), (QList<QDate>{QDate(1, 1, 1), April, May}));
    // The charge added for May belonged to the future that was rolled back, so it must not earn
    // grace again.
    EXPECT_TRUE(item->myCharges().isEmpty());

    item->restoreAmountFromBeforeDate(QDate(1, 1, 1)); // nothing earlier: unchanged
    EXPECT_EQ(item->balance(), d("1010.00"));
}

TEST(LineItemHistory, PayingMoreThanTheBalanceRaises)
{
    Card card;
    try {
        card.purchases->makePayment(d("1000.01"), April);
        // Reached when nothing was thrown; FAIL() then also returns from the test.
        FAIL() << "overpaid";
    } catch (const OverpaymentException &e) {
        EXPECT_EQ(e.name(), "OverpaymentException");
        EXPECT_TRUE(e.reason().startsWith("Cannot overpay a debt past "));
    }
    // The exception must leave the balance untouched, so a caller can catch it and go on.
    EXPECT_EQ(card.purchases->balance(), d("1000"));
}

TEST(LineItemSunset, MovesTheBalanceFromItsDateOnAndRollsBack)
{
    Card card;
    ManagedLineItem *promo = card.book.lineItem(card.debt, "Promo", d("400"));
    promo->setSunsetDestination(card.purchases);
    // Choosing a destination fills in today as the date, so a line item that sunsets is not left
    // without one.
    EXPECT_EQ(promo->sunsetDate(), Household::Today);
    promo->setSunsetDate(May);
    for (ManagedLineItem *item : {promo, card.purchases}) {
        item->initializeForReportWithSortOrder(-1, {}); // keeps the balances set above
        // Gives both line items an entry before the sunset, which is what the rollback to before
        // May finds.
        item->saveAmount(item->balance(), March);
    }

    // April is before the sunset date, so nothing moves yet.
    promo->sunsetOnDate(April);
    EXPECT_EQ(promo->balance(), d("400"));
    promo->sunsetOnDate(May);
    EXPECT_EQ(promo->balance(), Decimal());
    EXPECT_EQ(card.purchases->balance(), d("1400"));

    // The sunset of May is itself recorded and lies before June, so this rollback keeps it.
    for (ManagedLineItem *item : {promo, card.purchases})
        item->restoreAmountFromBeforeDate(June);
    EXPECT_EQ(promo->balance(), Decimal());
    EXPECT_EQ(card.purchases->balance(), d("1400"));
    // Going back before May reaches the March entries. Both line items have to be rolled back
    // together, or the 400 would be counted twice.
    for (ManagedLineItem *item : {promo, card.purchases})
        item->restoreAmountFromBeforeDate(May);
    EXPECT_EQ(promo->balance(), d("400"));
    EXPECT_EQ(card.purchases->balance(), d("1000"));

    promo->setBalance(d("-5"));
    promo->sunsetOnDate(June);
    EXPECT_EQ(promo->balance(), d("-5")); // a credit stays where it is
    // Without a destination the date has no meaning and is cleared with it.
    promo->setSunsetDestination(nullptr);
    EXPECT_FALSE(promo->sunsetDate().isValid());
}

TEST(LineItemSunset, DestinationsNeverCloseACycleAndDatesNeedADestination)
{
    Card card;
    ManagedLineItem *a = card.purchases;
    ManagedLineItem *b = card.book.lineItem(card.debt, "B");
    ManagedLineItem *c = card.book.lineItem(card.debt, "C");
    // Builds the chain b to c to a. The checks must follow it through c to see that b ends in a.
    b->setSunsetDestination(c);
    c->setSunsetDestination(a);
    EXPECT_TRUE(a->isSunsetDestinationFor(b));
    EXPECT_FALSE(b->isSunsetDestinationFor(a));
    // Both others already lead to a, so either choice would close a cycle. c may not choose b for
    // the same reason.
    EXPECT_TRUE(a->possibleSunsetDestinations().isEmpty());
    EXPECT_EQ(b->possibleSunsetDestinations(), (QList<ManagedLineItem *>{a, c}));
    EXPECT_EQ(c->possibleSunsetDestinations(), (QList<ManagedLineItem *>{a}));

    Error error;
    QVariant none;
    // b has a destination and so needs a date.
    EXPECT_FALSE(b->validateSunsetDate(none, &error));
    EXPECT_EQ(error.localizedDescription(), "Sunset dates are required with Line Items which sunset");
    QVariant day(May);
    EXPECT_TRUE(b->validateSunsetDate(day, nullptr));
    error = Error();
    // For a it is the other way round: with no destination a date is refused, and having none is
    // valid.
    EXPECT_FALSE(a->validateSunsetDate(day, &error));
    EXPECT_TRUE(error.localizedDescription().startsWith("Cannot set start date to "));
    EXPECT_TRUE(a->validateSunsetDate(none, nullptr));
}

TEST(LineItemSunset, ALineItemIsRefusedAsItsOwnDestinationAndAStoredLoopMovesNothing)
{
    Card card;
    ManagedLineItem *promo = card.book.lineItem(card.debt, "Promo", d("400"));
    promo->setSunsetDestination(card.purchases);
    promo->setSunsetDate(May);

    Error error;
    // This form reports the refusal by its result and the error, and the old destination and date
    // have to survive it.
    EXPECT_FALSE(promo->setSunsetDestination(promo, &error));
    EXPECT_EQ(error.localizedDescription(), ManagedLineItem::SunsetIntoItselfReason);
    EXPECT_EQ(promo->sunsetDestination(), card.purchases) << "the refusal changes nothing";
    EXPECT_EQ(promo->sunsetDate(), May);
    // Setting by key has no way to return an error, so the same refusal is raised as an exception.
    EXPECT_THROW(
        promo->setValue(QVariant::fromValue<ManagedObject *>(promo), QStringLiteral("sunsetDestination")),
        CorvalenException);
    EXPECT_EQ(promo->sunsetDestination(), card.purchases);

    // A file written before the refusal may still hold the loop: the balance stays put.
    promo->setPrimitiveToOne(promo->entity()->relationship(QStringLiteral("sunsetDestination"))->index,
                             promo);
    // Makes sure that the primitive setter really got past the refusal; otherwise the rest would
    // prove nothing.
    ASSERT_EQ(promo->sunsetDestination(), promo);
    promo->initializeForReportWithSortOrder(-1, {});
    promo->saveAmount(promo->balance(), March);
    // June is past the sunset date, so with another destination the 400 would move here.
    promo->sunsetOnDate(June);
    EXPECT_EQ(promo->balance(), d("400"));
}

TEST(LineItemHistory, OutsideASimulationTheBalanceCannotBeSet)
{
    // A book in ledger mode runs no simulation; its balances follow from transactions, so setting
    // one raises.
    DebtBook book(DebtBook::Ledger);
    ManagedLineItem *item = book.lineItem(book.debt("Card"), "Purchases");
    EXPECT_THROW(item->setBalance(d("5")), CorvalenException);
}

} // namespace
