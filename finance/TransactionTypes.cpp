#include "finance/TransactionTypes.h"

#include <array>

namespace {

using T = TransactionType;
using D = TransactionTypes::Direction;

struct TypeRow
{
    D direction;
    T sourceType;
    T destinationType;
};

constexpr std::array<TypeRow, 12> Table{{
    {D::Incoming, T::Deposit, T::Deposit},
    {D::Outgoing, T::Withdrawal, T::Withdrawal},
    {D::Outgoing, T::TransferSource, T::TransferDestination},
    {D::Outgoing, T::PaymentSource, T::PaymentDestination},
    {D::Outgoing, T::Charge, T::Charge},
    {D::Outgoing, T::Invalid, T::Invalid},
    {D::Incoming, T::Invalid, T::Invalid},
    {D::Outgoing, T::Invalid, T::Invalid},
    {D::Incoming, T::Invalid, T::Invalid},
    {D::None, T::Invalid, T::Invalid},
    {D::Outgoing, T::Interest, T::Interest},
    {D::Incoming, T::CashbackBonus, T::CashbackBonus},
}};

constexpr TypeRow Unknown{D::None, T::Invalid, T::Invalid};

const TypeRow &rowOf(TransactionType type)
{
    // Read as unsigned, so a negative code falls outside the table like a large one.
    const auto index = static_cast<unsigned>(TransactionTypes::stored(type));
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
    return direction == Direction::Incoming ? amount : Decimal() - amount;
}
