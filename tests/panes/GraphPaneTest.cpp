/*
 * Exercises the graph pane and GraphRun over a generated household document. The pane tests write
 * the included plans into the document's metadata, click Go, wait for graphFinished, then read the
 * chart, the best-bet sentence or the sheet on the window. Expected winners are found by running
 * the same reports one at a time through Report, so the figures themselves are not written into
 * the tests. The last two tests build GraphRun directly, which lets them choose the plans, the
 * setup of each report and how many run at once.
 */
#include "HouseholdPaneFixture.h"
#include "PaneAnswers.h"
#include "tests/finance/plans/FakeHousehold.h"

#include "document/SheetQueue.h"
#include "finance/plans/PlanCatalogue.h"
#include "finance/plans/Report.h"
#include "panes/graph/GraphRun.h"
#include "panes/graph/GraphViewController.h"
#include "widgets/charts/AreaGraph.h"
#include "widgets/charts/GraphText.h"
#include "widgets/charts/GraphView.h"
#include "widgets/charts/LineGraph.h"

#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

struct GraphPane : HouseholdPaneFixture
{
    // Writes an entry for each plan, 1 or 0, and not just for the included ones, because a plan
    // without an entry counts as included once a pane loads. {1, 4} gives 1 for those two and 0
    // for the rest; an empty list excludes everything.
    static void include(CorvalenDocument &document, const QList<int> &plans)
    {
        QVariantMap included;
        for (int plan = 0; plan < PlanCatalogue::PlanCount; ++plan)
            included.insert(PlanCatalogue::nameOfReport(plan), plans.contains(plan) ? 1 : 0);
        document.setMetadataValue(included, GraphViewController::IncludedGraphsKey);
    }

    // True means that graphFinished came in time, not that a chart was drawn: a refused request
    // emits the signal too. Callers therefore check graphObject() or the sheet as well.
    static bool graphAndWait(GraphViewController &pane, int type, int timeoutMs = 60000)
    {
        pane.graphSelectorButton()->setCurrentIndex(type);
        // The spy must exist before the click, since the signal may come during it. The count is
        // tested first for the same reason: wait() looks for a new emission and would run to its
        // timeout if the signal had already come.
        QSignalSpy finished(&pane, &GraphViewController::graphFinished);
        QTest::mouseClick(pane.goButton(), Qt::LeftButton);
        return finished.count() > 0 || finished.wait(timeoutMs);
    }

    static QString sheetTitle(CorvalenDocument &document)
    {
        // Pending events run first so that a sheet queued by the last action can open. With no
        // sheet, or one that is not a message box, the cast gives null and the result is a null
        // string.
        QCoreApplication::processEvents();
        auto *sheet = qobject_cast<QMessageBox *>(SheetQueue::forWindow(document.window())->currentSheet());
        return sheet ? sheet->text() : QString();
    }

    // What the engine says of one plan when run alone, for comparing with the pane's choice.
    static Decimal lastValueOf(CorvalenDocument &document, int plan, const QString &key,
                               const QDate &end = {})
    {
        Report report;
        report.setDocument(&document);
        const ReportRows rows = report.runReport(plan, {}, end, nullptr, false);
        // last() needs a non-empty list, so a run without rows gives a default Decimal.
        return rows.isEmpty() ? Decimal() : rows.last().value(key).value<Decimal>();
    }
};

} // namespace

TEST_F(GraphPane, LoadingIncludesEveryPlanWithoutMarkingTheDocument)
{
    auto document = household(QStringLiteral("Load.cvl3"));
    // Only plan 3 has an entry, and it is 0. Building the pane must add the others as 1 and leave
    // that 0 alone, so the included plans number one fewer than PlanCount.
    QVariantMap partial{{PlanCatalogue::nameOfReport(3), 0}};
    document->setMetadataValue(partial, GraphViewController::IncludedGraphsKey);
    GraphViewController pane(*document);
    const QVariantMap included =
        document->metadataValueForKey(GraphViewController::IncludedGraphsKey).toMap();
    EXPECT_EQ(included.size(), PlanCatalogue::PlanCount);
    EXPECT_EQ(included.value(PlanCatalogue::nameOfReport(3)).toInt(), 0);
    EXPECT_EQ(included.value(PlanCatalogue::nameOfReport(4)).toInt(), 1);
    EXPECT_EQ(pane.includedPlans().size(), PlanCatalogue::PlanCount - 1);
    // The added defaults went into the document's metadata, yet merely opening a pane must not
    // count as an edit.
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(pane.graphView()->delegate(), nullptr);
}

