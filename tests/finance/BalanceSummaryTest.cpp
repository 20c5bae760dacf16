/*
 * Feeds signed, dated changes into a BalanceSummary and checks the running totals, the tables by
 * day, reading by key, and the merging of several summaries. Each change goes by its sign into
 * credits or debits and by its flag into the cleared or uncleared side. The changes are added in
 * date order.
 */
#include "finance/BalanceSummary.h"

#include <gtest/gtest.h>

namespace {

// Parses from text so that amounts such as 30.25 are exact.
Decimal d(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

const QDate March1{2026, 3, 1};
const QDate March2{2026, 3, 2};
const QDate March3{2026, 3, 3};
const QDate March4{2026, 3, 4};

TEST(BalanceSummary, SplitsChangesByClearedStateAndSign)
{
    BalanceSummary summary;
    summary.addChange(d("100"), March1, true);
    summary.addChange(d("-30.25"), March1, false);
    summary.addChange(d("-10"), March2, true);
    summary.addChange(d("5"), March2, false);

    struct Case
    {
        const QString &key;
        const char *expected;
    } cases[] = {
        {BalanceSummary::BalanceKey, "64.75"},           {BalanceSummary::ClearedBalanceKey, "90"},
        {BalanceSummary::UnclearedBalanceKey, "-25.25"}, {BalanceSummary::CreditsKey, "105"},
        {BalanceSummary::ClearedCreditsKey, "100"},      {BalanceSummary::UnclearedCreditsKey, "5"},
        {BalanceSummary::DebitsKey, "-40.25"},           {BalanceSummary::ClearedDebitsKey, "-10"},
        {BalanceSummary::UnclearedDebitsKey, "-30.25"},
    };
    // The balance is 100 - 30.25 - 10 + 5 = 64.75, made up of 90 cleared and -25.25 uncleared.
    // Debits keep their minus sign, so credits and debits add up to the balance.
    for (const Case &c : cases)
        EXPECT_EQ(summary.decimalForKey(c.key), d(c.expected)) << c.key.toStdString();
    EXPECT_EQ(summary.decimalForKey(QStringLiteral("nonsense")), std::nullopt);
}

TEST(BalanceSummary, DayTablesHoldTheDayEndBalanceAndTheDaysNetChange)
{
    BalanceSummary summary;
    summary.addChange(d("100"), March1, true);
    summary.addChange(d("-40"), March1, true);
    summary.addChange(d("0"), March3, false); // a charge recorded in a budget still marks its day

    // The 2nd has no entry because nothing happened then. The 3rd repeats the balance of 60 with a
    // change of 0.
    EXPECT_EQ(summary.dateDetails, (BalanceSummary::DayTable{{March1, d("60")}, {March3, d("60")}}));
    EXPECT_EQ(summary.dateDeltaDetails, (BalanceSummary::DayTable{{March1, d("60")}, {March3, d("0")}}));
    // Credits and debits are not netted within a day, unlike the day's change of 60.
    EXPECT_EQ(summary.credits, d("100"));
    EXPECT_EQ(summary.debits, d("-40"));
}

TEST(BalanceSummary, EmptySummaryIsZeroWithEmptyTables)
{
    const BalanceSummary summary;
    const QVariantMap map = summary.toVariantMap();
    // The nine totals and the two day tables.
    EXPECT_EQ(map.size(), 11);
    for (const QString &key : BalanceSummary::decimalKeys())
        EXPECT_EQ(map.value(key).value<Decimal>(), Decimal()) << key.toStdString();
    EXPECT_TRUE(map.value(BalanceSummary::DateDetailsKey).toMap().isEmpty());
}

TEST(BalanceSummary, CombinedDayBalanceCarriesEachEnvelopesLatestBalanceForward)
{
    BalanceSummary checking;
    checking.addChange(d("100"), March1, true);
    checking.addChange(d("-20"), March3, false);
    BalanceSummary savings;
    savings.addChange(d("50"), March2, true);
    savings.addChange(d("25"), March3, true);
    savings.addChange(d("-5"), March4, true);

    // The null entry is skipped. On the 3rd the total is 80 + 75 = 155, and on the 4th checking's
    // 80 is carried forward to join savings' 70.
    const BalanceSummary total = BalanceSummary::combine({&checking, nullptr, &savings});

    // On the 2nd only savings moved, yet checking's 100 is still there.
    EXPECT_EQ(total.dateDetails,
              (BalanceSummary::DayTable{
                  {March1, d("100")}, {March2, d("150")}, {March3, d("155")}, {March4, d("150")}}));
    EXPECT_EQ(total.dateDeltaDetails,
              (BalanceSummary::DayTable{
                  {March1, d("100")}, {March2, d("50")}, {March3, d("5")}, {March4, d("-5")}}));
    EXPECT_EQ(total.balance, d("150"));
    EXPECT_EQ(total.clearedBalance, d("170"));
    EXPECT_EQ(total.unclearedDebits, d("-20"));
    EXPECT_EQ(total.dateDetails.last(), total.balance);
}

TEST(BalanceSummary, DayTablesReadByKeyAsIsoDates)
{
    BalanceSummary summary;
    summary.addChange(d("12.5"), March2, false);
    const QVariantMap days = summary.valueForKey(BalanceSummary::DateDetailsKey).toMap();
    // A variant map has text keys, so the dates become ISO strings here.
    EXPECT_EQ(days.value(QStringLiteral("2026-03-02")).value<Decimal>(), d("12.5"));
    EXPECT_FALSE(summary.valueForKey(QStringLiteral("nonsense")).isValid());
}

} // namespace
