/*
 * Checks what a debt asks for at its due date and the measures drawn from that figure. Line items
 * supply their own minimums, the debt combines them by its composition, applies an enforced floor,
 * and adds escrow and a share of the annual fee; what is owed limits the result. The debts live in
 * a simulation context, where balances are set directly and no transactions are needed. Most tests
 * start from one loan with two line items and change only the inputs they are about, so the
 * expected sums can be worked out by hand.
 */
#include "DebtBook.h"

namespace {

Decimal d(const char *text)
{
    return DebtBook::money(text);
}

// A stored code that names no composition: kept as read, it composes nothing.
constexpr Composition Unknown = static_cast<Composition>(7);

// Two line items with fixed minimums of 25 and 40 and no interest unless asked for.
struct TwoPartDebt
{
    // Balances are given as text and may be "0" for a line item that is paid off. Both items get a
    // rate of zero, so interest appears only when a test changes A's rate.
    explicit TwoPartDebt(const char *first = "1000", const char *second = "2000")
    {
        debt = book.debt("Loan");
        a = book.lineItem(debt, "A", d(first));
        b = book.lineItem(debt, "B", d(second));
        rateA = book.rate(a, Decimal());
        book.rate(b, Decimal());
        book.minimum(a, d("25"));
        book.minimum(b, d("40"));
    }
    // Owns the context that the objects below live in, so the raw pointers are good only as long
    // as this member.
    DebtBook book;
    ManagedDebtObject *debt;
    ManagedLineItem *a;
    ManagedLineItem *b;
    ManagedRateObject *rateA;
};

// The composition gives 65, 25 or 40 from the two minimums. A floor of 50 lifts 25 to 50 but
// leaves 65 alone. The annual fee is spread over twelve payments: 65 + 100 + 120 / 12 = 175, and
// 40 + 100 / 12 = 48.33 after rounding.
TEST(DebtMinimum, CompositionFloorFeesAndCapTable)
{
    // Hand-checked: minimums 25 and 40 on a monthly debt owing 3000.
    const struct
    {
        const char *what;
        Composition composition;
        // Null means no floor is set, which is kept apart from a floor of zero.
        const char *floor;
        const char *escrow;
        const char *annualFee;
        const char *expected;
    } cases[] = {
        {"sum", Composition::Sum, nullptr, "0", "0", "65"},
        {"lesser", Composition::Lesser, nullptr, "0", "0", "25"},
        {"greater", Composition::Greater, nullptr, "0", "0", "40"},
        {"3 sums as 0", Composition::SumAlso, nullptr, "0", "0", "65"},
        {"unknown composition leaves the fees", Unknown, nullptr, "0", "0", "0"},
        {"floor above composed", Composition::Lesser, "50", "0", "0", "50"},
        {"floor below composed", Composition::Sum, "50", "0", "0", "65"},
        {"unknown composition with a floor", Unknown, "30", "0", "0", "30"},
        {"escrow and a twelfth of the annual fee", Composition::Sum, nullptr, "100", "120", "175"},
        {"fee share rounded to cents", Composition::Greater, nullptr, "0", "100", "48.33"},
    };
    for (const auto &c : cases) {
        TwoPartDebt loan;
        loan.debt->setMinimumComposition(c.composition);
        loan.debt->setEnforcedMinimumPayment(c.floor ? std::optional<Decimal>(d(c.floor)) : std::nullopt);
        loan.debt->setEscrowAmount(d(c.escrow));
        loan.debt->setAnnualFee(d(c.annualFee));
        EXPECT_EQ(loan.debt->minimumFeeOnDate(DebtBook::NextDue), d(c.expected)) << c.what;
        // The debt is next due on that same date, so the form without a date must agree with the
        // dated one.
        EXPECT_EQ(loan.debt->minimumFee(), d(c.expected)) << c.what;
    }
}

// The document keeps the integer; the typed accessors read and write that same integer, one the
// program never writes included.
TEST(DebtMinimum, TheCompositionIsStoredAsItsInteger)
{
    const struct
    {
        Composition composition;
        int stored;
    } cases[] = {{Composition::Sum, 0},
                 {Composition::Lesser, 1},
                 {Composition::Greater, 2},
                 {Composition::SumAlso, 3},
                 {Unknown, 7},
                 {static_cast<Composition>(-1), -1}};
    for (const auto &c : cases) {
        TwoPartDebt loan;
        loan.debt->setMinimumComposition(c.composition);
        // Reads through the key, past the typed accessor, to see the number that is really held.
        EXPECT_EQ(loan.debt->value(QStringLiteral("minimumComposition")).toLongLong(), c.stored);
        // Moves the field to another value first, so that for rows other than Greater the read
        // below cannot succeed on what the setter left behind.
        loan.debt->setMinimumComposition(Composition::Greater);
        loan.debt->setValue(c.stored, QStringLiteral("minimumComposition"));
        EXPECT_EQ(int(loan.debt->minimumComposition()), c.stored);
    }
}

// A floor cannot ask for more than would clear the debt. A owes 40 and its fee adds 1.50, so the
// floor of 75 comes down to 41.50.
TEST(DebtMinimum, CappedByWhatIsOwedWithTheInterest)
{
    TwoPartDebt loan("40", "0");
    loan.rateA->setMonthlyFee(d("1.50")); // the period's interest and fee
    loan.debt->setMinimumComposition(Composition::Sum);
    loan.debt->setEnforcedMinimumPayment(d("75"));
    EXPECT_EQ(loan.debt->interestAndFee(), d("1.50"));
    EXPECT_EQ(loan.debt->minimumFee(), d("41.50"));

    // The line item that owes nothing asks for 0, which the lesser composition picks.
    loan.debt->setEnforcedMinimumPayment(std::nullopt);
    loan.debt->setMinimumComposition(Composition::Lesser);
    EXPECT_EQ(loan.debt->minimumFee(), Decimal());
}

// Once nothing is owed, the escrow reads as zero and the annual fee is not asked for either. The
// stored escrow of 100 stays as entered.
TEST(DebtMinimum, PaidOffOrEmptyDebtsAskNothingAndCarryNoEscrow)
{
    TwoPartDebt loan("0", "0");
    loan.debt->setEscrowAmount(d("100"));
    loan.debt->setAnnualFee(d("120"));
    EXPECT_EQ(loan.debt->escrowAmount(), Decimal());
    EXPECT_EQ(loan.debt->storedEscrowAmount(), d("100"));
    EXPECT_EQ(loan.debt->minimumFee(), Decimal());

    // A debt without line items must answer every measure with zero, null or false, including the
    // score, which is a ratio.
    DebtBook book;
    ManagedDebtObject *empty = book.debt("Nothing");
    EXPECT_EQ(empty->balance(), Decimal());
    EXPECT_EQ(empty->interestAndFee(), Decimal());
    EXPECT_EQ(empty->minimumFee(), Decimal());
    EXPECT_FALSE(empty->isComplex());
    EXPECT_EQ(empty->firstEnvelope(), nullptr);
    EXPECT_EQ(empty->dolpScore(), Decimal());
    empty->setMinimumComposition(Composition::Lesser);
    empty->setAnnualFee(d("12"));
    // Given a date and an empty second argument, the method still returns the annual fee's share:
    // nothing to compose, plus 12 / 12 = 1.
    EXPECT_EQ(empty->minimumFeeOnDate(DebtBook::NextDue, {}), d("1"));
}

// The share is the annual fee divided by the payments in a year, 120 / 12 = 10. A multiplier of 0
// leaves no payments to divide by, and the share is then zero rather than a division by zero.
TEST(DebtMinimum, AnnualFeeShareNeedsOccurrences)
{
    DebtBook book;
    ManagedDebtObject *debt = book.debt("Loan");
    debt->setAnnualFee(d("120"));
    EXPECT_EQ(debt->occurrencesPerYear(), d("12"));
    EXPECT_EQ(debt->paymentTowardsAnnualFee(), d("10"));
    debt->setRepeatMultiplier(0); // a schedule with no occurrences a year
    EXPECT_EQ(debt->occurrencesPerYear(), Decimal());
    EXPECT_EQ(debt->paymentTowardsAnnualFee(), Decimal());
}

// Two line items may share a name: each keeps its own entry.
TEST(DebtMinimum, LineItemsWithTheSameNameKeepTheirOwnInterestAndMinimum)
{
    TwoPartDebt loan;
    loan.b->setName(loan.a->name());
    // 12 percent a year on 1000 is 120, or 10.00 for one month. B keeps its zero rate, so its
    // entry is there but zero.
    loan.rateA->setApr(d("12"));
    const ManagedDebtObject::LineItemAmounts interest =
        loan.debt->interestAndFeeDictionaryOnDate(DebtBook::NextDue);
    EXPECT_EQ(interest.size(), 2);
    EXPECT_EQ(interest.value(loan.a), d("10.00"));
    EXPECT_EQ(interest.value(loan.b), Decimal());
    // The interest does not raise the minimum, which stays at 25 + 40.
    EXPECT_EQ(loan.debt->minimumFee(), d("65"));

    // Working out the interest leaves the balances alone; this call adds it to them and returns
    // the amounts applied for each line item.
    const ManagedDebtObject::LineItemAmounts applied =
        loan.debt->applyInterestAndFeeOnDate(DebtBook::NextDue, interest);
    EXPECT_EQ(applied.value(loan.a), d("10.00"));
    EXPECT_EQ(loan.a->balance(), d("1010.00"));
    EXPECT_EQ(loan.b->balance(), d("2000"));
}

// B owes nothing and asks for nothing, so the greater minimum is 25 and the floor lifts it to 50.
// From that, 1000 / 50 gives the score of 20, 50 / 1000 gives 0.05, and twelve payments of 50 make
// 600 a year.
TEST(DebtMeasures, RatiosCreditAndOrderings)
{
    TwoPartDebt loan("1000", "0");
    loan.debt->setMinimumComposition(Composition::Greater);
    loan.debt->setEnforcedMinimumPayment(d("50"));
    EXPECT_EQ(loan.debt->dolpScore(), d("20"));
    EXPECT_EQ(loan.debt->minimumFeeAsPercentageOfBalance(), d("0.05"));
    EXPECT_EQ(loan.debt->yearlyMinimumFees(), d("600"));
    // B is passed over because its balance is zero; payments go to the first line item that still
    // owes.
    EXPECT_EQ(loan.debt->firstNonZeroEnvelope(), loan.a);
    EXPECT_EQ(loan.debt->paymentEnvelope(), loan.a);
    EXPECT_EQ(loan.debt->envelopeWithName("B"), loan.b);

    // By balance descending, then by order.
    loan.b->setBalance(d("3000"));
    loan.debt->setEnvelopeOrder(3);
    EXPECT_EQ(loan.debt->sortedEnvelopes(), (QList<ManagedLineItem *>{loan.b, loan.a}));
    loan.debt->setEnvelopeOrder(9); // outside the table: by order
    EXPECT_EQ(loan.debt->sortedEnvelopes(), (QList<ManagedLineItem *>{loan.a, loan.b}));
    // A now earns 10 a month on 1000 while B earns nothing on 3000, so sorting by interest puts A
    // first although B owes more.
    loan.rateA->setApr(d("12"));
    loan.debt->setEnvelopeOrder(1); // by interest descending
    EXPECT_EQ(loan.debt->sortedEnvelopes(), (QList<ManagedLineItem *>{loan.a, loan.b}));
    loan.debt->setEnvelopeOrder(0);
    EXPECT_EQ(loan.debt->sortedEnvelopes(), (QList<ManagedLineItem *>{loan.b, loan.a}));

    EXPECT_EQ(loan.debt->availableCredit(), Decimal());
    loan.debt->setCreditLimit(d("500")); // not revolving: no credit
    EXPECT_EQ(loan.debt->availableCredit(), Decimal());
    loan.debt->setIsRevolving(true);
    loan.debt->setCreditLimit(d("3500"));
    // 3500 less the 4000 owed by both line items. Credit that is overdrawn stays negative and is
    // not cut to zero.
    EXPECT_EQ(loan.debt->availableCredit(), d("-500"));
}

// The totals do not count the same debts. Paid and archived debts are left out of the outstanding
// list and the total of 650, yet the archived one still counts towards credit and credit limits.
TEST(DebtMeasures, DocumentTotalsAndSnapshot)
{
    DebtBook book;
    ManagedDebtObject *card = book.debt("Card");
    book.lineItem(card, "Purchases", d("650"));
    card->setIsRevolving(true);
    card->setCreditLimit(d("500"));
    ManagedDebtObject *paid = book.debt("Paid");
    book.lineItem(paid, "Principal", Decimal());
    paid->setOrder(1);
    ManagedDebtObject *old = book.debt("Old");
    book.lineItem(old, "Principal", d("100"));
    old->setIsRevolving(true);
    old->setCreditLimit(d("300"));
    old->setArchived(true);
    old->setOrder(2);

    ObjectContext *context = book.home.context.get();
    EXPECT_EQ(ManagedDebtObject::outstandingDebtsInContext(context), (QList<ManagedDebtObject *>{card}));
    EXPECT_EQ(ManagedDebtObject::totalDebtInContext(context), d("650"));
    // Card is 150 over its limit of 500, and Old has 200 left of 300. The overdrawn card lowers
    // the total instead of counting as zero.
    EXPECT_EQ(ManagedDebtObject::totalAvailableCreditInContext(context), d("50")); // -150 + 200
    // Called on one debt but summed over the document: 500 + 300.
    EXPECT_EQ(card->totalCreditLimits(), d("800"));
    const QVariantList snapshot = ManagedDebtObject::debtSnapshotInContext(context);
    // The snapshot leaves nothing out: the paid and the archived debt are both in it, and Old
    // comes last through its order of 2.
    ASSERT_EQ(snapshot.size(), 3);
    EXPECT_EQ(snapshot[2].toMap().value("name").toString(), "Old");
    EXPECT_EQ(snapshot[2].toMap().value("balance").value<Decimal>(), d("100"));
}

TEST(DebtMeasures, UpcomingMinimumsFromTodayOnTodaysBalances)
{
    TwoPartDebt loan;
    loan.debt->setNextDate(QDate(2026, 3, 14)); // before today, the 15th
    // The rule is read back after the date has moved and is set again, so the monthly schedule
    // falls on the 14th and no longer on the 1st.
    RepeatRule rule = loan.debt->repeatRuleFields();
    rule.setRepeatRule(RepeatRule::EveryMonth, true);
    loan.debt->setRepeatRuleFields(rule);
    // The past 14 March is walked over; 14 April is the only one up to the limit.
    EXPECT_EQ(loan.debt->amountUntil(QDate(2026, 4, 14)), d("65"));
    // Two due dates, 14 April and 14 May, at 65 each. The first payment does not lower the
    // balances used for the second.
    EXPECT_EQ(loan.debt->amountUntil(QDate(2026, 5, 14)), d("130"));
    // A limit before today takes in no due date, so the sum is zero.
    EXPECT_EQ(loan.debt->amountUntil(QDate(2026, 3, 13)), Decimal());
}

} // namespace