TEST_F(GraphPane, InterestOfAllPlansNamesTheSmallestTotal)
{
    auto document = household(QStringLiteral("All.cvl3"));
    GraphViewController pane(*document);
    // The picture takes its size from the view, so the view is resized before the run.
    pane.graphView()->resize(640, 400);
    ASSERT_TRUE(graphAndWait(pane, GraphRun::Interest));

    LineGraph *chart = pane.graphObject();
    ASSERT_TRUE(chart);
    // The pointer is to LineGraph for both kinds of chart, so a cast is what tells a plain line
    // chart from an area chart.
    EXPECT_FALSE(dynamic_cast<AreaGraph *>(chart));
    EXPECT_EQ(chart->lines().size(), PlanCatalogue::PlanCount);
    EXPECT_EQ(chart->legend()->size(), PlanCatalogue::PlanCount);
    EXPECT_EQ(chart->legendColors().first(), PlanCatalogue::colorOfReport(0));
    EXPECT_EQ(chart->legendCorner(), unsigned(GraphLegend::TopLeft));
    EXPECT_EQ(pane.graphView()->delegate(), chart);
    EXPECT_EQ(pane.graph().size(), QSize(640, 400));
    EXPECT_EQ(pane.goButton()->text(), QStringLiteral("Go"));
    EXPECT_EQ(pane.runningIndicator()->value(), 0);
    EXPECT_EQ(document->metadataValueForKey(GraphViewController::LastGraphedKey).toInt(), 1);

    int best = 0;
    Decimal smallest;
    for (int plan = 0; plan < PlanCatalogue::PlanCount; ++plan) {
        const Decimal interest = lastValueOf(*document, plan, QStringLiteral("totalInterestToDate"));
        // Plan 0 seeds the minimum, because a default Decimal is zero and would beat any positive
        // interest. The strict comparison leaves a tie with the lower plan number.
        if (plan == 0 || interest < smallest) {
            smallest = interest;
            best = plan;
        }
    }
    EXPECT_EQ(pane.bestBet(), QStringLiteral("Best bet is %1").arg(PlanCatalogue::nameOfReport(best)));
    EXPECT_EQ(pane.bestBetLabel()->text(), pane.bestBet());
    EXPECT_TRUE(pane.graphView()->grab().save(path(QStringLiteral("graph-pane-interest.png"))));
}

TEST_F(GraphPane, BalancesPutTheLegendTopRightAndDateEachMonth)
{
    auto document = household(QStringLiteral("Balances.cvl3"));
    // Two plans keep one line per plan; a single plan would be split by debt instead.
    include(*document, {1, 4});
    GraphViewController pane(*document);
    ASSERT_TRUE(graphAndWait(pane, GraphRun::DebtBalances));
    LineGraph *chart = pane.graphObject();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->legendCorner(), unsigned(GraphLegend::TopRight));
    ASSERT_EQ(chart->lines().size(), 2);
    const GraphLine &first = chart->lines().first();
    ASSERT_GE(first.size(), 3);
    // Each value stands at its month's end, so the hover text names that day.
    EXPECT_EQ(first.at(1).date, QDate(2026, 4, 30));
    EXPECT_EQ(first.at(2).date, QDate(2026, 5, 31));
    // The axis starts on the first day of the first month while the points stand at month ends, so
    // from 1 March index 1 is 30 April and index 2 is 31 May.
    EXPECT_EQ(chart->xMin(), QDate(2026, 3, 1));
    EXPECT_DOUBLE_EQ(chart->yMin(), 0);
}

