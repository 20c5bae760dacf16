#pragma once

#include "widgets/filters/DateFilterButton.h"

// Limits the period of the ledger's historical spending totals.
class HistoricalReportFilterButton : public DateFilterButton
{
    Q_OBJECT
public:
    using DateFilterButton::DateFilterButton;

    FilterMenuContents filterMenuContents() const override;
};
