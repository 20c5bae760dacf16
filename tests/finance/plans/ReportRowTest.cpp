/*
 * Checks that the compact forms behind report rows lose nothing: packed money, rows squeezed after
 * filling, and debt balances kept as changes against an earlier snapshot. The tests fill an
 * object, put it through its compact form and compare what comes back with the plain values, read
 * by typed getter, by string key or as a whole variant map. Values too long to pack go through
 * rows and snapshots too, because they must read back just as exactly.
 */
#include "finance/plans/ReportRow.h"

#include <gtest/gtest.h>

namespace {
Decimal dec(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}
} // namespace

TEST(PackedDecimal, RoundTripsMoneyAndRefusesWhatItCannotHold)
{
    // The list goes to the edges: a coefficient of 2^54 - 1 = 18014398509481983, whole and with
    // two decimals, in both signs, and exponents of -127 and 127.
    for (const char *text :
         {"0", "12.34", "-0.01", "18014398509481983", "-180143985094819.83", "1e-127", "-7e120", "9e127"}) {
        const Decimal value = dec(text);
        ASSERT_TRUE(PackedDecimal::fits(value)) << text;
        EXPECT_EQ(PackedDecimal::pack(value).unpack(), value) << text;
        // The text is compared as well, so a change in the written form would show even where the
        // two values count as equal.
        EXPECT_EQ(PackedDecimal::pack(value).unpack().toString(), value.toString()) << text;
    }
    // Past 2^54 in the coefficient: the row keeps such a value beside its packed ones.
    for (const char *text : {"18014398509481984", "123456789012345678901234.5678", "-0.18014398509481985"}) {
        EXPECT_FALSE(PackedDecimal::fits(dec(text))) << text;
        ReportRow row;
        row.setMoney(ReportRow::Money::Amount, dec(text));
        row.squeeze();
        EXPECT_EQ(row.money(ReportRow::Money::Amount)->toString(), dec(text).toString()) << text;
    }
    // A third has no finite decimal form, so its digits fill more than a packed coefficient holds.
    EXPECT_FALSE(PackedDecimal::fits(dec("1") / dec("3")));
}