TEST_F(GraphPane, InterestVersusPrincipalNeedsExactlyOnePlan)
{
    auto document = household(QStringLiteral("Split.cvl3"));
    include(*document, {3, 5});
    GraphViewController pane(*document);
    ASSERT_TRUE(graphAndWait(pane, GraphRun::InterestVersusPrincipal));
    EXPECT_EQ(sheetTitle(*document), QStringLiteral("Too many plans"));
    EXPECT_FALSE(pane.graphObject());
    EXPECT_TRUE(pane.graph().isNull());

    // The same pane is used again after the metadata changes, so it has to take the included plans
    // at the time of the click and not keep those it found when it was built.
    include(*document, {5});
    ASSERT_TRUE(graphAndWait(pane, GraphRun::InterestVersusPrincipal));
    auto *chart = dynamic_cast<AreaGraph *>(pane.graphObject());
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->legend(), (QStringList{"Principal", "Interest"}));
    // Names and colours pair by position: Principal is blue and Interest is red.
    EXPECT_EQ(chart->legendColors(), (QList<QColor>{QColor::fromRgbF(0, 0, 1), QColor::fromRgbF(1, 0, 0)}));
    EXPECT_EQ(pane.bestBet(), QStringLiteral("Displaying %1").arg(PlanCatalogue::nameOfReport(5)));
    EXPECT_TRUE(pane.graphView()->grab().save(path(QStringLiteral("graph-pane-split.png"))));
}

TEST_F(GraphPane, OnePlanOfBalancesIsSplitByDebt)
{
    auto document = household(QStringLiteral("ByDebt.cvl3"), 3);
    // With one plan there is nothing to compare between plans, so the lines become that plan's
    // debts. Three debts give three areas, named as HouseholdDocument numbers its cards.
    include(*document, {7});
    GraphViewController pane(*document);
    ASSERT_TRUE(graphAndWait(pane, GraphRun::DebtBalances));
    auto *chart = dynamic_cast<AreaGraph *>(pane.graphObject());
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->legend(), (QStringList{"Card 01", "Card 02", "Card 03"}));
    EXPECT_EQ(chart->lines().size(), 3);
}

TEST_F(GraphPane, BankBalancesNeedTheMinimumPlanAndFollowItsSpan)
{
    auto document = household(QStringLiteral("Bank.cvl3"));
    // Plan 21 is the minimum-payment plan. A selection without it is refused with a sheet and
    // leaves no chart.
    include(*document, {2, 9});
    GraphViewController pane(*document);
    ASSERT_TRUE(graphAndWait(pane, GraphRun::BankBalances));
    EXPECT_EQ(sheetTitle(*document), QStringLiteral("Minimum payment plan not included"));
    EXPECT_FALSE(pane.graphObject());

    include(*document, {9, 21});
    ASSERT_TRUE(graphAndWait(pane, GraphRun::BankBalances));
    LineGraph *chart = pane.graphObject();
    ASSERT_TRUE(chart);
    EXPECT_FALSE(dynamic_cast<AreaGraph *>(chart));
    ASSERT_EQ(chart->lines().size(), 2);
    // Plan 9 is followed up to the minimum-payment plan's payoff, not only to its own.
    Report minimum;
    minimum.setDocument(document.get());
    // The payoff date read below belongs to this run, so runReport() has to come before
    // outtaDebtOnDate().
    const ReportRows rows = minimum.runReport(21, {}, QDate(), nullptr, false);
    EXPECT_EQ(chart->lines().at(0).last().date.month(), minimum.outtaDebtOnDate().month());
    EXPECT_EQ(chart->lines().at(0).size(), chart->lines().at(1).size());
    // Plan 9 is run to plan 21's payoff date so that both funds are compared over the same span.
    // The larger figure wins here, the reverse of the interest chart.
    const Decimal funds9 = lastValueOf(*document, 9, QStringLiteral("totalFunds"), minimum.outtaDebtOnDate());
    const Decimal funds21 = rows.last().value(QStringLiteral("totalFunds")).value<Decimal>();
    const int best = funds9 > funds21 ? 9 : 21;
    EXPECT_EQ(pane.bestBet(), QStringLiteral("Best bet is %1").arg(PlanCatalogue::nameOfReport(best)));
}

