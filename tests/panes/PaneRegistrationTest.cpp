/*
 * Switches a document's panes by identifier and checks what the window then holds: the kind of
 * pane, its size, and whether a size was written to the document's "viewSizes" metadata. The
 * document tests share one order: register the panes, get a document, initialize it, choose views,
 * close. Metadata meant to steer the opening goes in before initializeDocument. Sizes are read
 * from the window's central widget, so the menu bar, toolbar and frame do not count. One test
 * needs no document and asks the registry for a pane directly, with a stub host.
 */
#include "../document/DocumentFixture.h"
#include "ColumnsShownWhole.h"

#include "document/DemoHousehold.h"
#include "document/PaneRegistry.h"
#include "document/SheetQueue.h"
#include "document/ViewMaster.h"
#include "panes/PaneRegistration.h"
#include "panes/ViewController.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTableView>

using PanesInADocument = DocumentFixture;

// The toolbar identifier and the pane's viewKey are separate names that need not resemble each
// other: "Scenarios" selects the pane keyed "ReportViewController", and "Ledger" governs the
// entity "Transaction".
TEST_F(PanesInADocument, EveryToolbarPaneIsAPaneBaseKeyedByItsClass)
{
    registerPanes();
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    document->initializeDocument();
    struct Case
    {
        const char *identifier;
        const char *viewKey;
        // Null for panes whose governed entity is not checked.
        const char *entity;
    };
    const Case cases[] = {{"Accounts", "AccountViewController", "Account"},
                          {"Transfers", "TransferViewController", "Transfer"},
                          {"Ledger", "LedgerViewController", "Transaction"},
                          {"Debts", "DebtViewController", "Debt"},
                          {"Expenses", "ExpenseViewController", "Expense"},
                          {"Incomes", "IncomeViewController", "Income"},
                          {"Scenarios", "ReportViewController", nullptr},
                          {"Graphs", "GraphViewController", nullptr}};
    for (const Case &c : cases) {
        document->chooseView(QString::fromLatin1(c.identifier));
        auto *pane = dynamic_cast<ViewController *>(document->viewMaster()->selectedViewController());
        // An assertion that ends the test, because the lines below dereference the pane. The cast
        // gives null both when nothing is selected and when the selected object is not a
        // ViewController.
        ASSERT_NE(pane, nullptr) << c.identifier;
        EXPECT_EQ(pane->viewKey(), QString::fromLatin1(c.viewKey));
        if (c.entity)
            EXPECT_EQ(pane->governedEntity(), QString::fromLatin1(c.entity));
        // Compares identity, not content: the pane must refer back to this very document. The cast
        // to the PaneHost base makes both sides pointers to the same subobject, whose address may
        // differ from the document's own.
        EXPECT_EQ(&pane->document(), static_cast<PaneHost *>(document.get()));
    }
    document->close();
}

TEST_F(PanesInADocument, OnlyTheUsersResizesAreRemembered)
{
    registerPanes();
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    document->initializeDocument();
    document->showWindows();
    // Switching panes resizes the window without storing anything.
    document->chooseView(QStringLiteral("Debts"));
    // An invalid QVariant means that nothing is stored under the key, which is stricter than an
    // empty map.
    EXPECT_FALSE(document->metadataValueForKey(QStringLiteral("viewSizes")).isValid());

    // A resize that does not come from choosing a pane counts as the user's own.
    document->window()->resize(document->window()->size() + QSize(40, 30));
    const QVariantMap sizes = document->metadataValueForKey(QStringLiteral("viewSizes")).toMap();
    const QSize content = document->window()->centralWidget()->size();
    // The entry is keyed by the pane's viewKey, not its toolbar identifier, and holds the central
    // widget's size as text: 860 by 510 would be stored as "{860, 510}".
    EXPECT_EQ(sizes.value(QStringLiteral("DebtViewController")).toString(),
              QStringLiteral("{%1, %2}").arg(content.width()).arg(content.height()));
    // Remembering a size is not an edit, so resizing a window must leave the document unmodified.
    EXPECT_FALSE(document->isDocumentEdited());

    // Coming back, the pane takes its remembered size.
    document->chooseView(QStringLiteral("Accounts"));
    // The detour through Accounts gives the window another pane's size first, so the match below
    // must come from the stored entry and not from a window that stayed as it was.
    document->chooseView(QStringLiteral("Debts"));
    EXPECT_EQ(document->window()->centralWidget()->size(), content);
    document->close();
}

