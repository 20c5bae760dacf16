#pragma once

#include "platform/Decimal.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QVariantMap>
#include <optional>

class ManagedDebtObject;
class ManagedObject;

// The selected debt turned into plain values on the main thread, so that no stored object ever
// crosses to the amortization job's thread. The projection carries the debt, its line items and
// their rate periods and minimum rules; the saved-plan table carries the debt's planned payments
// and interest by day.
struct AmortizationSnapshot
{
    enum Selection { Projection = 0, SavedPlan = 1 };

    // One day of the table before its running balance: what was paid and what interest was added.
    struct Day
    {
        Decimal interest;
        Decimal payment;
    };
    using Days = QMap<QDate, Day>;

    struct LineItem
    {
        QVariantMap attributes;
        Decimal balance; // the audited balance
        QList<QVariantMap> rates;
        QList<QVariantMap> minimumFees;
        // Where its balance goes at its sunset: another line item of the debt, by position.
        std::optional<int> sunsetDestination;
    };

    int selection = Projection;
    Decimal balance;
    QVariantMap debt;
    QList<LineItem> lineItems;
    Days days;

    // Main thread only: they read the document's objects.
    static AmortizationSnapshot projection(ManagedDebtObject &debt);
    static AmortizationSnapshot savedPlan(ManagedDebtObject &debt);
    // Every attribute by name, missing values left out.
    static QVariantMap attributesOf(const ManagedObject &object);
};
