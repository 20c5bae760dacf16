#pragma once

#include "platform/Decimal.h"

#include <QColor>
#include <QString>
#include <optional>

// One row of the ledger's historical totals: the money in and out under one transaction name.
// Both totals are positive; the net is the size of their difference, coloured by its sign.
struct LedgerTotalsRow
{
    QString name;
    Decimal totalCredits;
    Decimal totalDebits;
    Decimal netTotal;
    std::optional<QColor> netTotalColor; // none when in and out are equal

    // The list sorts by this.
    const QString &order() const { return name; }
    static QColor totalCreditsColor();
    static QColor totalDebitsColor();
};