TEST_F(GraphPane, ExcludingEveryPlanGivesAnEmptyLineChart)
{
    auto document = household(QStringLiteral("None.cvl3"));
    // Having no plans is not a refusal: the run still yields a chart object, only without lines.
    include(*document, {});
    GraphViewController pane(*document);
    ASSERT_TRUE(graphAndWait(pane, GraphRun::Interest));
    ASSERT_TRUE(pane.graphObject());
    EXPECT_TRUE(pane.graphObject()->lines().isEmpty());
    EXPECT_EQ(pane.bestBet(), QString());
}

TEST_F(GraphPane, ExportsThePictureAsPngAndPrintsItLandscape)
{
    auto document = household(QStringLiteral("Picture.cvl3"));
    include(*document, {1});
    GraphViewController pane(*document);
    // Nothing has been graphed yet, so the export must stop at the sheet and open no panel.
    pane.exportItems();
    EXPECT_EQ(sheetTitle(*document), QStringLiteral("No graph to export"));
    EXPECT_FALSE(pane.pngPanel());

    pane.graphView()->resize(500, 320);
    ASSERT_TRUE(graphAndWait(pane, GraphRun::Interest));
    EXPECT_EQ(pane.proposedPngName(), QStringLiteral("Picture - Interest paid.png"));
    Error error;
    const QString file = path(QStringLiteral("chart.png"));
    ASSERT_TRUE(pane.writePng(file, &error)) << error.localizedDescription().toStdString();
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), "png");
    EXPECT_EQ(reader.size(), QSize(500, 320));
    // The test makes no directory called missing, so this write has to fail and fill in the error.
    EXPECT_FALSE(pane.writePng(path(QStringLiteral("missing/chart.png")), &error));
    EXPECT_FALSE(error.localizedDescription().isEmpty());

    QPrinter printer(QPrinter::ScreenResolution);
    // Output goes to a PDF file, so no printer device is needed. The orientation is not set here;
    // Landscape has to come from printTo().
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path(QStringLiteral("chart.pdf")));
    pane.printTo(printer);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_GT(QFileInfo(path(QStringLiteral("chart.pdf"))).size(), 1000);
}

TEST_F(GraphPane, LeavingDuringARunAsksAndCancelKeepsTheSentence)
{
    // Forty debts make the run long enough to be still going when isRunning() is checked after the
    // click.
    auto document = household(QStringLiteral("Leave.cvl3"), 40);
    GraphViewController pane(*document);
    LeaveQuestion question;
    question.answerFor(pane);
    QSignalSpy finished(&pane, &GraphViewController::graphFinished);
    QTest::mouseClick(pane.goButton(), Qt::LeftButton);
    EXPECT_EQ(pane.goButton()->text(), QStringLiteral("Cancel"));
    ASSERT_TRUE(pane.isRunning());
    // The first answer keeps the user in the pane and the run alive. Once the answer is true,
    // leaving is allowed and the run is cancelled.
    EXPECT_FALSE(pane.deactivateView());
    EXPECT_EQ(question.asked, 1);
    question.answer = true;
    EXPECT_TRUE(pane.deactivateView());
    // A cancelled run also ends with graphFinished, perhaps already inside deactivateView(), so
    // the count is tried before waiting.
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
    EXPECT_EQ(pane.bestBet(), QString());
    EXPECT_EQ(pane.goButton()->text(), QStringLiteral("Go"));
    EXPECT_TRUE(pane.graphObject()); // built from what was run before the cancel
}

