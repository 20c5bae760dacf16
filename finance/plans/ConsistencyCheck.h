#pragma once

#include "finance/plans/ReportRow.h"

// Proves that every debt's and account's balance carries on from one row to the next.
class ConsistencyCheck
{
public:
    static bool consistencyCheckReportRows(const ReportRows &rows);
};
