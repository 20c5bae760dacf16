/*
 * Checks how validation errors collect in a slot owned by the caller. The first append fills an
 * empty slot with a plain error; later ones turn it into a compound whose details stay a flat
 * list, newest first. The append calls also return the error now in the slot, and with no slot
 * they return a null error. Readers take the list back through detailedErrors, whichever list type
 * holds it.
 */
#include "platform/Error.h"

#include <gtest/gtest.h>

namespace {
// Reduces errors to their texts in list order, so one comparison checks both content and order.
QStringList descriptions(const QList<Error> &errors)
{
    QStringList texts;
    for (const Error &error : errors)
        texts.append(error.localizedDescription());
    return texts;
}
} // namespace

TEST(Error, FirstMessageGoesIntoAnEmptySlotAsAPlainValidationError)
{
    // A default-constructed error stands for "nothing wrong yet".
    Error slot;
    const Error returned = Error::errorByAppendingMessage(QStringLiteral("Name is required"), &slot);

    EXPECT_EQ(returned, slot);
    EXPECT_EQ(slot.domain(), Error::CocoaDomain);
    EXPECT_EQ(slot.code(), Error::ValidationCode);
    EXPECT_EQ(slot.localizedDescription(), QStringLiteral("Name is required"));
    EXPECT_FALSE(slot.isCompound());
    EXPECT_TRUE(slot.detailedErrors().isEmpty());
}

TEST(Error, ThreeMessagesChainNewestFirstWithoutNesting)
{
    Error slot;
    Error::errorByAppendingMessage(QStringLiteral("first"), &slot);
    Error::errorByAppendingMessage(QStringLiteral("second"), &slot);
    // The slot is already a compound of second and first, so the third must join that list;
    // wrapping it would leave a compound inside a compound.
    const Error returned = Error::errorByAppendingMessage(QStringLiteral("third"), &slot);

    EXPECT_EQ(returned, slot);
    EXPECT_EQ(slot.domain(), Error::CocoaDomain);
    EXPECT_EQ(slot.code(), Error::ValidationCode);
    EXPECT_EQ(slot.localizedDescription(), QStringLiteral("Multiple chained errors occurred"));
    EXPECT_EQ(descriptions(slot.detailedErrors()),
              (QStringList{QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")}));
    for (const Error &error : slot.detailedErrors())
        EXPECT_FALSE(error.isCompound());
}

TEST(Error, AppendedDictionaryKeepsTheValidationObject)
{
    // A plain error already in the slot becomes the last entry of the new chain.
    Error slot = Error::withMessage(QStringLiteral("earlier"));
    Error::errorByAppendingDictionary({{Error::LocalizedDescriptionKey, QStringLiteral("bad rate")},
                                       {Error::ValidationObjectKey, QStringLiteral("Visa")}},
                                      &slot);

    const QList<Error> chain = slot.detailedErrors();
    ASSERT_EQ(chain.size(), 2);
    EXPECT_EQ(chain[0].userInfo().value(Error::ValidationObjectKey).toString(), QStringLiteral("Visa"));
    EXPECT_EQ(chain[1].localizedDescription(), QStringLiteral("earlier"));
}

TEST(Error, NullSlotRecordsNothing)
{
    EXPECT_TRUE(Error::errorByAppendingMessage(QStringLiteral("lost"), nullptr).isNull());
    // The description is not even text, but without a slot the result is null all the same.
    EXPECT_TRUE(Error::errorByAppendingDictionary({{Error::LocalizedDescriptionKey, 1}}, nullptr).isNull());
}

TEST(Error, DetailedErrorsReadAGenericListToo)
{
    // A list of variants is a different stored type from a list of errors, so reading it takes a
    // conversion per element.
    const QVariantList generic{QVariant::fromValue(Error::withMessage(QStringLiteral("a"))),
                               QVariant::fromValue(Error::withMessage(QStringLiteral("b")))};
    const Error compound(Error::CocoaDomain, Error::ValidationCode, {{Error::DetailedErrorsKey, generic}});

    EXPECT_EQ(descriptions(compound.detailedErrors()),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}