// A plan whose run ends in error is charted up to its failure and never named the best bet,
// even when its interest so far is the smallest; the plans after it in plan order are left out.
TEST_F(GraphPane, AFailedPlanIsChartedButNeverTheBestBet)
{
    auto document = household(QStringLiteral("Failing.cvl3"));
    const int failing = 4;
    // The plans are given out of order, and the results must come back in plan order: 1, 4, 5, 9.
    // With 4 failing, 1 and 4 stay while 5 and 9 are dropped, even though two plans may run at
    // once.
    GraphRun run(
        {GraphRun::Interest, {9, failing, 1, 5}, QDate(), QSize(300, 200), 2}, [&](Report &report, int plan) {
            report.setDocument(document.get());
            if (plan != failing)
                return;
            // This plan's copy of the household runs out of money on its first bill.
            report.setHouseholdFactory([] {
                // The account opens with 100, so the rent of 300 on 20 March cannot be met,
                // whether or not the loan's 50 went out on the 15th.
                auto household = std::make_unique<fake::Household>();
                fake::Account *checking = household->addAccount("Checking", Decimal(100));
                fake::Debt *loan =
                    household->addDebt("Loan", checking, QDate(2026, 3, 15), Decimal(1000), Decimal(5));
                loan->fixedPayment = Decimal(50);
                household->add<fake::Expense>("Rent", checking, fake::Schedule(QDate(2026, 3, 20), 1),
                                              Decimal(300));
                // The conversion is written out so that the lambda returns a pointer to the base
                // type instead of one to the fake.
                return std::unique_ptr<ReportHousehold>(std::move(household));
            });
        });
    run.setMainContext(document->managedObjectContext());
    const GraphRun::Result result = run.run();

    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->title, QStringLiteral("Error"));
    EXPECT_TRUE(result.failure->message.startsWith(
        QStringLiteral("%1 failed -\nYou ran out of money").arg(PlanCatalogue::nameOfReport(failing))))
        << result.failure->message.toStdString();
    ASSERT_EQ(result.runs.size(), 2);
    EXPECT_EQ(result.runs.at(0).plan, 1);
    EXPECT_EQ(result.runs.at(1).plan, failing);
    EXPECT_TRUE(result.runs.at(1).failed());
    EXPECT_FALSE(result.runs.at(1).mayBeBest());
    ASSERT_TRUE(result.bestPlan);
    EXPECT_EQ(*result.bestPlan, 1);
    EXPECT_EQ(result.bestBet, QStringLiteral("Best bet is %1").arg(PlanCatalogue::nameOfReport(1)));
    EXPECT_EQ(result.chart->lines().size(), 2);
}

TEST_F(GraphPane, PlansRunInParallelGiveWhatTheyGiveOneByOne)
{
    auto document = household(QStringLiteral("Parallel.cvl3"));
    auto prepare = [&](Report &report, int) { report.setDocument(document.get()); };
    const QList<int> plans{0, 3, 8, 14, 21};
    // The two runs differ only in their last value, 1 against 4, which is how many plans may run
    // at the same time.
    GraphRun serial({GraphRun::DebtBalances, plans, QDate(), QSize(200, 100), 1}, prepare);
    GraphRun parallel({GraphRun::DebtBalances, plans, QDate(), QSize(200, 100), 4}, prepare);
    const GraphRun::Result one = serial.run();
    const GraphRun::Result many = parallel.run();
    ASSERT_EQ(one.runs.size(), plans.size());
    ASSERT_EQ(many.runs.size(), plans.size());
    for (qsizetype i = 0; i < plans.size(); ++i) {
        // With four at once the plans may finish in any order, but the results must line up with
        // the list, which is ascending. Totals are compared exactly, without a tolerance.
        EXPECT_EQ(many.runs.at(i).plan, plans.at(i));
        EXPECT_EQ(many.runs.at(i).total, one.runs.at(i).total) << plans.at(i);
    }
    EXPECT_EQ(many.bestPlan, one.bestPlan);
}
