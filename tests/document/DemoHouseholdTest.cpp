/*
 * Checks the demo household in both its forms: the file that createDemoFile writes out, and the
 * items that DemoHousehold::build puts into a new document. Either one then passes through the
 * ordinary opening or saving, and its balances are compared with known totals. Figures that are
 * not stored are checked after a reopening, once the event loop has run.
 */
#include "DocumentFixture.h"

#include "document/DemoHousehold.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "foundation/DataModel.h"

#include <QCoreApplication>
#include <QFileInfo>

using DemoHouseholdTest = DocumentFixture;

TEST_F(DemoHouseholdTest, TheCompiledInDemoOpensWithEveryKindOfItemAndNothingToAudit)
{
    const QString copy = delegate.createDemoFile();
    ASSERT_TRUE(QFileInfo::exists(copy)) << "the demo resource is missing";
    Error error;
    std::shared_ptr<CorvalenDocument> demo = CorvalenDocument::openDocument(copy, &error);
    ASSERT_TRUE(demo) << error.localizedDescription().toStdString();
    EXPECT_EQ(objects(*demo, DataModel::Account).size(), 2);
    EXPECT_GE(objects(*demo, DataModel::Debt).size(), 4);
    EXPECT_GE(objects(*demo, DataModel::Income).size(), 2);
    EXPECT_GE(objects(*demo, DataModel::Expense).size(), 4);
    EXPECT_EQ(objects(*demo, DataModel::Transfer).size(), 1);
    EXPECT_GE(objects(*demo, DataModel::Budget).size(), 4);
    EXPECT_TRUE(demo->metadataValueForKey(QStringLiteral("auditedBalances")).toBool());

    // A promotional debt is recognised by an envelope that is a line item with more than one rate,
    // which is what a rate that changes over time needs. One such debt is enough.
    bool promotional = false;
    Decimal owed;
    for (ManagedObject *object : objects(*demo, DataModel::Debt)) {
        auto *debt = dynamic_cast<ManagedDebtObject *>(object);
        owed += debt->balance();
        for (ManagedObject *envelope : debt->envelopes())
            if (auto *item = dynamic_cast<ManagedLineItem *>(envelope); item && item->rates().size() > 1)
                promotional = true;
    }
    EXPECT_TRUE(promotional);
    EXPECT_EQ(owed, Decimal::parse(u"35400.00"));
    // The document lets go of the file before the copy is deleted.
    demo.reset();
    QFile::remove(copy);
}

TEST_F(DemoHouseholdTest, BuiltIntoANewDocumentItsBalancesAreItsLedgers)
{
    Error error;
    auto document = CorvalenDocument::newDocument(&error);
    // A fixed date keeps the ledger amounts independent of the day the test runs.
    DemoHousehold::build(*document->managedObjectContext(), QDate(2026, 3, 10));
    // The new document started with a seeded account of order 0, so finding this one first shows
    // that build does not leave the seed ahead of it.
    auto *checking = dynamic_cast<ManagedAccountObject *>(
        document->managedObjectContext()->fetch(DataModel::Account, {}, {SortDescriptor("order")}).first());
    EXPECT_EQ(checking->name(), QStringLiteral("Everyday Checking"));
    // 2,140.00 in the account's own budget plus 180.00 and 300.00 in its other budgets.
    EXPECT_EQ(checking->balance(), Decimal::parse(u"2620.00"));
    ASSERT_TRUE(document->saveDocumentAs(path(QStringLiteral("Demo.cvl3")), &error))
        << error.localizedDescription().toStdString();
}

TEST_F(DemoHouseholdTest, ReopenedItsDebtsCountTheMinimumsComingDue)
{
    Error error;
    {
        auto document = CorvalenDocument::newDocument(&error);
        // Built around today, unlike the test above, so that payments fall due inside the window
        // measured from today below.
        DemoHousehold::build(*document->managedObjectContext(), Clock::today());
        ASSERT_TRUE(document->saveDocumentAs(path(QStringLiteral("Demo.cvl3")), &error))
            << error.localizedDescription().toStdString();
    }
    std::shared_ptr<CorvalenDocument> reopened =
        CorvalenDocument::openDocument(path(QStringLiteral("Demo.cvl3")), &error);
    ASSERT_TRUE(reopened) << error.localizedDescription().toStdString();
    // The upcoming minimums are not stored: they are worked out once the document has settled.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();

    // The amount runs to today plus the configured number of days, whatever the method's name
    // suggests about months.
    const QDate limit =
        Clock::today().addDays(UserDefaults::standard().intValue(ManagedDebtObject::SnapshotDurationSetting));
    Decimal upcoming;
    for (ManagedObject *object : objects(*reopened, DataModel::Debt)) {
        auto *debt = dynamic_cast<ManagedDebtObject *>(object);
        EXPECT_EQ(debt->amountToEndOfMonth(), debt->amountUntil(limit)) << debt->name().toStdString();
        upcoming += debt->amountToEndOfMonth();
    }
    // Without this, the comparison in the loop would also pass if both sides were zero for every
    // debt.
    EXPECT_GT(upcoming, Decimal());
}
