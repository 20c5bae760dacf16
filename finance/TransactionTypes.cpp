/*
 * Answers questions about a type from one constant table indexed by its stored integer. Direction
 * and side types come from the same row, and codes outside the table share a fallback row. Lookups
 * can be chained: the source type of a transfer has a row of its own, whose direction tells how
 * the source envelope is affected.
 */
#include "finance/TransactionTypes.h"

#include <array>

namespace {

using Direction = TransactionTypes::Direction;

struct TypeRow
{
    Direction direction;
    TransactionType sourceType;
    TransactionType destinationType;
};

// Row order must follow the enum's integers, since the position is the key. Transfer, 2, finds the
// third row; its destination type, 6, finds the seventh, which is incoming.
constexpr std::array<TypeRow, 12> Table{{
    {Direction::Incoming, TransactionType::Deposit, TransactionType::Deposit},
    {Direction::Outgoing, TransactionType::Withdrawal, TransactionType::Withdrawal},
    {Direction::Outgoing, TransactionType::TransferSource, TransactionType::TransferDestination},
    {Direction::Outgoing, TransactionType::PaymentSource, TransactionType::PaymentDestination},
    {Direction::Outgoing, TransactionType::Charge, TransactionType::Charge},
    {Direction::Outgoing, TransactionType::Invalid, TransactionType::Invalid},
    {Direction::Incoming, TransactionType::Invalid, TransactionType::Invalid},
    {Direction::Outgoing, TransactionType::Invalid, TransactionType::Invalid},
    {Direction::Incoming, TransactionType::Invalid, TransactionType::Invalid},
    {Direction::None, TransactionType::Invalid, TransactionType::Invalid},
    {Direction::Outgoing, TransactionType::Interest, TransactionType::Interest},
    {Direction::Incoming, TransactionType::CashbackBonus, TransactionType::CashbackBonus},
}};

constexpr TypeRow Unknown{Direction::None, TransactionType::Invalid, TransactionType::Invalid};

const TypeRow &rowOf(TransactionType type)
{
    // Read as unsigned, so a negative code falls outside the table like a large one.
    const auto index = static_cast<unsigned>(TransactionTypes::stored(type));
    // As unsigned, -1 is a huge number and fails the bound just as 12 does.
    return index < Table.size() ? Table[index] : Unknown;
}

} // namespace

TransactionTypes::Direction TransactionTypes::directionOfType(TransactionType type)
{
    return rowOf(type).direction;
}

TransactionType TransactionTypes::sourceTypeForType(TransactionType type)
{
    return rowOf(type).sourceType;
}

TransactionType TransactionTypes::destinationTypeForType(TransactionType type)
{
    return rowOf(type).destinationType;
}

Decimal TransactionTypes::directedAmount(const Decimal &amount, Direction direction)
{
    // An amount of 25 stays 25 when incoming and becomes -25 otherwise.
    return direction == Direction::Incoming ? amount : Decimal() - amount;
}
