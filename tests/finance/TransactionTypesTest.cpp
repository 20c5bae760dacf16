/*
 * Fixes the rules attached to transaction types: the integer stored for each, its direction, the
 * types of its two sides, its display name and the sign it gives an amount. A table of stored
 * codes drives the main test, and a second table ties the enumerators to those codes. The
 * remaining tests cover signed amounts and the two transformers, which turn codes into names and
 * back, singly or in lists.
 */
#include "finance/TransactionTypes.h"
#include "finance/TransactionTypeArrayTransformer.h"
#include "finance/TransactionTypeTransformer.h"

#include <gtest/gtest.h>

namespace {

using T = TransactionTypes;
using Type = TransactionType;
using Direction = TransactionTypes::Direction;

// Stored codes, so the table also pins the integer each type is written as.
struct TypeCase
{
    // An int and not the enum, so that the table can also hold codes that belong to no type.
    int type;
    Direction direction;
    int sourceType;
    int destinationType;
    const char *name; // nullptr: no name
};

// Two-sided types split into side types: Transfer (2) into 5 and 6, Payment (3) into 7 and 8.
// One-sided types such as Deposit are their own source and destination. The side types have a
// direction but no name, and asking for their sides gives 9, Invalid. Unknown codes such as 12, -1
// and 1000 have no direction and also give 9.
const TypeCase TypeTable[] = {
    {0, Direction::Incoming, 0, 0, "Deposit"},     {1, Direction::Outgoing, 1, 1, "Withdrawal"},
    {2, Direction::Outgoing, 5, 6, "Transfer"},    {3, Direction::Outgoing, 7, 8, "Payment"},
    {4, Direction::Outgoing, 4, 4, "Charge"},      {5, Direction::Outgoing, 9, 9, nullptr},
    {6, Direction::Incoming, 9, 9, nullptr},       {7, Direction::Outgoing, 9, 9, nullptr},
    {8, Direction::Incoming, 9, 9, nullptr},       {9, Direction::None, 9, 9, "Invalid"},
    {10, Direction::Outgoing, 10, 10, "Interest"}, {11, Direction::Incoming, 11, 11, "Cashback bonus"},
    {12, Direction::None, 9, 9, nullptr},          {-1, Direction::None, 9, 9, nullptr},
    {1000, Direction::None, 9, 9, nullptr},
};

TEST(TransactionTypes, DirectionsSideCodesAndNamesFollowTheTable)
{
    const TransactionTypeTransformer &names = TransactionTypeTransformer::shared();
    for (const TypeCase &c : TypeTable) {
        SCOPED_TRACE(c.type);
        const TransactionType type = T::fromStored(c.type);
        // An unknown code survives the round trip: 1000 comes back as 1000 and is not turned into
        // Invalid, so reading and writing a document does not alter it.
        EXPECT_EQ(T::stored(type), c.type);
        EXPECT_EQ(T::directionOfType(type), c.direction);
        EXPECT_EQ(T::stored(T::sourceTypeForType(type)), c.sourceType);
        EXPECT_EQ(T::stored(T::destinationTypeForType(type)), c.destinationType);
        const QVariant name = names.transformedValue(c.type);
        if (c.name) {
            EXPECT_EQ(name.toString(), QString::fromLatin1(c.name));
            // The reverse lookup is tried only for named types, since the others have no text to
            // start from.
            EXPECT_EQ(names.reverseTransformedValue(name).toInt(), c.type);
        } else {
            EXPECT_FALSE(name.isValid()) << name.toString().toStdString();
        }
    }
}

// The table above works with numbers alone and would not notice two enumerators trading places.
// Here each enumerator is tied to its code, because a changed code would give stored documents
// another meaning.
TEST(TransactionTypes, EachTypeKeepsTheIntegerDocumentsStoreForIt)
{
    const std::pair<TransactionType, int> codes[] = {
        {Type::Deposit, 0},
        {Type::Withdrawal, 1},
        {Type::Transfer, 2},
        {Type::Payment, 3},
        {Type::Charge, 4},
        {Type::TransferSource, 5},
        {Type::TransferDestination, 6},
        {Type::PaymentSource, 7},
        {Type::PaymentDestination, 8},
        {Type::Invalid, 9},
        {Type::Interest, 10},
        {Type::CashbackBonus, 11},
    };
    for (const auto &[type, code] : codes) {
        EXPECT_EQ(T::stored(type), code);
        EXPECT_EQ(T::fromStored(code), type);
    }
}

// The sign comes from the direction of the side, not of the whole type. For a Transfer of 250 the
// source side is outgoing and gives -250, while the destination side is incoming and gives 250.
// Invalid has no direction and still gives -250, so only an incoming direction leaves the amount
// positive.
TEST(TransactionTypes, DirectedAmountsSeenFromEachSide)
{
    struct Case
    {
        TransactionType type;
        int source;      // directed amount of 250 for the source side
        int destination; // and for the destination side
    };
    const Case cases[] = {
        {Type::Transfer, -250, 250},     {Type::Payment, -250, 250},  {Type::Deposit, 250, 250},
        {Type::Withdrawal, -250, -250},  {Type::Charge, -250, -250},  {Type::Interest, -250, -250},
        {Type::CashbackBonus, 250, 250}, {Type::Invalid, -250, -250},
    };
    const Decimal amount(250);
    for (const Case &c : cases) {
        SCOPED_TRACE(T::stored(c.type));
        EXPECT_EQ(T::directedAmount(amount, T::directionOfType(T::sourceTypeForType(c.type))),
                  Decimal(c.source));
        EXPECT_EQ(T::directedAmount(amount, T::directionOfType(T::destinationTypeForType(c.type))),
                  Decimal(c.destination));
    }
}

// A transfer or payment taken as a whole counts as outgoing, so code that wants the receiving view
// must first ask for the destination type. Being targetted means having a destination, which a
// deposit lacks.
TEST(TransactionTypes, WholeTransfersAndPaymentsAreOutgoingOnlyTheirSidesComeIn)
{
    EXPECT_FALSE(T::isIncoming(Type::Transfer));
    EXPECT_FALSE(T::isIncoming(Type::Payment));
    EXPECT_TRUE(T::isOutgoing(Type::Transfer));
    EXPECT_TRUE(T::isIncoming(Type::TransferDestination));
    EXPECT_TRUE(T::isIncoming(Type::PaymentDestination));
    EXPECT_TRUE(T::isTargetted(Type::Transfer));
    EXPECT_TRUE(T::isTargetted(Type::Payment));
    EXPECT_FALSE(T::isTargetted(Type::Deposit));
}

// Names must match exactly, including case, so "deposit" is refused although "Deposit" is known. A
// failed lookup gives an invalid QVariant in both directions, which callers can tell apart from
// code 0, a Deposit.
TEST(TransactionTypes, TransformerRefusesUnknownNamesAndNonNumbers)
{
    const TransactionTypeTransformer &names = TransactionTypeTransformer::shared();
    EXPECT_FALSE(names.reverseTransformedValue(QStringLiteral("deposit")).isValid());
    EXPECT_FALSE(names.reverseTransformedValue(QVariant()).isValid());
    EXPECT_FALSE(names.transformedValue(QStringLiteral("Transfer")).isValid());
    EXPECT_FALSE(names.transformedValue(QVariant()).isValid());
    // Eight is the number of rows in TypeTable that have a name.
    EXPECT_EQ(TransactionTypeTransformer::transformationMap().size(), 8);
}

TEST(TransactionTypes, ArrayTransformerKeepsOrderAndDropsElementsWithoutCounterpart)
{
    const TransactionTypeArrayTransformer &lists = TransactionTypeArrayTransformer::shared();
    // The codes are deliberately unsorted, so a result sorted by code or by name would fail in
    // either direction.
    const QVariantList codes{4, 10, 11, 3, 2};
    const QVariantList names{"Charge", "Interest", "Cashback bonus", "Payment", "Transfer"};
    EXPECT_EQ(lists.transformedValue(codes).toList(), names);
    EXPECT_EQ(lists.reverseTransformedValue(names).toList(), codes);
    EXPECT_EQ(lists.transformedValue(QVariantList{}).toList(), QVariantList{});
    // Code 6 has no name and is left out, so three codes give two names. Positions in the result
    // therefore need not line up with those in the input.
    EXPECT_EQ(lists.transformedValue(QVariantList{0, 6, 1}).toList(),
              (QVariantList{"Deposit", "Withdrawal"}));
    // The same holds in reverse: the unknown name leaves no gap or placeholder, only the code 0
    // for "Deposit".
    EXPECT_EQ(lists.reverseTransformedValue(QVariantList{"Deposit", "Nope"}).toList(), QVariantList{0});
}

} // namespace
