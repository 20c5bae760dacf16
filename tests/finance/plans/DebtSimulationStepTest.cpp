/*
 * Checks one simulated debt payment at a time: which amount is chosen, how the report row splits
 * it, and what has already changed when the payment fails. A stub debt supplies fixed interest,
 * minimum, limits and funds, and its own fields record what is withdrawn and paid. Each test sets
 * those fields, calls perform with a plan number and event options, then looks at the returned
 * rows, the stub's state or the exception. Paying changes the stub, so each payment starts from a
 * fresh one.
 */
#include "finance/plans/DebtSimulationStep.h"
#include "platform/EscrowException.h"
#include "platform/OutOfMoneyException.h"
#include "platform/OverpaymentException.h"

#include <gtest/gtest.h>

namespace {

// Taking text keeps amounts such as 347.89 out of floating-point literals.
Decimal dec(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// A debt with settable answers: interest and minimum are given, not computed.
class SetDebt : public DebtStepSubject
{
public:
    QString name() const override { return "Card"; }
    QString accountName() const override { return "Checking"; }
    QStringList associatedAccounts() const override { return {"Checking"}; }
    int order() const override { return 3; }
    QColor color() const override { return Qt::blue; }
    // Summed afresh from the line items, so interest and payments show at once and there is no
    // separate total to keep in step.
    Decimal balance() const override
    {
        Decimal sum;
        for (const Decimal &b : items)
            sum += b;
        return sum;
    }
    Decimal accountBalance() const override { return account; }
    InterestDictionary interestAndFeeDictionaryOnDate(const QDate &) override
    {
        return {{"Purchases", interest}};
    }
    Decimal minimumFeeOnDate(const QDate &, const InterestDictionary &) override { return minimum; }
    // Books only the first interest entry, and on the first line item: with the defaults 1000
    // becomes 1010. Both lists must hold at least one entry.
    void applyInterestAndFeeOnDate(const QDate &, const InterestDictionary &i) override
    {
        items[0] += i[0].amount;
    }
    Decimal currentMinimumFee() override { return current.value_or(minimum); }
    // Gives at least the minimum even when the account holds less: with 20 in the account and a
    // minimum of 100 it returns 100. The shortage then comes to light in withdraw.
    Decimal availableFundsForMinimumPayment(const Decimal &m) override { return account > m ? account : m; }
    bool allowOverpaymentGivenSortOrder(int) override { return allowed; }
    int outstandingDebtCount() override { return outstanding; }
    std::optional<Decimal> maximumPayment() const override { return maximum; }
    Decimal escrowAmount() const override { return escrow; }
    int minimumFeeRounding() const override { return rounding; }
    Decimal additionalFeesOnDate(const QDate &) override { return fees; }
    Decimal paymentTowardsAnnualFee() const override { return fees; }
    std::optional<Decimal> creditLimit() const override { return limit; }
    Decimal availableCredit() const override { return limit ? *limit - balance() : Decimal(); }
    // Throws before touching the account and puts the shortfall in the exception: taking 100 from
    // 20 reports 80. Emptying the account to exactly zero is allowed.
    void withdraw(const Decimal &amount, const QDate &) override
    {
        if (account - amount < Decimal())
            throw OutOfMoneyException("short", {{"amount", QVariant::fromValue(amount - account)}});
        account -= amount;
    }
    QList<Decimal> lineItemBalances() const override { return items; }
    // Logs each part as it is paid, so a test can check both the split between items and its
    // order.
    void payLineItem(qsizetype i, const Decimal &amount, const QDate &) override
    {
        items[i] -= amount;
        paid << amount;
    }

    QList<Decimal> items{dec("1000")};
    QList<Decimal> paid;
    Decimal account = dec("5000");
    Decimal interest = dec("10");
    Decimal minimum = dec("100");
    // While this is unset, currentMinimumFee falls back to `minimum`; setting it lets the two
    // differ.
    std::optional<Decimal> current;
    std::optional<Decimal> maximum;
    std::optional<Decimal> limit;
    Decimal escrow;
    Decimal fees;
    int rounding = 0;
    int outstanding = 1;
    bool allowed = false;
};

const QDate Day(2027, 1, 15);

EventOptions asking(const Decimal &amount)
{
    EventOptions options;
    options.askAmount(amount);
    return options;
}

// Returns the amount in the first row, or -1 when there is no row, so that a missing row cannot
// pass for a payment of zero. The debt is changed by the call.
Decimal paid(SetDebt &debt, int plan, const EventOptions &options = {})
{
    const QList<ReportRow> rows = DebtSimulationStep::perform(debt, Day, plan, options);
    return rows.isEmpty() ? Decimal(-1) : rows.front().moneyOrZero(ReportRow::Money::Amount);
}

} // namespace

// Each case turns on one rule for choosing the amount. The stub owes 1000 plus 10 of interest,
// more than the largest expected payment of 600, so the size of the debt does not limit the
// results here.
TEST(DebtSimulationStep, PlanAmountCases)
{
    struct Case
    {
        const char *what;
        int plan;
        EventOptions asked;
        bool allowed;
        std::optional<Decimal> maximum;
        std::optional<Decimal> current;
        int rounding;
        Decimal minimum;
        Decimal account;
        int outstanding;
        Decimal expected;
    };
    EventOptions minimum;
    minimum.askMinimumOnly();
    const EventOptions none;
    // Sharing under plan 16: 500 at hand less the minimum of 100 leaves 400, a third of that is
    // 133.33, and the minimum on top makes 233.33. Rounding goes down: 347.89 becomes 340 with
    // setting 2 and 300 with setting 3, while 950 with setting 4 falls below the minimum of 60,
    // which is paid instead. A maximum of 200 caps the 900 at hand, but a maximum of 50 under a
    // current minimum of 80 gives way to the minimum of 30.
    const Case cases[] = {
        {"no overpayment right pays the minimum",
         4,
         none,
         false,
         {},
         {},
         0,
         dec("100"),
         dec("5000"),
         1,
         dec("100")},
        {"overpayment right takes the funds at hand",
         4,
         none,
         true,
         {},
         {},
         0,
         dec("100"),
         dec("600"),
         1,
         dec("600")},
        {"asked below the minimum pays the minimum",
         4,
         asking(dec("40")),
         false,
         {},
         {},
         0,
         dec("100"),
         dec("5000"),
         1,
         dec("100")},
        {"asked amount is paid even without the right",
         4,
         asking(dec("250")),
         false,
         {},
         {},
         0,
         dec("100"),
         dec("5000"),
         1,
         dec("250")},
        {"plan 15 pays the maximum whatever is asked",
         15,
         minimum,
         true,
         dec("300"),
         {},
         0,
         dec("120"),
         dec("5000"),
         1,
         dec("300")},
        {"plan 15 without maximum pays the minimum",
         15,
         none,
         true,
         {},
         {},
         0,
         dec("120"),
         dec("5000"),
         1,
         dec("120")},
        {"plan 16 shares the extra evenly",
         16,
         none,
         true,
         {},
         {},
         0,
         dec("100"),
         dec("500"),
         3,
         dec("233.33")},
        {"maximum caps the candidate",
         4,
         none,
         true,
         dec("200"),
         {},
         0,
         dec("100"),
         dec("900"),
         1,
         dec("200")},
        {"maximum below current minimum pays the minimum", 4, none, true, dec("50"), dec("80"), 0, dec("30"),
         dec("900"), 1, dec("30")},
        {"rounding to tens",
         4,
         asking(dec("347.89")),
         false,
         {},
         {},
         2,
         dec("100"),
         dec("5000"),
         1,
         dec("340")},
        {"rounding to hundreds",
         4,
         asking(dec("347.89")),
         false,
         {},
         {},
         3,
         dec("100"),
         dec("5000"),
         1,
         dec("300")},
        {"rounding below the minimum pays the minimum",
         4,
         asking(dec("950")),
         false,
         {},
         {},
         4,
         dec("60"),
         dec("5000"),
         1,
         dec("60")},
    };
    for (const Case &c : cases) {
        SetDebt debt;
        debt.allowed = c.allowed;
        debt.maximum = c.maximum;
        debt.current = c.current;
        debt.rounding = c.rounding;
        debt.minimum = c.minimum;
        debt.account = c.account;
        debt.outstanding = c.outstanding;
        EXPECT_EQ(paid(debt, c.plan, c.asked), c.expected) << c.what;
    }
}

// Follows one payment through its row. Interest takes 1000 to 1010, and the right to overpay takes
// all 300 in the account. Fees use 5 of that, leaving 295 for the debt: 10 covers the interest and
// 285 the principal. The balance ends at 1010 - 295 = 715, which is 285 below the start.
// Overpayment is 295 less the minimum of 100.
TEST(DebtSimulationStep, RowOfAnOrdinaryPayment)
{
    SetDebt debt;
    debt.allowed = true;
    debt.account = dec("300");
    debt.fees = dec("5");
    const QList<ReportRow> rows = DebtSimulationStep::perform(debt, Day, 4, {});
    ASSERT_EQ(rows.size(), 1);
    const ReportRow &row = rows.front();
    using Money = ReportRow::Money;
    EXPECT_EQ(row.money(Money::StartBalance), dec("1000"));
    EXPECT_EQ(row.money(Money::InterimBalance), dec("1010"));
    EXPECT_EQ(row.money(Money::Amount), dec("300"));
    EXPECT_EQ(row.money(Money::DebtPayment), dec("295")) << "fees come out of the total";
    EXPECT_EQ(row.money(Money::Overpayment), dec("195")) << "payment without fees less the minimum with fees";
    EXPECT_TRUE(row.flag(ReportRow::Flag::HasOverpayment));
    EXPECT_EQ(row.money(Money::AmountTowardsPrincipal), dec("285"));
    EXPECT_EQ(row.money(Money::FinalBalance), dec("715"));
    EXPECT_EQ(row.money(Money::TotalDebtsDelta), dec("-285"));
    EXPECT_EQ(row.money(Money::AccountStartBalance), dec("300"));
    EXPECT_EQ(row.money(Money::AccountFinalBalance), dec("0"));
    EXPECT_EQ(row.text(ReportRow::Text::Event), "Card");
    EXPECT_FALSE(row.flag(ReportRow::Flag::PaidOff));
    // Without a credit limit the debt's own available credit is left out of the row, while the
    // change in the total reads as zero.
    EXPECT_FALSE(row.has(Money::AvailableCredit)) << "no credit limit";
    EXPECT_EQ(row.money(Money::TotalAvailableCreditDelta), Decimal());
    EXPECT_EQ(row.value("debt_order").toInt(), 3);
}

TEST(DebtSimulationStep, PayoffAndLineItemOrder)
{
    SetDebt debt;
    debt.items = {dec("100"), dec("500")};
    debt.interest = Decimal();
    // Line items are filled in list order: the first takes its whole 100 and the second the
    // remaining 200, though it owes 500.
    EXPECT_EQ(paid(debt, 4, asking(dec("300"))), dec("300"));
    EXPECT_EQ(debt.paid, (QList<Decimal>{dec("100"), dec("200")}));

    SetDebt big;
    big.interest = dec("10");
    big.fees = dec("5");
    // The 4000 asked for is cut to what is owed: 1000 + 10 of interest + 5 of fees = 1015.
    EventOptions payoff = asking(dec("4000"));
    payoff.payoffOutOfOrder = true;
    const QList<ReportRow> rows = DebtSimulationStep::perform(big, Day, 21, payoff);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].money(ReportRow::Money::Amount), dec("1015")) << "balance plus fees";
    EXPECT_EQ(rows[0].text(ReportRow::Text::Event), "Card paid off");
    EXPECT_TRUE(rows[0].flag(ReportRow::Flag::PaidOff));
    EXPECT_EQ(rows[0].color(ReportRow::ColorKey::Date), ReportRow::RowColor::Green);

    // A zero balance gives no row at all, even though the stub still offers 10 of interest and a
    // minimum of 100.
    SetDebt nothingOwed;
    nothingOwed.items = {Decimal()};
    EXPECT_TRUE(DebtSimulationStep::perform(nothingOwed, Day, 4, {}).isEmpty());
    EXPECT_EQ(nothingOwed.account, dec("5000")) << "no money moves";
}

