#pragma once

#include "finance/TransactionType.h"
#include "platform/Decimal.h"

// How each transaction type moves money, and the one place a type meets the integer a document
// stores for it.
class TransactionTypes
{
public:
    enum class Direction { None = 0, Incoming = 1, Outgoing = 2 };

    // Any stored integer, also one that names no type: such a value stays what it was, so a check
    // can still see and refuse it, and every table below treats it as unknown.
    static constexpr TransactionType fromStored(int code) { return static_cast<TransactionType>(code); }
    static constexpr int stored(TransactionType type) { return static_cast<int>(type); }

    // Types outside the table (negative ones included) have no direction and the invalid side type.
    static Direction directionOfType(TransactionType type);
    static TransactionType sourceTypeForType(TransactionType type);
    static TransactionType destinationTypeForType(TransactionType type);
    // Positive when money comes in; any other direction, none included, counts as money going out.
    [[nodiscard]] static Decimal directedAmount(const Decimal &amount, Direction direction);

    // Transfers and payments, the only types with a destination envelope.
    static bool isTargetted(TransactionType type)
    {
        return type == TransactionType::Transfer || type == TransactionType::Payment;
    }
    static bool isIncoming(TransactionType type) { return directionOfType(type) == Direction::Incoming; }
    static bool isOutgoing(TransactionType type) { return directionOfType(type) == Direction::Outgoing; }
};