// Accounts stands both first and last in the table: coming back from the ledger, at least 1080
// wide and 680 high, the window has to shrink to 720 by 480 again.
TEST_F(PanesInADocument, EachPaneOpensAtItsOwnSize)
{
    registerPanes();
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    document->initializeDocument();
    document->showWindows();
    struct Case
    {
        const char *identifier;
        QSize size;
    };
    // The list panes share the base size; the others are laid out for what they show.
    const Case cases[] = {{"Accounts", {720, 480}},  {"Transfers", {720, 480}}, {"Expenses", {720, 480}},
                          {"Incomes", {720, 480}},   {"Scenarios", {900, 520}}, {"Graphs", {820, 560}},
                          {"Ledger", {1080, 680}},   {"Accounts", {720, 480}}};
    for (const Case &c : cases) {
        document->chooseView(QString::fromLatin1(c.identifier));
        // Lets pending layout and resize events run, so that the size read next is the settled
        // one.
        QCoreApplication::processEvents();
        const QSize size = document->window()->centralWidget()->size();
        // Even empty, the ledger's list of transactions wants more than its share for its
        // titles: on a screen with room it is widened for them, never narrowed.
        if (c.size.width() == 1080) {
            // The width of 1080 singles out the ledger row. Its width is a lower bound, while its
            // height must match exactly.
            EXPECT_GE(size.width(), c.size.width()) << c.identifier;
            EXPECT_EQ(size.height(), c.size.height()) << c.identifier;
        } else {
            EXPECT_EQ(size, c.size) << c.identifier;
        }
    }
    document->close();
}

namespace {
// The demo household, saved and opened again as a user opens it.
std::shared_ptr<CorvalenDocument> demoDocument(DocumentFixture &fixture)
{
    Error error;
    {
        // The inner scope lets go of this document before the file is opened again, so the caller
        // gets one read back from disk.
        auto fresh = CorvalenDocument::newDocument(&error);
        DemoHousehold::build(*fresh->managedObjectContext(), Clock::today());
        // EXPECT rather than ASSERT, since ASSERT macros return without a value and cannot stand
        // in a function that returns one. Callers check the returned pointer themselves.
        EXPECT_TRUE(fresh->saveDocumentAs(fixture.path(QStringLiteral("Demo.cvl3")), &error))
            << error.localizedDescription().toStdString();
    }
    return CorvalenDocument::openDocument(fixture.path(QStringLiteral("Demo.cvl3")), &error);
}

// The shown pane's visible lists that cut a column short or scroll sideways, by name.
std::string listsCutShort(QWidget *pane)
{
    // Stays empty when nothing is cut, which is the passing result. Otherwise it names each
    // offending table with its columns, so a failed comparison prints where to look.
    std::string cut;
    for (QTableView *table : pane->findChildren<QTableView *>())
        if (table->isVisible())
            if (const std::string columns = columnsCutShort(table); !columns.empty())
                cut += table->objectName().toStdString() + ": " + columns + "; ";
    return cut;
}
} // namespace

// Each pane opens wide enough for its lists to show every column of the household whole, within
// the screen's free area; a pane laid out wider than its lists need keeps its own size.
TEST_F(PanesInADocument, EachPaneOpensWideEnoughForItsListsWithinTheScreen)
{
    registerPanes();
    auto document = demoDocument(*this);
    ASSERT_TRUE(document);
    document->initializeDocument();
    document->showWindows();
    QCoreApplication::processEvents();
    QMainWindow *window = document->window();
    // The free area leaves out space the desktop reserves, such as a task bar, so it can be
    // smaller than the screen.
    const QRect available = window->screen()->availableGeometry();
    struct Case
    {
        const char *identifier;
        int ownWidth;
    };
    const Case cases[] = {{"Accounts", 720}, {"Ledger", 1080}, {"Debts", 820},     {"Transfers", 720},
                          {"Expenses", 720}, {"Incomes", 720}, {"Scenarios", 900}, {"Graphs", 820}};
    for (const Case &c : cases) {
        document->chooseView(QString::fromLatin1(c.identifier));
        QCoreApplication::processEvents();
        const int width = window->centralWidget()->width();
        EXPECT_GE(width, c.ownWidth) << c.identifier;
        // QRect::right() is left plus width minus one, the last pixel inside: an area starting at
        // 0 and 1920 wide ends at 1919. A frame that reaches that pixel has no room left to grow,
        // so cut columns are accepted there.
        const bool atTheEdge = window->frameGeometry().right() >= available.right();
        if (!atTheEdge)
            EXPECT_EQ(listsCutShort(window->centralWidget()), "") << c.identifier;
        // Just the widened panes are held to the screen's edge. On a small screen a pane's own
        // width, such as the ledger's 1080, may already reach past it without any fitting.
        if (width > c.ownWidth)
            EXPECT_LE(window->frameGeometry().right(), available.right())
                << c.identifier << " ran off the screen";
    }
    EXPECT_FALSE(document->metadataValueForKey(QStringLiteral("viewSizes")).isValid())
        << "the program's own fitting is not remembered as the user's size";
    document->close();
}

