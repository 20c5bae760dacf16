/*
 * Checks the exact text that validation errors are turned into, line breaks included. The fixture
 * builds objects whose labels come from their own values or from objects they link to. about makes
 * one error, with or without an object, and chain wraps several into one; the tests pass these to
 * CompoundError. The raw object pointers come from the document's context, so the fixture holds
 * the document as long as they are used.
 */
#include "DocumentFixture.h"

#include "document/CompoundError.h"

namespace {
// A small household whose objects the errors point at.
struct CompoundErrorFixture : DocumentFixture
{
    CompoundErrorFixture()
    {
        document = savedDocument(QStringLiteral("Errors.cvl3"));
        ObjectContext &context = *document->managedObjectContext();
        transfer = context.insertNewObject(QStringLiteral("Transfer"));
        // Order 4 is expected as "#5" in the labels, which count from one.
        transfer->setValue(qlonglong(4), QStringLiteral("order"));
        ManagedObject *debt = context.insertNewObject(QStringLiteral("Debt"));
        debt->setValue(QStringLiteral("Visa"), QStringLiteral("name"));
        ManagedObject *lineItem = context.insertNewObject(QStringLiteral("LineItem"));
        // The rate gets no name of its own; the "Visa" in its chained label is reached through the
        // line item and its debt.
        lineItem->setValue(QVariant::fromValue(debt), QStringLiteral("debt"));
        rate = context.insertNewObject(QStringLiteral("Rate"));
        rate->setValue(QVariant::fromValue(lineItem), QStringLiteral("envelope"));
        ManagedObject *transaction = context.insertNewObject(QStringLiteral("Transaction"));
        transaction->setValue(QStringLiteral("Rent"), QStringLiteral("name"));
        part = context.insertNewObject(QStringLiteral("TransactionLineItem"));
        part->setValue(QVariant::fromValue(transaction), QStringLiteral("transaction"));
        // The account is not inserted here, so the saved document must already hold at least one.
        account = objects(*document, QStringLiteral("Account")).first();
        account->setValue(QStringLiteral("Checking"), QStringLiteral("name"));
    }

    static Error about(const QString &message, ManagedObject *object)
    {
        QVariantMap info{{Error::LocalizedDescriptionKey, message}};
        // Without an object the key is left out altogether, which gives the case with no label.
        if (object)
            info.insert(Error::ValidationObjectKey, QVariant::fromValue(object));
        return Error(Error::CocoaDomain, Error::ValidationCode, info);
    }

    static Error chain(const QList<Error> &errors)
    {
        QVariantList list;
        for (const Error &e : errors)
            list.append(QVariant::fromValue(e));
        // The outer error has the same domain and code as a single one, so the list of details is
        // what sets it apart. Its own general message does not appear in the expected texts.
        return Error(Error::CocoaDomain, Error::ValidationCode,
                     {{Error::LocalizedDescriptionKey, Error::MultipleErrorsMessage},
                      {Error::DetailedErrorsKey, list}});
    }

    std::shared_ptr<CorvalenDocument> document;
    ManagedObject *transfer = nullptr;
    ManagedObject *rate = nullptr;
    ManagedObject *part = nullptr;
    ManagedObject *account = nullptr;
};
} // namespace

TEST_F(CompoundErrorFixture, ASingleErrorIsLabelledByItsKind)
{
    struct Case
    {
        ManagedObject *object;
        QString message;
    };
    // A single error names the kind of thing for the rate and the part, "Debt" and "Transaction
    // Line Item", where the chained form below gives "Visa" and "Rent". Without an object there is
    // neither a label nor a closing line break.
    const Case cases[] = {
        {transfer, QStringLiteral("\nTransfer - #5: Too much\n")},
        {rate, QStringLiteral("\nRate - Debt: Too much\n")},
        {part, QStringLiteral("\nTransactionLineItem - Transaction Line Item: Too much\n")},
        {account, QStringLiteral("\nAccount - Checking: Too much\n")},
        {nullptr, QStringLiteral("\nToo much")},
    };
    for (const Case &c : cases) {
        const Error compound =
            CompoundError::compoundMsgForError(about(QStringLiteral("Too much"), c.object));
        EXPECT_EQ(compound.code(), 1560);
        EXPECT_EQ(compound.domain(), Error::CocoaDomain);
        EXPECT_EQ(compound.localizedDescription(), c.message);
    }
}

TEST_F(CompoundErrorFixture, ChainedErrorsGiveOneLinePerDistinctFailure)
{
    // Five errors give four lines, because the rate's error is passed twice and printed once. Each
    // line but the last has a space before its line break.
    const Error error =
        chain({about(QStringLiteral("Needs a rate"), rate), about(QStringLiteral("Needs a rate"), rate),
               about(QStringLiteral("Bad order"), transfer), about(QStringLiteral("No name"), part),
               about(QStringLiteral("Loose end"), nullptr)});
    EXPECT_EQ(CompoundError::messageForError(error), QStringLiteral("\nRate - Visa: Needs a rate \n"
                                                                    "Transfer - #5: Bad order \n"
                                                                    "TransactionLineItem - Rent: No name \n"
                                                                    "Loose end\n"));
}

TEST_F(CompoundErrorFixture, ADeletedObjectSaysSo)
{
    // The name is still expected in the label, so it has to be readable after the deletion.
    document->managedObjectContext()->deleteObject(account);
    const Error error = chain({about(QStringLiteral("Still used"), account)});
    EXPECT_EQ(CompoundError::messageForError(error),
              QStringLiteral("\nAccount - Checking: Still used (was deleted)\n"));
}

TEST_F(CompoundErrorFixture, TheNullErrorStaysNull)
{
    // A null error must not be wrapped, or callers would see a failure where there was none.
    EXPECT_TRUE(CompoundError::compoundMsgForError(Error()).isNull());
}
