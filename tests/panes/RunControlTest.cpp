/*
 * Takes a Go button and its progress bar from idle through a run and back, for both kinds of bar,
 * and checks that a failed save leaves them idle. Each state is reduced to a Look, so button text,
 * visibility and value are compared in one step. Whether begin starts the run depends on the
 * worker's document: an untitled one needs no save, while one whose folder has vanished cannot be
 * saved.
 */
#include "panes/RunControl.h"

#include "document/DocumentFixture.h"

#include <QDir>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

namespace {

struct RunControls : DocumentFixture
{
    // A document with a file whose next save fails: its folder is gone and it has a change.
    std::shared_ptr<CorvalenDocument> unsaveable()
    {
        Error error;
        auto document = CorvalenDocument::newDocument(&error);
        // The order matters: the folder must exist for the first save to give the document a file,
        // the account is inserted after that save so there is something to write, and the folder
        // goes last.
        EXPECT_TRUE(QDir(path(QString())).mkdir(QStringLiteral("folder")));
        EXPECT_TRUE(document->saveDocumentAs(path(QStringLiteral("folder/household.cvl3")), &error))
            << error.localizedDescription().toStdString();
        document->managedObjectContext()
            ->insertNewObject(QStringLiteral("Account"))
            ->setValue(QStringLiteral("Savings"), QStringLiteral("name"));
        document->managedObjectContext()->processPendingChanges();
        EXPECT_TRUE(QDir(path(QStringLiteral("folder"))).removeRecursively());
        return document;
    }

    // The bar as the user sees it: shown or not, and how full.
    struct Look
    {
        QString title;
        bool barShown;
        int barValue;
        friend bool operator==(const Look &, const Look &) = default;
        // GoogleTest finds this by argument lookup and uses it to print a Look when a comparison
        // fails.
        friend void PrintTo(const Look &look, std::ostream *out)
        {
            *out << look.title.toStdString() << (look.barShown ? " shown " : " hidden ") << look.barValue;
        }
    };
    static Look look(const RunControl &control)
    {
        // The pane is never shown, so isVisible would be false for every bar. isHidden tells
        // whether the bar itself was hidden.
        return {control.goButton()->text(), !control.indicator()->isHidden(), control.indicator()->value()};
    }
};

} // namespace

TEST_F(RunControls, GoStartsAndCancelsWithTheBarOfItsKind)
{
    using Bar = RunControl::Bar;
    const int full = RunControl::ProgressSteps;
    const int none = -1; // what an endless bar holds
    const struct
    {
        Bar bar;
        // The progress values follow the calls below: begin with 0.25 fills a quarter of the
        // steps, and a report of 0.5 fills half.
        Look idle, begun, reported, finished;
    } cases[] = {
        // A busy bar is endless: it shows while the work runs, and reports do not fill it.
        {Bar::Busy, {"Go", false, none}, {"Cancel", true, none}, {"Cancel", true, none}, {"Go", false, none}},
        {Bar::Progress,
         {"Go", true, 0},
         {"Cancel", true, full / 4},
         {"Cancel", true, full / 2},
         {"Go", true, 0}},
    };
    Error error;
    auto document = CorvalenDocument::newDocument(&error);
    PaneWorker worker(*document);
    for (const auto &c : cases) {
        QWidget pane;
        int pressed = 0;
        RunControl control(&pane, c.bar, [&] { ++pressed; });
        auto *row = new QHBoxLayout(&pane);
        row->addWidget(control.goButton());
        row->addWidget(control.indicator());
        const int kind = int(c.bar);
        EXPECT_EQ(look(control), c.idle) << kind;
        EXPECT_FALSE(control.isUnderWay());
        control.setProgress(0.5); // a late report from a run already shown finished
        EXPECT_EQ(look(control), c.idle) << kind;

        EXPECT_EQ(control.begin(worker, 0.25), PaneWorker::SaveFirst::NotNeeded) << "untitled";
        EXPECT_TRUE(control.isUnderWay());
        EXPECT_EQ(look(control), c.begun) << kind;
        control.setProgress(0.5);
        EXPECT_EQ(look(control), c.reported) << kind;
        control.goButton()->click();
        EXPECT_EQ(pressed, 1) << "the pane decides what a press does";
        // The press only reached the callback, so the test ends the run itself. This call is what
        // brings back Go and clears isUnderWay.
        control.setIdle();
        EXPECT_EQ(look(control), c.finished) << kind;
        EXPECT_FALSE(control.isUnderWay());
    }
}

TEST_F(RunControls, AFailedSaveFirstLeavesTheControlIdle)
{
    // One document serves both rounds, since a failed save leaves its change unsaved and the next
    // begin has to try again.
    auto document = unsaveable();
    PaneWorker worker(*document);
    const struct
    {
        RunControl::Bar bar;
        Look idle;
    } cases[] = {{RunControl::Bar::Busy, {"Go", false, -1}}, {RunControl::Bar::Progress, {"Go", true, 0}}};
    for (const auto &c : cases) {
        QWidget pane;
        RunControl control(&pane, c.bar, [] {});
        auto *row = new QHBoxLayout(&pane);
        row->addWidget(control.goButton());
        row->addWidget(control.indicator());
        // Had the run started, the progress bar would stand at half. The expected 0 shows that no
        // trace of the start value stays.
        EXPECT_EQ(control.begin(worker, 0.5), PaneWorker::SaveFirst::Failed);
        EXPECT_FALSE(control.isUnderWay());
        EXPECT_EQ(look(control), c.idle) << int(c.bar);
    }
}
