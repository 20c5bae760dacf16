#include "finance/TransactionTypes.h"

#include <array>

namespace {

struct TypeRow
{
    int direction;
    int sourceType;
    int destinationType;
};

using T = TransactionTypes;
constexpr std::array<TypeRow, 12> Table{{
    {T::Incoming, T::Deposit, T::Deposit},
    {T::Outgoing, T::Withdrawal, T::Withdrawal},
    {T::Outgoing, T::TransferSource, T::TransferDestination},
    {T::Outgoing, T::PaymentSource, T::PaymentDestination},
    {T::Outgoing, T::Charge, T::Charge},
    {T::Outgoing, T::Invalid, T::Invalid},
    {T::Incoming, T::Invalid, T::Invalid},
    {T::Outgoing, T::Invalid, T::Invalid},
    {T::Incoming, T::Invalid, T::Invalid},
    {T::None, T::Invalid, T::Invalid},
    {T::Outgoing, T::Interest, T::Interest},
    {T::Incoming, T::CashbackBonus, T::CashbackBonus},
}};

constexpr TypeRow Unknown{T::None, T::Invalid, T::Invalid};

const TypeRow &rowOf(int type)
{
    // Read as unsigned, so a negative code falls outside the table like a large one.
    const auto index = static_cast<unsigned>(type);
    return index < Table.size() ? Table[index] : Unknown;
}

} // namespace

int TransactionTypes::directionOfType(int type)
{
    return rowOf(type).direction;
}

int TransactionTypes::sourceTypeForType(int type)
{
    return rowOf(type).sourceType;
}

int TransactionTypes::destinationTypeForType(int type)
{
    return rowOf(type).destinationType;
}

Decimal TransactionTypes::directedAmount(const Decimal &amount, int direction)
{
    return direction == Incoming ? amount : Decimal() - amount;
}
