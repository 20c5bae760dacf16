/*
 * Runs the report engine over stored objects and compares the rows with sums small enough to do by
 * hand. The fixture fills a ledger with one active account holding 100 and one archived account.
 * Two tests clone that ledger, wrap the clone in a household and pass it to the run, while the
 * third passes none and lets the run get its copy from the document.
 */
#include "../LedgerHousehold.h"

#include "finance/plans/ContextHousehold.h"
#include "finance/plans/Report.h"

// The run over stored objects in a report context: accounts are the only items with their own
// step so far, which is enough to see items, accounts, totals and the end of the run at work.
namespace {

Decimal d(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

class ContextRun : public ::testing::Test
{
protected:
    ContextRun()
    {
        checking->setRepeatRule(RepeatRule::EveryMonth);
        checking->setCustomRepeatRule(RepeatRule::MonthlyOnDays);
        checking->setDaysOfMonth(1);
        checking->setRepeatMultiplier(1);
        // The fee of 24 a year is taken in monthly parts of 2, so the balance after one, two and
        // four rows is 98, 96 and 92.
        checking->setAnnualFee(d("24"));
        checking->setNextDate(QDate(2026, 4, 1));
        savings->setArchived(true);
        home.record(checking->primaryBudget(), TransactionType::Deposit, "100", QDate(2026, 3, 1));
    }

    // Clones the ledger, registers the clone as a report context and finds the active account's
    // twin in it by object id; `copy` becomes null if the clone has no such account. The household
    // gets the owning pointer along with the raw one, so the caller has no clone to keep.
    std::unique_ptr<ContextHousehold> scratch(ManagedAccountObject **copy)
    {
        auto context = home.context->cloneForReport();
        home.scope.registry.registerReportObjectContext(*context);
        *copy = dynamic_cast<ManagedAccountObject *>(context->objectWithId(checking->objectId()));
        ObjectContext *raw = context.get();
        return std::make_unique<ContextHousehold>(raw, std::move(context));
    }

    // Declared before the two accounts because their initialisers call it, and members are
    // initialised in order of declaration.
    LedgerHousehold home;
    ManagedAccountObject *checking = home.account(QStringLiteral("Checking"), 0);
    ManagedAccountObject *savings = home.account(QStringLiteral("Savings"), 1);
};

} // namespace

TEST_F(ContextRun, StoredItemsRunAndTheRealDocumentIsUntouched)
{
    ManagedAccountObject *copy = nullptr;
    std::unique_ptr<ContextHousehold> household = scratch(&copy);

    ASSERT_EQ(household->unarchivedActionItems().size(), 1) << "the archived account takes no part";
    // Archiving takes savings out of the items that run, yet it is still listed among the
    // accounts.
    EXPECT_EQ(household->accounts().size(), 2);
    EXPECT_FALSE(household->accounts().front()->isReceiving());
    EXPECT_EQ(household->totalDebt(), Decimal());

    Report report;
    // No debt at the start: every active item runs once, the wind-down pass once more, and the
    // rows are cut back to those before it.
    const ReportRows rows = report.runReport(21, {}, {}, nullptr, false, household.get());
    ASSERT_FALSE(report.reportError()) << report.reportError().localizedDescription().toStdString();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].date, QDate(2026, 4, 1));
    EXPECT_EQ(rows[0].text(ReportRow::Text::Event), "Interest paid on Checking");
    EXPECT_EQ(rows[0].money(ReportRow::Money::Amount), d("2"));
    EXPECT_EQ(rows[0].money(ReportRow::Money::AccountFinalBalance), d("98"));
    EXPECT_EQ(report.eventCount(), 2);
    EXPECT_EQ(checking->nextDate(), QDate(2026, 4, 1)) << "the document's own account never moved";
}

TEST_F(ContextRun, AnEndDateKeepsEveryMonth)
{
    ManagedAccountObject *copy = nullptr;
    std::unique_ptr<ContextHousehold> household = scratch(&copy);
    Report report;
    // The first of the month comes four times from 1 April to 15 July, so four fees of 2 leave 92.
    // Savings holds nothing, so total funds are the same 92.
    const ReportRows rows = report.runReport(4, {}, QDate(2026, 7, 15), nullptr, false, household.get());
    ASSERT_FALSE(report.reportError());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.last().date, QDate(2026, 7, 1));
    EXPECT_EQ(rows.last().money(ReportRow::Money::AccountFinalBalance), d("92"));
    EXPECT_EQ(rows.last().money(ReportRow::Money::TotalFunds), d("92"));
}

TEST_F(ContextRun, WithoutACopyTheRunAsksTheDocumentForOne)
{
    // A document whose copies are registered as report contexts, as the real one does.
    struct CopyingDocument : FakeDocumentServices
    {
        CopyingDocument(ObjectContext *context, ContextRegistry &registry)
            : FakeDocumentServices(context), registry(registry)
        {
        }
        std::unique_ptr<ObjectContext> newReportObjectContext() override
        {
            auto copy = FakeDocumentServices::newReportObjectContext();
            // The number is kept, not the pointer, because the copy is gone by the time the test
            // asks the registry about it.
            serial = copy->serial();
            registry.registerReportObjectContext(*copy);
            return copy;
        }
        ContextRegistry &registry;
        uint64_t serial = 0;
    } document(home.context.get(), home.scope.registry);

    Report report;
    report.setDocument(&document);
    const ReportRows rows = report.runReport(4, {}, QDate(2026, 5, 15), nullptr, false);
    ASSERT_FALSE(report.reportError());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.last().money(ReportRow::Money::AccountFinalBalance), d("96"));
    EXPECT_FALSE(home.scope.registry.isReportContextSerial(document.serial)) << "the copy is released";
}