TEST(ReportRow, TypedFieldsAnswerByKey)
{
    ReportRow row;
    using Money = ReportRow::Money;
    row.setMoney(Money::TotalFunds, dec("10"));
    row.setMoney(Money::Amount, dec("2.5"));
    row.setMoney(Money::Interest, dec("0.75"));
    row.setMoney(Money::Amount, dec("3"));                        // replaced, not added
    row.setMoney(Money::PercentOutstanding, dec("2") / dec("3")); // longer than a packed value
    row.setFlag(ReportRow::Flag::IsDebt, true);
    row.setFlag(ReportRow::Flag::IsIncome, false);
    row.setText(ReportRow::Text::Event, "Card paid off");
    row.setColor(ReportRow::ColorKey::Amount, ReportRow::RowColor::Red);
    row.setEntity(ReportRow::Entity::Debt);
    row.date = QDate(2027, 2, 1);
    row.setOrder(0);

    EXPECT_EQ(row.value("amount").value<Decimal>(), dec("3"));
    EXPECT_EQ(row.value("interest").value<Decimal>(), dec("0.75"));
    EXPECT_EQ(row.value("totalFunds").value<Decimal>(), dec("10"));
    EXPECT_EQ(row.value("percentOutstanding").value<Decimal>(), dec("2") / dec("3"));
    EXPECT_EQ(row.value("isDebt"), QVariant(true));
    // A flag set to false is present and answers false; one never set gives an invalid QVariant,
    // so callers can tell the two apart.
    EXPECT_EQ(row.value("isIncome"), QVariant(false));
    EXPECT_FALSE(row.value("paidOff").isValid()) << "absent flags are absent";
    EXPECT_FALSE(row.value("overpayment").isValid());
    EXPECT_FALSE(row.value("noSuchKey").isValid());
    EXPECT_EQ(row.value("event").toString(), "Card paid off");
    EXPECT_EQ(row.value("entity").toString(), "Debt");
    EXPECT_EQ(row.value("amountColor").value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(row.value("order").toInt(), 0);
    EXPECT_EQ(row.value("date").toDate(), QDate(2027, 2, 1));

    row.removeMoney(Money::Amount);
    EXPECT_FALSE(row.has(Money::Amount));
    // Removing one amount must not disturb its neighbours, whatever order they were set in.
    EXPECT_EQ(row.money(Money::Interest), dec("0.75"));

    // The copy is taken before squeezing, so the comparison sets the unsqueezed form against the
    // squeezed one.
    ReportRow copy = row;
    row.squeeze();
    EXPECT_EQ(copy.toVariantMap(), row.toVariantMap());
    EXPECT_EQ(ReportRow::fromVariantMap(row.toVariantMap()).toVariantMap(), row.toVariantMap());
}

TEST(DebtSnapshot, KeepsOnlyWhatChangedAndReadsBack)
{
    auto layout = std::make_shared<DebtSnapshot::Layout>();
    layout->startingTotalDebt = dec("900");
    QList<Decimal> balances;
    // Balances run 0, 10, 20 up to 190, so debt 17 starts at 170 and a read from the wrong index
    // shows up.
    for (int i = 0; i < 20; ++i) {
        layout->debts.append({QStringLiteral("D%1").arg(i), Qt::red});
        balances << Decimal(i * 10);
    }
    const auto first = DebtSnapshot::make(layout, balances, nullptr);
    balances[17] = dec("1.5");
    // Only debt 17 differs from the first snapshot; debt 3 must still answer 30 through the
    // second.
    const auto second = DebtSnapshot::make(layout, balances, first);
    EXPECT_EQ(first->balance(17), Decimal(170));
    EXPECT_EQ(second->balance(17), dec("1.5"));
    EXPECT_EQ(second->balance(3), Decimal(30));
    // A long chain of single changes, and a change too long to pack, read back exactly.
    auto latest = second;
    for (int step = 0; step < 40; ++step) {
        balances[step % 20] = Decimal(1000 + step);
        if (step == 25)
            balances[4] = dec("1") / dec("3");
        latest = DebtSnapshot::make(layout, balances, latest);
        // All twenty are read after each step, including those the step left alone: the third put
        // into debt 4 at step 25 is not overwritten again and must survive the remaining steps.
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(latest->balance(i), balances[i]) << step << " " << i;
    }
    EXPECT_EQ(first->balance(17), Decimal(170)) << "earlier snapshots stay as they were";
    EXPECT_EQ(second->name(19), "D19");
    const QVariantList table = second->toVariantList();
    // The starting total takes entry 0 and the twenty debts follow, so debt 17 is found at entry
    // 18.
    ASSERT_EQ(table.size(), 21);
    EXPECT_EQ(table[0].value<Decimal>(), dec("900"));
    EXPECT_EQ(table[18].toMap().value("balance").value<Decimal>(), dec("1.5"));
}

TEST(ReportRow, SqueezedRowsReadTheSameAndSurviveLaterChanges)
{
    using Money = ReportRow::Money;
    ReportRow row;
    // The amounts are chosen to repeat or follow from one another: both start balances are 120.5,
    // both debt totals are 250, and the net worth is 1000 - 250 = 750.
    row.setMoney(Money::AccountStartBalance, dec("120.5"));
    row.setMoney(Money::StartBalance, dec("120.5"));
    row.setMoney(Money::AccountFinalBalance, dec("100"));
    row.setMoney(Money::FinalBalance, dec("80"));
    row.setMoney(Money::InitialBalance, dec("300"));
    row.setPercentOutstandingAsRatio();
    row.setMoney(Money::Overpayment, Decimal());
    row.setMoney(Money::TotalFunds, dec("1000"));
    row.setMoney(Money::TotalDebtsCalculator, dec("250"));
    row.setMoney(Money::NetWorth, dec("750"));
    row.setMoney(Money::TotalDebts, dec("250"));
    const QVariantMap before = row.toVariantMap();
    row.squeeze();
    EXPECT_EQ(row.toVariantMap(), before);
    EXPECT_EQ(row.money(Money::PercentOutstanding), dec("80") / dec("300"));
    // A stored zero is still present after squeezing, unlike an amount that was never set.
    EXPECT_TRUE(row.has(Money::Overpayment));
    EXPECT_FALSE(row.has(Money::Interest));

    // Changing a key that others repeat or are worked out from leaves those others as they were.
    row.setMoney(Money::AccountStartBalance, dec("5"));
    row.setMoney(Money::TotalFunds, dec("1"));
    row.setMoney(Money::TotalDebtsCalculator, dec("2"));
    row.setMoney(Money::FinalBalance, dec("30"));
    EXPECT_EQ(row.money(Money::StartBalance), dec("120.5"));
    // Worked out afresh from the new amounts this would be 1 - 2 = -1, and the percentage below 30
    // / 300; both must keep their earlier values.
    EXPECT_EQ(row.money(Money::NetWorth), dec("750"));
    EXPECT_EQ(row.money(Money::TotalDebts), dec("250"));
    EXPECT_EQ(row.money(Money::PercentOutstanding), dec("80") / dec("300"));
    row.removeMoney(Money::Overpayment);
    EXPECT_FALSE(row.has(Money::Overpayment));
}
