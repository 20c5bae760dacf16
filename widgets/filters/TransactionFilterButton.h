#pragma once

#include "widgets/filters/DateFilterButton.h"

// Limits the ledger's list of current transactions: which cleared transactions it keeps.
class TransactionFilterButton : public DateFilterButton
{
    Q_OBJECT
public:
    using DateFilterButton::DateFilterButton;

    FilterMenuContents filterMenuContents() const override;
};
