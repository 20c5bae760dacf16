/*
 * Gives engine tests a fixed today, an in-memory household and a report to run over it, plus ways
 * to pick rows out of the result. A test fills the household, calls the run helper and then
 * searches the rows it keeps; a counting cache shows whether a result was handed over for storing.
 */
#pragma once

#include "FakeHousehold.h"

#include "finance/plans/Report.h"
#include "finance/plans/RunResultCache.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

// A run of the engine over the in-memory household, from a fixed first day.
namespace report_run {

inline const QDate Start(2027, 1, 1);

class ReportRun : public ::testing::Test
{
protected:
    void SetUp() override { Clock::setToday(Start); }
    // The clock is shared beyond this fixture, so the fixed day must not outlast the test.
    void TearDown() override { Clock::resetToday(); }

    ReportRows run(int plan, const QVariantMap &options = {}, const QDate &end = {})
    {
        return report.runReport(plan, options, end, nullptr, false, &household);
    }
    // The pointers lead into the caller's rows, so those must outlive the result and stay
    // unchanged.
    static QList<const ReportRow *> rowsOf(const ReportRows &rows, const QString &event)
    {
        QList<const ReportRow *> found;
        for (const ReportRow &row : rows)
            if (row.text(ReportRow::Text::OriginalEvent) == event)
                found << &row;
        return found;
    }
    static const ReportRow *paidOffRow(const ReportRows &rows, const QString &event)
    {
        for (const ReportRow &row : rows)
            if (row.text(ReportRow::Text::OriginalEvent) == event && row.flag(ReportRow::Flag::PaidOff))
                return &row;
        return nullptr;
    }

    fake::Household household;
    Report report;
};

// A cache that never answers and counts what it is given to keep.
class CountingCache : public RunResultCache
{
public:
    std::optional<Result> cachedResult(int, const QVariantMap &, const QDate &) override
    {
        return std::nullopt;
    }
    void storeResult(int, const QVariantMap &, const QDate &, const Result &) override { ++stores; }
    int stores = 0;
};

} // namespace report_run
