/*
 * Runs the same debt plan repeatedly against a simulated household with a file cache attached, and
 * tells a cached answer from a new simulation by the household's rollback counter. The first run
 * fills the file, the second must match it row by row without raising the counter, and a run with
 * another payoff order must simulate and overwrite the record. Clock, document and folder are set
 * up first, since the cache and the report depend on them.
 */
#include "FakeHousehold.h"

#include "../../foundation/FakeDocumentServices.h"
#include "finance/FinanceModel.h"
#include "finance/plans/Report.h"
#include "finance/plans/ReportCacheForDocument.h"
#include "platform/Clock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Colours come back as the same RGB, not necessarily in the colour model they were made in.
QString snapshotText(const QVariant &snapshot)
{
    QStringList parts;
    for (const QVariant &entry : snapshot.toList()) {
        // The snapshot list mixes plain amounts with maps that describe one debt each, so the type
        // of the entry decides how it is written.
        if (entry.metaType() == QMetaType::fromType<Decimal>()) {
            parts << entry.value<Decimal>().toString();
            continue;
        }
        const QVariantMap debt = entry.toMap();
        parts << debt.value("name").toString() + " " + debt.value("balance").value<Decimal>().toString() +
                     " " + debt.value("color").value<QColor>().name(QColor::HexArgb);
    }
    return parts.join('|');
}

// A run asked again for the plan it has just computed answers from the file, leaving the
// household alone; a changed condition simulates afresh and replaces the record.
TEST(CacheForRuns, RepeatedRunAnswersFromTheFileWithoutSimulating)
{
    // Fixes the date for the whole test. The destructor restores it even when a failed ASSERT
    // leaves the function early, so later tests do not inherit 2027.
    struct Today
    {
        Today() { Clock::setToday(QDate(2027, 1, 1)); }
        ~Today() { Clock::resetToday(); }
    } today;
    ObjectContext documentContext(FinanceModel::model());
    FakeDocumentServices document(&documentContext);
    QTemporaryDir folder;
    document.reportsFolder = folder.path();

    fake::Household household;
    fake::Account *checking = household.addAccount("Checking", fake::dec("20000"));
    fake::Debt *loan =
        household.addDebt("Car loan", checking, QDate(2027, 2, 1), fake::dec("10000"), fake::dec("6"));
    loan->fixedPayment = fake::dec("304.22");

    // The report keeps a pointer to the cache, so the cache is declared first and outlives it.
    ReportCacheForDocument cache(document);
    Report report;
    report.setCache(&cache);
    const QVariantMap options{
        {"useCachedReports", true}, {"payoffOutOfOrder", false}, {"mapEventDateToIncome", false}};
    const ReportRows first = report.runReport(21, options, {}, nullptr, false, &household);
    ASSERT_EQ(first.size(), 36);
    // The counter is compared with this value from now on; one simulation adds one rollback.
    const int rollbacks = household.rollbacks;

    const ReportRows again = report.runReport(21, options, {}, nullptr, false, &household);
    EXPECT_EQ(household.rollbacks, rollbacks) << "the household was simulated again";
    ASSERT_EQ(again.size(), first.size());
    for (qsizetype i = 0; i < first.size(); ++i) {
        for (const QString &key : ReportRow::keys()) {
            if (key == "debtSnapshot")
                EXPECT_EQ(snapshotText(again[i].value(key)), snapshotText(first[i].value(key)))
                    << "row " << i;
            else
                EXPECT_EQ(again[i].value(key), first[i].value(key))
                    << "row " << i << " " << key.toStdString();
        }
    }
    // Payments run from February 2027 to January 2030, which gives the 36 rows. Thirty-five
    // payments of 304.22 and a last one of 304.18 make 10951.88, that is 951.88 above the loan.
    EXPECT_EQ(report.outtaDebtOnDate(), QDate(2030, 1, 1));
    EXPECT_EQ(report.totalInterestPaid(), fake::dec("951.88"));

    QVariantMap otherOrder = options;
    otherOrder["payoffOutOfOrder"] = true;
    report.runReport(21, otherOrder, {}, nullptr, false, &household);
    EXPECT_EQ(household.rollbacks, rollbacks + 1);
    // These options were cached before, but the plan keeps a single record and the run above has
    // overwritten it, so this run must simulate too.
    report.runReport(21, options, {}, nullptr, false, &household);
    EXPECT_EQ(household.rollbacks, rollbacks + 2) << "the other run replaced the record";
}

} // namespace
