/*
 * Gives the totals their colours: green for money in, red for money out.
 */
#include "panes/ledger/LedgerTotalsRow.h"

#include "foundation/colors/ColorAdditions.h"

QColor LedgerTotalsRow::totalCreditsColor()
{
    return ColorAdditions::greenColor();
}

QColor LedgerTotalsRow::totalDebitsColor()
{
    return ColorAdditions::redColor();
}
