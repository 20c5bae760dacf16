/*
 * Checks that the ledger pane shows the household and keeps up with it: outline, transaction
 * lists, status line, charts and totals. The tests open the demo household, show a pane on it,
 * change something through the pane, the document or another pane, and look at what the pane shows
 * afterwards. What has to outlast a pane, such as expanded rows, the outline's width and the
 * chosen chart, is kept in the document's metadata, so several tests read it there or build a
 * second pane on the same document. Where timing matters, a check comes before the next event pass
 * on purpose.
 */
#include "LedgerFixture.h"

#include "document/GradientBarView.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/MoneyProxy.h"
#include "panes/ArrayController.h"
#include "panes/DebtViewController.h"
#include "panes/ledger/LedgerChartPanel.h"
#include "panes/ledger/LedgerOutlineMemory.h"
#include "widgets/ColoredOutlineView.h"
#include "widgets/ColoredTableView.h"
#include "widgets/FutureTransactionsTableView.h"
#include "widgets/charts/BarGraph.h"
#include "widgets/charts/GraphMouseEvent.h"
#include "widgets/charts/LineGraph.h"
#include "widgets/filters/ChartFilterButton.h"
#include "widgets/filters/HistoricalReportFilterButton.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableWidget>

namespace {
struct LedgerPane : LedgerFixture
{
    LedgerPane() { openDemo(); }

    // Looks through the top-level rows only, so an envelope inside an account is not found.
    // Without a match the index is invalid, and a row count asked of an invalid index is that of
    // the whole top level, not zero.
    QModelIndex rowNamed(LedgerViewController &pane, const QString &name)
    {
        BudgetTreeController &tree = *pane.budgetTreeController();
        for (int row = 0; row < tree.rowCount(); ++row) {
            const QModelIndex index = tree.index(row, 0);
            if (BudgetTreeController::proxyOf(tree.nodeAt(index))->name() == name)
                return index;
        }
        return {};
    }
    void selectRow(LedgerViewController &pane, const QString &name)
    {
        const QModelIndex row = rowNamed(pane, name);
        // The selection goes through the tree controller rather than the view, and the event pass
        // lets the lists and charts follow it.
        pane.budgetTreeController()->selectNodes({pane.budgetTreeController()->nodeAt(row)});
        QCoreApplication::processEvents();
    }
};
} // namespace

