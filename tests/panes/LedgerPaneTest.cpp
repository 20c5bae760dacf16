#include "LedgerFixture.h"

#include "document/GradientBarView.h"
#include "widgets/ColoredOutlineView.h"
#include "widgets/ColoredTableView.h"
#include "widgets/FutureTransactionsTableView.h"

#include <QAbstractItemModelTester>
#include <QSplitter>

namespace {
struct LedgerPane : LedgerFixture
{
    LedgerPane() { openDemo(); }
};
} // namespace

TEST_F(LedgerPane, ShowsTheOutlineAndTheTransactions)
{
    savePlan();
    LedgerViewController pane(*document);
    QAbstractItemModelTester outline(pane.budgetTreeController(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester current(pane.transactionsArrayController()->arrangedModel(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal);
    show(pane);
    EXPECT_GT(pane.budgetTreeController()->rowCount(), 3);
    EXPECT_GT(pane.futureTransactionsController()->arrangedObjects().size(), 10);
    pane.view()->grab().save(QStringLiteral("/tmp/ledger/ledger-demo.png"));
}
