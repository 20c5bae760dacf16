#pragma once

#include "finance/plans/DebtStepSubject.h"
#include "finance/plans/EventOptions.h"
#include "finance/plans/ReportRow.h"

// What a debt does when the run reaches its due date: interest, the minimum, the plan's amount,
// the payment across the line items, the overpayment and the report row. Each stage is its own
// function over the step's state so that it can be checked alone.
class DebtSimulationStep
{
public:
    struct State
    {
        QDate date;
        int plan = -1;
        EventOptions options;

        Decimal startBalance;
        Decimal accountStartBalance;
        DebtStepSubject::InterestDictionary interestDictionary;
        Decimal interest;       // rounded sum of the dictionary
        Decimal minimum;        // m: with escrow and fees
        Decimal interimBalance; // after interest
        Decimal planned;        // P
        bool payoff = false;
        Decimal total;   // T, fees included
        Decimal fees;    // f
        Decimal payment; // x, to the line items
        Decimal overpayment;
    };

    // The whole step; no rows when the balance is not above 0.
    static QList<ReportRow> perform(DebtStepSubject &debt, const QDate &date, int plan,
                                    const EventOptions &options);

    static void start(DebtStepSubject &debt, State &state);
    static void accrueInterest(DebtStepSubject &debt, State &state);
    static void choosePlanAmount(DebtStepSubject &debt, State &state);
    // Raises EscrowException when the planned payment does not cover the escrow.
    static void checkEscrow(const DebtStepSubject &debt, const State &state);
    static Decimal truncated(const Decimal &amount, int rounding);
    static void settlePayment(DebtStepSubject &debt, State &state);
    // Withdraws x + f and pays the line items in order; raises OverpaymentException when the
    // line items cannot take all of x.
    static void pay(DebtStepSubject &debt, const State &state);
    static ReportRow row(const DebtStepSubject &debt, const State &state);

    static QString escrowReason(const QString &debtName, const Decimal &payment, const Decimal &escrow);
};