TEST_F(LedgerPane, ShowsTheOutlineAndTheTransactions)
{
    // Saved before the pane is built, so that planned transactions are there when it first loads.
    savePlan();
    LedgerViewController pane(*document);
    // The testers are attached before the pane is shown, so they also watch the models while they
    // fill. In fatal mode the first broken model rule stops the whole test program.
    QAbstractItemModelTester outline(pane.budgetTreeController(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester current(pane.transactionsArrayController()->arrangedModel(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester planned(pane.futureTransactionsController()->arrangedModel(),
                                     QAbstractItemModelTester::FailureReportingMode::Fatal);
    show(pane);
    EXPECT_GT(pane.budgetTreeController()->rowCount(), 3);
    EXPECT_GT(pane.futureTransactionsController()->arrangedObjects().size(), 10);
    EXPECT_TRUE(pane.knowsPaymentPlanStatus());
    // The compared text is 30 characters long; the date after it changes from day to day and is
    // left out.
    EXPECT_EQ(pane.paymentPlanDateView()->title().left(30), QStringLiteral("payment plan last generated on"));
    selectRow(pane, QStringLiteral("Everyday Checking"));
    EXPECT_TRUE(pane.view()->grab().save(path(QStringLiteral("ledger-plan.png"))));
    pane.selectTab(LedgerViewController::ChartsTab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane.view()->grab().save(path(QStringLiteral("ledger-cashflow.png"))));
    pane.chartPanel()->chartSelectorButton()->setCurrentIndex(LedgerChartPanel::BalancesOverTime);
    // Called directly so that the picture shows the newly chosen chart.
    pane.chartPanel()->updateCharts(*context);
    EXPECT_TRUE(pane.view()->grab().save(path(QStringLiteral("ledger-balances.png"))));
    pane.selectTab(LedgerViewController::ReportsTab);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane.view()->grab().save(path(QStringLiteral("ledger-totals.png"))));
}

TEST_F(LedgerPane, RemembersExpandedAndSelectedRowsAcrossShowings)
{
    {
        // The first pane is gone before the second is built, so whatever the second one remembers
        // must have come through the document.
        LedgerViewController pane(*document);
        show(pane);
        pane.budgetsOutlineView()->expand(rowNamed(pane, QStringLiteral("Everyday Checking")));
        selectRow(pane, QStringLiteral("Visa Card"));
        // Leaving the pane is the last chance to store its state before it is destroyed.
        EXPECT_TRUE(pane.deactivateView());
    }
    LedgerViewController again(*document);
    show(again);
    EXPECT_TRUE(again.budgetsOutlineView()->isExpanded(rowNamed(again, QStringLiteral("Everyday Checking"))));
    const QList<TreeController::Node> selected = again.budgetTreeController()->selectedNodes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(BudgetTreeController::proxyOf(selected.first())->name(), QStringLiteral("Visa Card"));
    // Collapsing takes the account out of the stored names straight away, with no need to leave
    // the pane first.
    again.budgetsOutlineView()->collapse(rowNamed(again, QStringLiteral("Everyday Checking")));
    EXPECT_FALSE(document->metadataValueForKey(LedgerOutlineMemory::ExpandedBudgetsKey)
                     .toStringList()
                     .contains(QStringLiteral("Everyday Checking")));
}

TEST_F(LedgerPane, RefreshesWhatTheDocumentFlagsAsk)
{
    LedgerViewController pane(*document);
    show(pane);
    struct Case
    {
        const char *flag;
        bool value;
        int elements; // 0: no refresh
    };
    // Raising either flag causes one refresh, each with its own set of elements. The last case
    // sets a flag that is already down, so the count must stay as it was.
    const Case cases[] = {{"chartsMayNeedRefresh", true, 6},
                          {"paymentPlanMayBeDirty", true, 7},
                          {"chartsMayNeedRefresh", false, 0}};
    for (const Case &c : cases) {
        const int before = pane.refreshCount();
        if (QByteArray(c.flag) == "chartsMayNeedRefresh")
            document->setChartsMayNeedRefresh(c.value);
        else
            document->setPaymentPlanMayBeDirty(c.value);
        EXPECT_EQ(pane.refreshCount(), before + (c.elements ? 1 : 0)) << c.flag;
        if (c.elements)
            EXPECT_EQ(pane.lastRefreshedElements(), c.elements) << c.flag;
        // The pane lowers the chart flag itself once it has refreshed; otherwise the next request
        // would not stand out as a change.
        EXPECT_FALSE(document->chartsMayNeedRefresh());
    }
}

TEST_F(LedgerPane, AnUndoRefreshesOnceAfterItAndAHiddenPaneNotAtAll)
{
    LedgerViewController pane(*document);
    show(pane);
    auto *account =
        static_cast<ManagedAccountObject *>(named(DataModel::Account, QStringLiteral("Everyday Checking")));
    account->setName(QStringLiteral("Checking"));
    context->processPendingChanges();
    // Refreshes caused by the renaming are let through before the count is taken, so that only
    // those of the undo are counted.
    QCoreApplication::processEvents();
    int before = pane.refreshCount();
    context->undoManager()->undo();
    // Checked with no event pass in between: the refresh comes within the undo itself, and just
    // once however many values it restores.
    EXPECT_EQ(pane.refreshCount(), before + 1);
    EXPECT_TRUE(pane.deactivateView());
    EXPECT_FALSE(pane.isObserving());
    before = pane.refreshCount();
    // On a visible pane the undo and the plan flag each led to a refresh. After deactivation the
    // pane observes nothing, so neither the redo nor the flag moves the count.
    context->undoManager()->redo();
    document->setPaymentPlanMayBeDirty(true);
    EXPECT_EQ(pane.refreshCount(), before);
}

TEST_F(LedgerPane, TheStatusWarnsOfAShortPlanOnlyWhenThereIsOne)
{
    savePlan();
    LedgerViewController pane(*document);
    show(pane);
    // The plan saved above runs short somewhere, so the warning takes the place of the usual text
    // with the plan's date.
    pane.setStatus(true);
    EXPECT_EQ(pane.statusView()->title(), LedgerViewController::InvalidPlanWarning);
    EXPECT_EQ(pane.statusView()->title2(), QString());
    EXPECT_EQ(pane.statusView()->titleColor(), QColor(Qt::red));
    document->deletePaymentPlan();
    // The usual text tells when the plan was last generated. No plan is run after the deletion, so
    // the test supplies the date itself.
    document->setMetadataValue(Clock::today(), QStringLiteral("paymentPlanDate"));
    pane.setStatus(true);
    EXPECT_TRUE(pane.statusView()->title().startsWith(QStringLiteral("payment plan last generated on")));
}

TEST_F(LedgerPane, TheOutlineKeepsTheWidthTheUserDraggedTo)
{
    QVariantMap sizes;
    sizes.insert(LedgerOutlineMemory::LeftFrameKey, LedgerOutlineMemory::frameText(260, 500));
    // Stored before the pane is built, because the outline takes its width from the document when
    // it is first shown.
    document->setMetadataValue(sizes, LedgerOutlineMemory::ViewSizesKey);
    LedgerViewController pane(*document);
    show(pane);
    QSplitter &split = *pane.topSplitView();
    EXPECT_EQ(split.sizes().value(0), 260);

    // The second part gets what is left after the outline and the handle: with a width of 1200 and
    // a handle of 5 that would be 855.
    split.setSizes({340, split.width() - 340 - split.handleWidth()});
    // Setting sizes from code does not count as a drag in Qt, so the pane is told of the move by
    // hand.
    pane.outlineMemory()->dividerMoved();
    // Once wider and once narrower than the first 1200: the outline keeps its 340 both times, and
    // the other side takes up the difference.
    pane.view()->resize(1400, 760);
    QCoreApplication::processEvents();
    EXPECT_EQ(split.sizes().value(0), 340);
    pane.view()->resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(split.sizes().value(0), 340);
    const QString stored = document->metadataValueForKey(LedgerOutlineMemory::ViewSizesKey)
                               .toMap()
                               .value(LedgerOutlineMemory::LeftFrameKey)
                               .toString();
    // The stored text must carry the dragged width and not the 260 it began with, or the next pane
    // would open at the old one.
    EXPECT_EQ(LedgerOutlineMemory::widthOfFrameText(stored), 340);
}

TEST_F(LedgerPane, ChartsAndTotalsFollowTheOutline)
{
    LedgerViewController pane(*document);
    show(pane);
    pane.selectTab(LedgerViewController::ChartsTab);
    LedgerChartPanel &charts = *pane.chartPanel();
    charts.chartFilterButton()->changeFilter(0);
    selectRow(pane, QStringLiteral("Everyday Checking"));
    // The kind of graph object tells which chart is drawn: bars at first, lines once balances over
    // time are chosen.
    EXPECT_TRUE(dynamic_cast<BarGraph *>(charts.graphObject()));
    charts.chartSelectorButton()->setCurrentIndex(LedgerChartPanel::BalancesOverTime);
    charts.updateCharts(*context);
    EXPECT_TRUE(dynamic_cast<LineGraph *>(charts.graphObject()));
    // The choice is written to the document as soon as it is made.
    EXPECT_EQ(document->metadataValueForKey(LedgerChartPanel::SelectedChartKey).toInt(),
              int(LedgerChartPanel::BalancesOverTime));
    charts.historicalReportFilterButton()->changeFilter(0);
    EXPECT_GT(charts.totalsTable()->rowCount(), 0);

    // A click on a point narrows the current list to the three days around it.
    const QDate day(2026, 2, 15);
    // The clicked point carries its date under DateKey. For 15 February the filter runs from the
    // 14th to the 16th, both taken from the point and not from today.
    charts.mouseUp(GraphMouseEvent{}, nullptr, {{LineGraph::DateKey, day}});
    const QVariantMap filter =
        document->dateFilterDictionaryForKey(LedgerViewController::TransactionFilterKey);
    EXPECT_EQ(filter.value("startDate").toDate(), day.addDays(-1));
    EXPECT_EQ(filter.value("endDate").toDate(), day.addDays(1));
    // A click that hits no point brings an empty list and must leave the earlier filter alone.
    charts.mouseUp(GraphMouseEvent{}, nullptr, {});
    EXPECT_EQ(document->dateFilterDictionaryForKey(LedgerViewController::TransactionFilterKey), filter);

    // With nothing selected there is nothing to draw: the graph is gone, not merely empty, and the
    // totals have no rows.
    pane.budgetTreeController()->selectNodes({});
    QCoreApplication::processEvents();
    EXPECT_EQ(charts.graphObject(), nullptr);
    EXPECT_EQ(charts.totalsTable()->rowCount(), 0);
}

// A line item added in the debt pane, or taken away, shows in the budget outline at once, as an
// envelope added to an account does.
TEST_F(LedgerPane, ALineItemAddedToADebtShowsInTheOutlineAtOnce)
{
    // Two panes work on one document. The line item is added in the debt pane, and the ledger
    // learns of it only through the shared household.
    LedgerViewController ledger(*document);
    show(ledger);
    DebtViewController debts(*document);
    debts.view()->resize(900, 600);
    debts.view()->show();
    debts.activateView();
    QCoreApplication::processEvents();
    BudgetTreeController &tree = *ledger.budgetTreeController();
    struct Case
    {
        const char *debt;
        int childrenBefore, childrenAfter;
    } cases[] = {{"Store Card", 0, 2}, {"Visa Card", 2, 3}};
    // A debt with a single line item shows no children, so Store Card goes from 0 straight to 2
    // when it gets its second. Visa Card already shows 2 and goes to 3.
    for (const Case &c : cases) {
        const QString name = QString::fromLatin1(c.debt);
        ManagedObject *debt = nullptr;
        for (ManagedObject *object : debts.associatedObjectsController()->arrangedObjects())
            if (object->value(QStringLiteral("name")).toString() == name)
                debt = object;
        ASSERT_TRUE(debt) << c.debt;
        // Makes sure of the starting point, as the demo household decides how many line items a
        // debt has.
        ASSERT_EQ(tree.rowCount(rowNamed(ledger, name)), c.childrenBefore) << c.debt;
        debts.associatedObjectsController()->setSelectedObjects({debt});
        QCoreApplication::processEvents();
        debts.chooseComplex();
        debts.lineItemsController()->add();
        QCoreApplication::processEvents();
        EXPECT_EQ(tree.rowCount(rowNamed(ledger, name)), c.childrenAfter) << c.debt;
        // One undo must bring back the old number of children, although two calls were made in the
        // debt pane.
        context->undoManager()->undo();
        QCoreApplication::processEvents();
        EXPECT_EQ(tree.rowCount(rowNamed(ledger, name)), c.childrenBefore) << c.debt << " after the undo";
        // The redo has to bring the line item back into the outline as well, which also leaves the
        // debt changed for the rest of the test.
        context->undoManager()->redo();
        QCoreApplication::processEvents();
        EXPECT_EQ(tree.rowCount(rowNamed(ledger, name)), c.childrenAfter) << c.debt << " after the redo";
    }
}

// The outline hears of a debt's line items as they come and go and as their balances change, as
// it hears of an account's budgets, without waiting for the next pass over the whole document.
TEST_F(LedgerPane, TheOutlineHearsOfADebtsLineItemsWithoutWaitingForTheNextPass)
{
    LedgerViewController ledger(*document);
    show(ledger);
    BudgetTreeController &tree = *ledger.budgetTreeController();
    // A plain index is enough here because line items come and go beneath this row, while the
    // top-level rows stay where they are. A change that moved those rows would make it stale.
    const QModelIndex row = rowNamed(ledger, QStringLiteral("Store Card"));
    // A top-level row can also stand for an account, in which case the cast gives null and the
    // next check stops the test.
    auto *card =
        dynamic_cast<ManagedDebtObject *>(BudgetTreeController::proxyOf(tree.nodeAt(row))->paymentSource());
    ASSERT_TRUE(card);
    ASSERT_EQ(tree.rowCount(row), 0) << "a debt of one line item shows none";
    // Column 1 shows the balance. Its text is kept to compare with after the line item's balance
    // changes and again after the item is removed.
    const QString before = tree.index(row.row(), 1).data().toString();

    auto *item = static_cast<ManagedLineItem *>(context->insertNewObject(DataModel::LineItem));
    item->setName(QStringLiteral("Cash advance"));
    card->addEnvelopesObject(item);
    // Asked before pending changes are processed, so the outline must have heard of the new item
    // from the debt itself.
    EXPECT_EQ(tree.rowCount(row), 2) << "the new line item and the first";

    // Set up only after the item was added, so that it records the balance change and not the
    // insertion.
    QSignalSpy changed(&tree, &QAbstractItemModel::dataChanged);
    item->setAdjustingBalance(Decimal(500));
    context->processPendingChanges();
    // Looks for a signal whose first changed index is the debt's own top-level row. The parent is
    // checked too, since a line item can have the same row number beneath its debt. The list is
    // captured by reference, so the same test serves again after it is cleared.
    const auto debtRowChanged = [&] {
        for (const QList<QVariant> &arguments : changed) {
            const QModelIndex first = arguments.at(0).toModelIndex();
            if (!first.parent().isValid() && first.row() == row.row())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(debtRowChanged()) << "the debt's balance is redrawn";
    EXPECT_NE(tree.index(row.row(), 1).data().toString(), before);

    // Without this the signals of the balance change would satisfy the check on the removal.
    changed.clear();
    card->removeEnvelopesObject(item);
    // Falls from 2 straight to 0, because the one item left is not shown by itself; again this is
    // checked before the pending changes are processed.
    EXPECT_EQ(tree.rowCount(row), 0);
    context->processPendingChanges();
    EXPECT_TRUE(debtRowChanged()) << "the debt's balance is redrawn without the line item";
    // With the 500 gone along with its line item, the debt shows exactly the text it had at the
    // start.
    EXPECT_EQ(tree.index(row.row(), 1).data().toString(), before);
}