TEST(DebtSimulationStep, FailuresLeaveWhatTheRunMustRollBack)
{
    // Plan 15 pays the maximum of 180, which is less than the escrow of 250. The account still
    // holds 5000 afterwards, so this check has to come before the withdrawal.
    SetDebt escrow;
    escrow.escrow = dec("250");
    escrow.maximum = dec("180");
    escrow.minimum = dec("100");
    try {
        DebtSimulationStep::perform(escrow, Day, 15, {});
        FAIL() << "expected EscrowException";
    } catch (const EscrowException &e) {
        EXPECT_EQ(e.reason(), "Card's payment of 180 will not cover the escrow amount (250)");
        EXPECT_EQ(e.userInfo().value("payment").value<Decimal>(), dec("180"));
    }
    EXPECT_EQ(escrow.account, dec("5000")) << "nothing paid";

    // An archived line item still owing: the unarchived ones cannot take the whole payment.
    class Short : public SetDebt
    {
    public:
        // The balance is still 500, because it is summed from the field and not from this
        // override. The 300 asked for therefore stands, but only 100 of it finds a line item to go
        // to and 200 is left over.
        QList<Decimal> lineItemBalances() const override { return {dec("100")}; }
    } shortItems;
    shortItems.items = {dec("100"), dec("400")};
    shortItems.interest = Decimal();
    EXPECT_THROW(DebtSimulationStep::perform(shortItems, Day, 4, asking(dec("300"))), OverpaymentException);

    // Interest is booked first, then the money is withdrawn, and only then are line items paid.
    // The minimum of 100 cannot come out of 20, so the step stops with the 10 of interest booked
    // and no payment made, a state the caller has to undo.
    SetDebt broke;
    broke.account = dec("20");
    EXPECT_THROW(DebtSimulationStep::perform(broke, Day, 4, {}), OutOfMoneyException);
    EXPECT_EQ(broke.items[0], dec("1010")) << "line items untouched when the withdrawal fails";
}

TEST(DebtSimulationStep, ZeroPaymentRowIsInvisibleAndFixedPaymentHasNoOverpayment)
{
    // A debt that still owes 1000 keeps its row when nothing is paid, only hidden, unlike a debt
    // that owes nothing, which gets no row.
    SetDebt quiet;
    quiet.interest = Decimal();
    quiet.minimum = Decimal();
    const QList<ReportRow> rows = DebtSimulationStep::perform(quiet, Day, 4, {});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_FALSE(rows[0].flag(ReportRow::Flag::IsVisible));

    SetDebt fixed;
    // By the amounts alone 400 - 100 = 300 would be overpayment. Marking the payment as one that
    // cannot be reduced makes the row report none.
    EventOptions cannotBeReduced = asking(dec("400"));
    cannotBeReduced.cannotBeReduced = true;
    const QList<ReportRow> fixedRows = DebtSimulationStep::perform(fixed, Day, 4, cannotBeReduced);
    EXPECT_EQ(fixedRows[0].money(ReportRow::Money::Overpayment), Decimal());
    EXPECT_FALSE(fixedRows[0].hasFlag(ReportRow::Flag::HasOverpayment));
}
