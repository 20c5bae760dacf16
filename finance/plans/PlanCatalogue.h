#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The 22 payment plans by number: their names, how they tend to perform, and their chart colour.
class PlanCatalogue
{
public:
    static constexpr int PlanCount = 22;
    static constexpr int UserDefinedOverpayment = 15;
    static constexpr int EvenSplit = 16;
    static constexpr int CashOnHand = 17;
    static constexpr int MinimumOnly = 21;

    // How plan choosers group the plans.
    enum Speed { BetterPerforming = 0, WorsePerforming = 1, Indeterminate = 2, MinimumOnlySpeed = 3 };

    static bool isPlan(int plan) { return plan >= 0 && plan < PlanCount; }
    static const QStringList &availableReports();
    // Empty for a number that names no plan.
    static QString nameOfReport(int plan);
    // Indeterminate for "no plan" (-1) and for any number that names no plan.
    static int speedOfReport(int plan);
    // Palette colours repeat every 18 plans.
    static QColor colorOfReport(int plan);
};
