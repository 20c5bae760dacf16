#pragma once

#include "platform/Decimal.h"

// The ledger's type codes and how each one moves money. A transaction stores one of the
// transaction codes; the side codes (5 to 8) stand for how a transfer or payment looks from each
// of its two envelopes and never appear as a stored type.
class TransactionTypes
{
public:
    enum Code {
        Deposit = 0,
        Withdrawal = 1,
        Transfer = 2,
        Payment = 3,
        Charge = 4,
        TransferSource = 5,
        TransferDestination = 6,
        PaymentSource = 7,
        PaymentDestination = 8,
        Invalid = 9,
        Interest = 10,
        CashbackBonus = 11,
    };
    enum Direction { None = 0, Incoming = 1, Outgoing = 2 };

    // Codes outside the table (negative ones included) have no direction and the invalid side code.
    static int directionOfType(int type);
    static int sourceTypeForType(int type);
    static int destinationTypeForType(int type);
    // Positive when money comes in; any other direction, none included, counts as money going out.
    [[nodiscard]] static Decimal directedAmount(const Decimal &amount, int direction);

    // Transfers and payments, the only types with a destination envelope.
    static bool isTargetted(int type) { return type == Transfer || type == Payment; }
    static bool isIncoming(int type) { return directionOfType(type) == Incoming; }
    static bool isOutgoing(int type) { return directionOfType(type) == Outgoing; }
};
