/*
 * Supplies the cleared-transaction choices through an override, returning a copy of a table built
 * once.
 */
#include "widgets/filters/TransactionFilterButton.h"

FilterMenuContents TransactionFilterButton::filterMenuContents() const
{
    // Positive values match the label's day limit, while 0 goes with all and -1 with none.
    static const FilterMenuContents periods = {
        {QStringLiteral("Include no cleared transactions"), -1},
        {QStringLiteral("Include all cleared transactions less than 7 days old"), 7},
        {QStringLiteral("Include all cleared transactions less than 30 days old"), 30},
        {QStringLiteral("Include all cleared transactions less than 60 days old"), 60},
        {QStringLiteral("Include all cleared transactions less than 90 days old"), 90},
        {QStringLiteral("Include all cleared transactions"), 0},
    };
    return periods;
}
