/*
 * Checks the arithmetic that decides how much a transfer moves and how much of it counts as
 * overpayment. A table gives the rule number, the day's balances and the expected outcome, with X
 * and the source's minimum balance held fixed. Further tests pass an optional per-event amount,
 * which acts as an upper limit, and check that titles use the same numbering and the same fallback
 * to an exact amount.
 */
#include "finance/TransferRules.h"

#include <gtest/gtest.h>

namespace {

Decimal money(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// Amounts stay text in the table and are parsed when a case runs. With 1000 in the source, 900
// lies above its minimum of 100: rule 4 keeps another 300 back and moves 600, while rule 6 moves
// 100 to lift the destination from 200 to 300.
struct RuleCase
{
    int rule;
    const char *sourceBalance;
    const char *destinationBalance;
    const char *amount;
    const char *overpayment;
};

// X = 300.00 and a source minimum balance of 100.00 throughout.
const RuleCase ruleCases[] = {
    // avail 900.00, destination 200.00
    {0, "1000", "200", "300", "0"},
    {1, "1000", "200", "900", "600"},
    {2, "1000", "200", "300", "0"},
    {3, "1000", "200", "300", "0"},
    {4, "1000", "200", "600", "600"},
    {5, "1000", "200", "900", "200"},
    {6, "1000", "200", "100", "100"},
    {7, "1000", "200", "100", "0"},
    // avail 50.00
    {2, "150", "200", "50", "0"},
    {3, "150", "200", "0", "0"},
    {4, "150", "200", "0", "0"},
    {6, "150", "200", "50", "50"},
    // the destination already above X
    {6, "1000", "400", "0", "0"},
    {7, "1000", "400", "0", "0"},
    // below the source's minimum: rule 1 still owes X, rule 5 falls back to X when out of reach
    {1, "50", "0", "300", "0"},
    {5, "150", "100", "300", "100"},
    // a value outside the table moves the exact amount
    {9, "1000", "200", "300", "0"},
    {-1, "1000", "200", "300", "0"},
};

// The order is source balance, source minimum, destination balance. All three have the same type,
// so a swap would still compile. The 100 is the minimum on which the table's figures rest.
TransferRules::Balances balances(const char *source, const char *destination)
{
    return {money(source), money("100"), money(destination)};
}

} // namespace

TEST(TransferRules, EachRuleGivesItsAmountAndOverpaymentFromTheDaysBalances)
{
    for (const RuleCase &c : ruleCases) {
        const TransferRules::Outcome outcome =
            TransferRules::outcome(c.rule, money("300"), balances(c.sourceBalance, c.destinationBalance));
        EXPECT_EQ(outcome.amount, money(c.amount)) << "rule " << c.rule << " source " << c.sourceBalance;
        EXPECT_EQ(outcome.overpayment, money(c.overpayment))
            << "rule " << c.rule << " source " << c.sourceBalance;
    }
}

TEST(TransferRules, ThePerEventMinimumMovesXForTheFirstTwoRulesAndNothingForTheRest)
{
    const Decimal x = money("300");
    for (int rule = 0; rule <= 7; ++rule) {
        // The result is passed back as the per-event amount. For rules 2 to 7 it is zero, and zero
        // must act as a real limit that stops the transfer, not as a limit left out.
        const Decimal minimum = TransferRules::minimumAmount(rule, x);
        const TransferRules::Outcome outcome =
            TransferRules::outcome(rule, x, balances("1000", "200"), minimum);
        EXPECT_EQ(outcome.amount, rule <= 1 ? x : Decimal()) << "rule " << rule;
        EXPECT_EQ(outcome.overpayment, Decimal()) << "rule " << rule;
    }
}

TEST(TransferRules, APerEventAmountOnlyEverLowersTheAmount)
{
    const TransferRules::Balances day = balances("1000", "200");
    // Rule 1 could move 900, so a limit of 5000 changes nothing. A limit of 450 applies, and the
    // overpayment shrinks with it to 450 - 300 = 150.
    EXPECT_EQ(TransferRules::outcome(1, money("300"), day, money("5000")).amount, money("900"));
    const TransferRules::Outcome lowered = TransferRules::outcome(1, money("300"), day, money("450"));
    EXPECT_EQ(lowered.amount, money("450"));
    EXPECT_EQ(lowered.overpayment, money("150"));
    // Rule 5's overpayment follows the lowered amount, up to the destination's starting balance.
    EXPECT_EQ(TransferRules::outcome(5, money("300"), day, money("150")).overpayment, money("150"));
}

TEST(TransferRules, TitlesFollowTheRuleNumbers)
{
    // Eight titles match rules 0 to 7; a number beyond them gets the exact-amount title, just as
    // outcome treats it.
    ASSERT_EQ(TransferRules::titles().size(), 8);
    EXPECT_EQ(TransferRules::title(4), QStringLiteral("Whatever possible, leaving this amount"));
    EXPECT_EQ(TransferRules::title(7),
              QStringLiteral("Ending with a destination account balance of exactly"));
    EXPECT_EQ(TransferRules::title(12), QStringLiteral("Exact amount"));
}
