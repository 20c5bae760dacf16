#include "../GeneratedHousehold.h"

#include "finance/plans/DebtOrdering.h"
#include "finance/plans/run/RunDebt.h"

// The plan's order of the debts is kept from day to day, each debt placed again only after it
// moved; on every day of every plan it must be the order a full sort of the debts gives.
namespace {

// Compares the kept order with a full sort at the start of each day.
class CheckedHousehold : public ValueHousehold
{
public:
    using ValueHousehold::ValueHousehold;

    void startDay(int plan) override
    {
        ValueHousehold::startDay(plan);
        QList<OrderedDebt *> owing; // in stored order
        for (ReportItem *item : unarchivedActionItems())
            if (auto *debt = dynamic_cast<RunDebt *>(item); debt && debt->balance().isPositive())
                owing << debt;
        QStringList kept;
        for (ReportItem *item : outstandingDebtsSortedBy(plan))
            kept << item->name();
        QStringList sorted;
        for (OrderedDebt *debt : DebtOrdering::sorted(owing, plan))
            sorted << static_cast<RunDebt *>(debt)->name();
        ++days;
        if (kept != sorted && mismatch.isEmpty())
            mismatch = QStringLiteral("kept %1, sorted %2").arg(kept.join(u','), sorted.join(u','));
    }

    int days = 0;
    QString mismatch;
};

} // namespace

TEST(RunDebtOrder, TheKeptOrderIsTheFullSortOnEveryDayOfEveryPlan)
{
    int days = 0;
    int failures = 0;
    for (int seed = 1; seed <= 12 && failures < 3; ++seed) {
        std::mt19937 random(seed);
        StoredRunHousehold home;
        GeneratedHousehold::fill(home, random);
        if (seed % 2 == 0)
            GeneratedHousehold::addExtras(home, random);
        // More debts, due on their own days, so that many events re-place them.
        const auto pick = [&random](int from, int to) {
            return std::uniform_int_distribution<int>(from, to)(random);
        };
        for (int i = pick(3, 6); i > 0; --i) {
            const QByteArray balance = QByteArray::number(pick(100, 3000));
            const QByteArray apr = QByteArray::number(pick(0, 28));
            const QByteArray minimum = QByteArray::number(pick(15, 90));
            ManagedDebtObject *debt = home.debt(QStringLiteral("Extra %1").arg(i), balance.constData(),
                                                apr.constData(), minimum.constData());
            RepeatRule rule = debt->repeatRuleFields();
            rule.setNextDate(QDate(2026, 4, pick(1, 28)));
            debt->setRepeatRuleFields(rule);
            debt->initializeForReportWithSortOrder(-1);
        }
        home.income("2500", QDate(2026, 4, 15), QStringLiteral("Second pay"));
        for (int plan = 0; plan < PlanCatalogue::PlanCount && failures < 3; ++plan) {
            auto household = home.reportCopyOf<CheckedHousehold>(*home.context);
            Report report;
            report.runReport(plan, {}, QDate(2028, 4, 1), nullptr, false, household.get());
            days += household->days;
            if (household->mismatch.isEmpty())
                continue;
            ++failures;
            ADD_FAILURE() << "household " << seed << ", plan " << plan << ": "
                          << household->mismatch.toStdString();
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(days, 5000);
}
