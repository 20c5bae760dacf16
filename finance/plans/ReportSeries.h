#pragma once

#include "platform/Decimal.h"

#include <QList>
#include <QStringList>

class ManagedObject;
class ObjectContext;
class ReportRowSeries;

// Month-by-month series of one run for the graph pane: one value per calendar month from the
// month of the first row to that of the last, each the value after the month's last row; a month
// without rows repeats the one before.
class ReportSeries
{
public:
    enum GraphType { Balances = 0, Interest = 1, InterestVersusPrincipal = 2, BankBalance = 3 };

    static inline const QString PrincipalLabel = QStringLiteral("Principal");
    static inline const QString InterestLabel = QStringLiteral("Interest");

    // What the graph pane draws. With the total alone, `series` holds just the total and the
    // legend is empty. For interest against principal, the legend is the two labels and `series`
    // holds the principal then the interest series. Otherwise the legend is the debts given, and
    // `series` holds one series per debt in that order (empty for a debt without rows).
    struct OverTime
    {
        QList<ManagedObject *> debts;
        QStringList labels;
        QList<QList<Decimal>> series;
    };

    // `rows` in date order, as every run returns them. `debts` is the legend for the per-debt
    // charts; matched to rows by name.
    static OverTime reportOverTimeFromReport(const ReportRowSeries &rows, int type, bool justTotal,
                                             const QList<ManagedObject *> &debts);
    // Every debt of the context, archived ones included, in their stored order.
    static QList<ManagedObject *> debtsInContext(const ObjectContext &context);
};
