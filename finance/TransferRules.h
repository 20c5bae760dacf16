#pragma once

#include "platform/Decimal.h"

#include <QStringList>
#include <optional>

// How much one occurrence of a transfer moves, decided afresh from the day's balances. Kept apart
// from the stored transfer so the eight rules can be read, and checked, as one table.
class TransferRules
{
public:
    enum Rule {
        ExactAmount = 0,
        AtLeast = 1,
        AtMost = 2,
        ExactIfPossible = 3,
        LeavingAmount = 4,
        DestinationAtLeast = 5,
        DestinationAtMost = 6,
        DestinationExactly = 7,
    };

    // What the rule reads on the day of the occurrence.
    struct Balances
    {
        Decimal sourceBalance;
        Decimal sourceMinimumBalance;
        Decimal destinationBalance;
    };

    struct Outcome
    {
        Decimal amount;
        // The part beyond what the rule requires, which a run may take back when money runs short.
        Decimal overpayment;
    };

    static const QStringList &titles();
    // The title of the rule, the first one for a value outside the table.
    static QString title(int rule);
    // What the transfer owes its source whatever the balances: X for the first two rules, else 0.
    static Decimal minimumAmount(int rule, const Decimal &x);
    // The source's balance above its minimum balance, never below 0.
    static Decimal availableFunds(const Balances &balances);
    // The rule's amount for these balances. `cap`, the run's per-event amount, only ever lowers it.
    static Outcome outcome(int rule, const Decimal &x, const Balances &balances,
                           const std::optional<Decimal> &cap = std::nullopt);

private:
    static Decimal ruleAmount(int rule, const Decimal &x, const Balances &balances);
    static Decimal overpayment(int rule, const Decimal &x, const Decimal &amount, const Balances &balances);
};
