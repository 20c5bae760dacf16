#pragma once

#include "panes/amortization/AmortizationRow.h"
#include "panes/amortization/AmortizationSnapshot.h"

#include <QList>
#include <QString>

// Turns the days of a projection or of the saved plan into the table's rows, and says what the
// status line above the table reads.
class AmortizationSchedule
{
public:
    static inline const QString CannotBePaidOffText =
        QStringLiteral("Cannot be paid off with minimum payment plan ");
    static inline const QString DisabledText = QStringLiteral("DISABLED");

    // Dates ascending; each row's balance is the previous one (the first: `startingBalance`)
    // plus the day's interest minus its payment.
    static QList<AmortizationRow> rows(const Decimal &startingBalance,
                                       const AmortizationSnapshot::Days &days);
    // "Paid off on <date>, <interest> interest " when the last row leaves nothing owed; a table
    // that ends with money still owed says how much is left on its last day; "" without rows.
    static QString statusText(const QList<AmortizationRow> &rows);
};