// A size the user gave the pane wins over fitting it to its lists.
TEST_F(PanesInADocument, ARememberedSizeIsNotWidenedToFitTheLists)
{
    registerPanes();
    auto document = demoDocument(*this);
    ASSERT_TRUE(document);
    // The value comes first and the key second. A width of 700 lies below the ledger's own 1080,
    // so it can only come from this entry.
    document->setMetadataValue(
        QVariantMap{{QStringLiteral("LedgerViewController"), QStringLiteral("{700, 600}")}},
        QStringLiteral("viewSizes"));
    // Makes the ledger the pane shown at opening, so the first size check needs no chooseView.
    document->setMetadataValue(QStringLiteral("Ledger"), QStringLiteral("lastTab"));
    document->initializeDocument();
    document->showWindows();
    QCoreApplication::processEvents();
    EXPECT_EQ(document->window()->centralWidget()->size(), QSize(700, 600));
    // Leaving and returning checks the switching path as well as the opening one.
    document->chooseView(QStringLiteral("Accounts"));
    document->chooseView(QStringLiteral("Ledger"));
    QCoreApplication::processEvents();
    EXPECT_EQ(document->window()->centralWidget()->size(), QSize(700, 600));
    document->close();
}

TEST_F(PanesInADocument, StoredSizesComeBackExactly)
{
    registerPanes();
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    document->setMetadataValue(
        QVariantMap{{QStringLiteral("AccountViewController"), QStringLiteral("{640, 600}")},
                    {QStringLiteral("DebtViewController"), QStringLiteral("{640, 400}")}},
        QStringLiteral("viewSizes"));
    // The first pane goes in before the window is on screen, under the menu bar and the toolbar.
    document->initializeDocument();
    document->showWindows();
    QCoreApplication::processEvents();
    EXPECT_EQ(document->window()->centralWidget()->size(), QSize(640, 600));
    // Kept as the reference for the switch below, which goes from a height of 600 to one of 400.
    const QRect tall = document->window()->frameGeometry();

    document->chooseView(QStringLiteral("Debts"));
    QCoreApplication::processEvents();
    EXPECT_EQ(document->window()->centralWidget()->size(), QSize(640, 400));
    EXPECT_EQ(document->window()->frameGeometry().top(), tall.top());
    // The top edge stays put and the bottom edge takes the whole change: 600 minus 400 is 200.
    // Menu bar, toolbar and frame are the same before and after, so they cancel out.
    EXPECT_EQ(tall.bottom() - document->window()->frameGeometry().bottom(), 200);
    document->close();
}

TEST(PaneRegistryFallback, AnUnregisteredPaneFileGivesABlankPane)
{
    // Answers each PaneHost call with null, empty or false, so the blank pane has to manage
    // without a window or an object context.
    struct NoHost : PaneHost
    {
        QMainWindow *window() const override { return nullptr; }
        QVariant metadataValueForKey(const QString &) const override { return {}; }
        void setMetadataValue(const QVariant &, const QString &) override {}
        QString displayName() const override { return {}; }
        ObjectContext *managedObjectContext() const override { return nullptr; }
        bool showsArchivedItems() const override { return false; }
    } host;
    auto pane = PaneRegistry::create(QStringLiteral("NoSuchView"), host);
    ASSERT_TRUE(pane);
    EXPECT_NE(pane->view(), nullptr);
    // The blank pane must also agree to be deactivated.
    EXPECT_TRUE(pane->deactivateView());
}

TEST_F(PanesInADocument, AFailingMenuActionIsShownNotThrown)
{
    registerPanes();
    auto document = savedDocument(QStringLiteral("Home.cvl3"));
    document->initializeDocument();
    document->chooseView(QStringLiteral("Graphs")); // lists no kind of item: its export cannot name one
    EXPECT_NO_THROW(document->exportDocument());
    auto *alert = SheetQueue::forWindow(document->window())->currentSheet();
    ASSERT_NE(alert, nullptr);
    // Dismisses the sheet the failed export put up, before the next failure is provoked.
    alert->reject();
    // The exception stops inside performReporting, and the caller learns of the failure from the
    // false result alone.
    EXPECT_FALSE(
        document->performReporting(QStringLiteral("Failed"), [] { throw std::runtime_error("boom"); }));
    document->close();
}
