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
    for (const char *text : {"0", "12.34", "-0.01", "123456789012345678901234.5678", "1e-127", "-7e120"}) {
        const Decimal value = dec(text);
        ASSERT_TRUE(PackedDecimal::fits(value)) << text;
        EXPECT_EQ(PackedDecimal::pack(value).unpack(), value) << text;
        EXPECT_EQ(PackedDecimal::pack(value).unpack().toString(), value.toString()) << text;
    }
    EXPECT_FALSE(PackedDecimal::fits(dec("1") / dec("3")));
}

TEST(ReportRow, TypedFieldsAnswerByKey)
{
    ReportRow row;
    using M = ReportRow::Money;
    row.setMoney(M::TotalFunds, dec("10"));
    row.setMoney(M::Amount, dec("2.5"));
    row.setMoney(M::Interest, dec("0.75"));
    row.setMoney(M::Amount, dec("3"));                        // replaced, not added
    row.setMoney(M::PercentOutstanding, dec("2") / dec("3")); // longer than a packed value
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
    EXPECT_EQ(row.value("isIncome"), QVariant(false));
    EXPECT_FALSE(row.value("paidOff").isValid()) << "absent flags are absent";
    EXPECT_FALSE(row.value("overpayment").isValid());
    EXPECT_FALSE(row.value("noSuchKey").isValid());
    EXPECT_EQ(row.value("event").toString(), "Card paid off");
    EXPECT_EQ(row.value("entity").toString(), "Debt");
    EXPECT_EQ(row.value("amountColor").value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(row.value("order").toInt(), 0);
    EXPECT_EQ(row.value("date").toDate(), QDate(2027, 2, 1));

    row.removeMoney(M::Amount);
    EXPECT_FALSE(row.has(M::Amount));
    EXPECT_EQ(row.money(M::Interest), dec("0.75"));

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
    for (int i = 0; i < 20; ++i) {
        layout->debts.append({QStringLiteral("D%1").arg(i), Qt::red});
        balances << Decimal(i * 10);
    }
    const auto first = DebtSnapshot::make(layout, balances, nullptr);
    balances[17] = dec("1.5");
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
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(latest->balance(i), balances[i]) << step << " " << i;
    }
    EXPECT_EQ(first->balance(17), Decimal(170)) << "earlier snapshots stay as they were";
    EXPECT_EQ(second->name(19), "D19");
    const QVariantList table = second->toVariantList();
    ASSERT_EQ(table.size(), 21);
    EXPECT_EQ(table[0].value<Decimal>(), dec("900"));
    EXPECT_EQ(table[18].toMap().value("balance").value<Decimal>(), dec("1.5"));
}

TEST(ReportRow, SqueezedRowsReadTheSameAndSurviveLaterChanges)
{
    using M = ReportRow::Money;
    ReportRow row;
    row.setMoney(M::AccountStartBalance, dec("120.5"));
    row.setMoney(M::StartBalance, dec("120.5"));
    row.setMoney(M::AccountFinalBalance, dec("100"));
    row.setMoney(M::FinalBalance, dec("80"));
    row.setMoney(M::InitialBalance, dec("300"));
    row.setPercentOutstandingAsRatio();
    row.setMoney(M::Overpayment, Decimal());
    row.setMoney(M::TotalFunds, dec("1000"));
    row.setMoney(M::TotalDebtsCalculator, dec("250"));
    row.setMoney(M::NetWorth, dec("750"));
    row.setMoney(M::TotalDebts, dec("250"));
    const QVariantMap before = row.toVariantMap();
    row.squeeze();
    EXPECT_EQ(row.toVariantMap(), before);
    EXPECT_EQ(row.money(M::PercentOutstanding), dec("80") / dec("300"));
    EXPECT_TRUE(row.has(M::Overpayment));
    EXPECT_FALSE(row.has(M::Interest));

    // Changing a key that others repeat or are worked out from leaves those others as they were.
    row.setMoney(M::AccountStartBalance, dec("5"));
    row.setMoney(M::TotalFunds, dec("1"));
    row.setMoney(M::TotalDebtsCalculator, dec("2"));
    row.setMoney(M::FinalBalance, dec("30"));
    EXPECT_EQ(row.money(M::StartBalance), dec("120.5"));
    EXPECT_EQ(row.money(M::NetWorth), dec("750"));
    EXPECT_EQ(row.money(M::TotalDebts), dec("250"));
    EXPECT_EQ(row.money(M::PercentOutstanding), dec("80") / dec("300"));
    row.removeMoney(M::Overpayment);
    EXPECT_FALSE(row.has(M::Overpayment));
}
