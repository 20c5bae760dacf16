#include "finance/TransactionTypes.h"
#include "finance/TransactionTypeArrayTransformer.h"
#include "finance/TransactionTypeTransformer.h"

#include <gtest/gtest.h>

namespace {

using T = TransactionTypes;

struct TypeCase
{
    int type;
    int direction;
    int sourceType;
    int destinationType;
    const char *name; // nullptr: no name
};

const TypeCase TypeTable[] = {
    {0, T::Incoming, 0, 0, "Deposit"},     {1, T::Outgoing, 1, 1, "Withdrawal"},
    {2, T::Outgoing, 5, 6, "Transfer"},    {3, T::Outgoing, 7, 8, "Payment"},
    {4, T::Outgoing, 4, 4, "Charge"},      {5, T::Outgoing, 9, 9, nullptr},
    {6, T::Incoming, 9, 9, nullptr},       {7, T::Outgoing, 9, 9, nullptr},
    {8, T::Incoming, 9, 9, nullptr},       {9, T::None, 9, 9, "Invalid"},
    {10, T::Outgoing, 10, 10, "Interest"}, {11, T::Incoming, 11, 11, "Cashback bonus"},
    {12, T::None, 9, 9, nullptr},          {-1, T::None, 9, 9, nullptr},
    {1000, T::None, 9, 9, nullptr},
};

TEST(TransactionTypes, DirectionsSideCodesAndNamesFollowTheTable)
{
    const TransactionTypeTransformer &names = TransactionTypeTransformer::shared();
    for (const TypeCase &c : TypeTable) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(T::directionOfType(c.type), c.direction);
        EXPECT_EQ(T::sourceTypeForType(c.type), c.sourceType);
        EXPECT_EQ(T::destinationTypeForType(c.type), c.destinationType);
        const QVariant name = names.transformedValue(c.type);
        if (c.name) {
            EXPECT_EQ(name.toString(), QString::fromLatin1(c.name));
            EXPECT_EQ(names.reverseTransformedValue(name).toInt(), c.type);
        } else {
            EXPECT_FALSE(name.isValid()) << name.toString().toStdString();
        }
    }
}

TEST(TransactionTypes, DirectedAmountsSeenFromEachSide)
{
    struct Case
    {
        int type;
        int source;      // directed amount of 250 for the source side
        int destination; // and for the destination side
    };
    const Case cases[] = {
        {T::Transfer, -250, 250},     {T::Payment, -250, 250},  {T::Deposit, 250, 250},
        {T::Withdrawal, -250, -250},  {T::Charge, -250, -250},  {T::Interest, -250, -250},
        {T::CashbackBonus, 250, 250}, {T::Invalid, -250, -250},
    };
    const Decimal amount(250);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(T::directedAmount(amount, T::directionOfType(T::sourceTypeForType(c.type))),
                  Decimal(c.source));
        EXPECT_EQ(T::directedAmount(amount, T::directionOfType(T::destinationTypeForType(c.type))),
                  Decimal(c.destination));
    }
}

TEST(TransactionTypes, WholeTransfersAndPaymentsAreOutgoingOnlyTheirSidesComeIn)
{
    EXPECT_FALSE(T::isIncoming(T::Transfer));
    EXPECT_FALSE(T::isIncoming(T::Payment));
    EXPECT_TRUE(T::isOutgoing(T::Transfer));
    EXPECT_TRUE(T::isIncoming(T::TransferDestination));
    EXPECT_TRUE(T::isIncoming(T::PaymentDestination));
    EXPECT_TRUE(T::isTargetted(T::Transfer));
    EXPECT_TRUE(T::isTargetted(T::Payment));
    EXPECT_FALSE(T::isTargetted(T::Deposit));
}

TEST(TransactionTypes, TransformerRefusesUnknownNamesAndNonNumbers)
{
    const TransactionTypeTransformer &names = TransactionTypeTransformer::shared();
    EXPECT_FALSE(names.reverseTransformedValue(QStringLiteral("deposit")).isValid());
    EXPECT_FALSE(names.reverseTransformedValue(QVariant()).isValid());
    EXPECT_FALSE(names.transformedValue(QStringLiteral("Transfer")).isValid());
    EXPECT_FALSE(names.transformedValue(QVariant()).isValid());
    EXPECT_EQ(TransactionTypeTransformer::transformationMap().size(), 8);
}

TEST(TransactionTypes, ArrayTransformerKeepsOrderAndDropsElementsWithoutCounterpart)
{
    const TransactionTypeArrayTransformer &lists = TransactionTypeArrayTransformer::shared();
    const QVariantList codes{4, 10, 11, 3, 2};
    const QVariantList names{"Charge", "Interest", "Cashback bonus", "Payment", "Transfer"};
    EXPECT_EQ(lists.transformedValue(codes).toList(), names);
    EXPECT_EQ(lists.reverseTransformedValue(names).toList(), codes);
    EXPECT_EQ(lists.transformedValue(QVariantList{}).toList(), QVariantList{});
    EXPECT_EQ(lists.transformedValue(QVariantList{0, 6, 1}).toList(),
              (QVariantList{"Deposit", "Withdrawal"}));
    EXPECT_EQ(lists.reverseTransformedValue(QVariantList{"Deposit", "Nope"}).toList(), QVariantList{0});
}

} // namespace
