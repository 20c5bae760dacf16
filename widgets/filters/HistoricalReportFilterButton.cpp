/*
 * Offers a fixed list of periods, each value being a number of days with 0 for all time; the
 * labels depend on no state, so the list is built once.
 */
#include "widgets/filters/HistoricalReportFilterButton.h"

FilterMenuContents HistoricalReportFilterButton::filterMenuContents() const
{
    static const FilterMenuContents periods = {
        {QStringLiteral("Spending totals for last week"), 7},
        {QStringLiteral("Spending totals for last 30 days"), 30},
        {QStringLiteral("Spending totals for last 60 days"), 60},
        {QStringLiteral("Spending totals for last 90 days"), 90},
        {QStringLiteral("Spending totals for all time"), 0},
    };
    return periods;
}
