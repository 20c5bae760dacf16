#include "StoredRunHousehold.h"

#include "finance/IncomeDateMapping.h"

#include <gtest/gtest.h>

// A run with due dates moved to the last income: an occurrence whose own due date has no income
// to move to (the income lies before the previous occurrence) takes place on its due date, never
// on the date an earlier occurrence was moved to.
namespace {

const QDate FirstFriday{2026, 5, 1};
const QDate RunEnd{2026, 5, 31};

RepeatRule weeklyFrom(const QDate &next)
{
    RepeatRule rule;
    rule.nextDate = next;
    rule.repeatMultiplier = 1;
    rule.setRepeatRule(RepeatRule::EveryWeek, true);
    return rule;
}

struct Kind
{
    const char *name;
    ReportRow::Flag flag;
    // Sets up the weekly item paid from the household's checking account.
    RepeatDateObject *(*make)(StoredRunHousehold &home);
};

RepeatDateObject *weeklyExpense(StoredRunHousehold &home)
{
    return home.expense(QStringLiteral("Food"), "100", FirstFriday);
}

RepeatDateObject *weeklyTransfer(StoredRunHousehold &home)
{
    ManagedAccountObject *savings = home.account(QStringLiteral("Savings"), 1);
    auto *sweep = home.insert<ManagedTransferObject>(DataModel::Transfer, QStringLiteral("Sweep"));
    sweep->setFromAccount(home.checking);
    sweep->setToAccount(savings);
    sweep->setAmount(Decimal(100));
    sweep->setOvertransfer(0);
    return sweep;
}

RepeatDateObject *weeklyDebt(StoredRunHousehold &home)
{
    return home.debt(QStringLiteral("Loan"), "5000", "0", "100");
}

QList<QDate> datesOf(const ReportRows &rows, ReportRow::Flag flag)
{
    QList<QDate> dates;
    for (const ReportRow &row : rows)
        if (row.flag(flag) && !row.flag(ReportRow::Flag::IsTransferDeposit))
            dates << row.date;
    return dates;
}

} // namespace

TEST(IncomeMappingRun, LaterOccurrencesKeepTheirOwnDatesOnceAMappingIsDropped)
{
    const Kind kinds[] = {
        {"expense", ReportRow::Flag::IsExpense, weeklyExpense},
        {"transfer", ReportRow::Flag::IsTransferWithdrawal, weeklyTransfer},
        {"debt", ReportRow::Flag::IsDebt, weeklyDebt},
    };
    for (const Kind &kind : kinds) {
        StoredRunHousehold home;
        home.deposit("100000");
        home.income("3000", FirstFriday, QStringLiteral("Salary"));
        RepeatDateObject *item = kind.make(home);
        item->setRepeatRuleFields(weeklyFrom(FirstFriday));
        item->initializeForReportWithSortOrder(-1);
        item->setMapEventDateToIncome(true);

        auto household = home.reportCopy();
        Report report;
        const ReportRows rows =
            report.runReport(PlanCatalogue::MinimumOnly, {}, RunEnd, nullptr, false, household.get());
        ASSERT_FALSE(report.reportError())
            << kind.name << ": " << report.reportError().localizedDescription().toStdString();
        // The 8th moves back to the 1st (not before the previous occurrence's own date); from the
        // 15th on the income on the 1st lies before the previous occurrence, so each stays put.
        EXPECT_EQ(datesOf(rows, kind.flag),
                  QList<QDate>({QDate(2026, 5, 1), QDate(2026, 5, 1), QDate(2026, 5, 15), QDate(2026, 5, 22),
                                QDate(2026, 5, 29)}))
            << kind.name;
    }
}
