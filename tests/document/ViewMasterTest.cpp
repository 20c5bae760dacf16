/*
 * Runs a real ViewMaster against a real main window and checks which calls its panes get, in which
 * order, and what happens to the window's size, content and toolbar selection. A click on a
 * toolbar button makes the ViewMaster ask the owner for a pane by key. The owner builds and keeps
 * the panes, and they write their calls into the owner's one log. Tests usually clear that log
 * after their set-up step, so a comparison covers a single switch. The ViewMaster has to be reset
 * before the owner is destroyed.
 */
#include "document/ViewMaster.h"
#include "document/Pane.h"
#include "document/Resources.h"
#include "document/ViewMasterOwner.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

namespace {
// The pane keeps a reference to the owner and the owner stores panes, so the pane's methods that
// reach into the owner are defined after both classes.
class RecordingOwner;

// A pane that writes every call it gets into the owner's log.
class RecordingPane : public Pane
{
public:
    RecordingPane(RecordingOwner &owner, QString name, QSize size);
    QWidget *view() const override { return m_view.get(); }
    void setViewMaster(ViewMaster *) override { log("setViewMaster"); }
    void initializeView() override { log("initializeView"); }
    void loadSavedViewSize() override { log("loadSavedViewSize"); }
    void activateView() override;
    // The answer decides whether a switch goes ahead: on false the ViewMaster leaves the pane in
    // place.
    bool deactivateView() override
    {
        log("deactivateView");
        return mayLeave;
    }
    void viewDidResize() override {}
    void saveViewSize() override {}
    bool canPrint() const override { return false; }
    void print() override {}
    void exportItems() override {}

    bool mayLeave = true;

private:
    void log(const char *what);
    // A plain reference: the owner holds its panes in a map, so it outlives them.
    RecordingOwner &m_owner;
    QString m_name;
    // The pane owns this widget even while the window shows it as its central widget, so it has to
    // be deleted before the window is.
    std::unique_ptr<QWidget> m_view;
};

class RecordingOwner : public ViewMasterOwner
{
public:
    // The interface asks for a mutable window from a const method, hence the cast.
    QMainWindow *window() const override { return const_cast<QMainWindow *>(&m_window); }
    void chooseView(const QString &identifier) override { viewMaster->chooseViewWithIdentifier(identifier); }
    // The log line lets a test see where the on and off calls fall around a pane's activation.
    void setAutosizing(bool on) override
    {
        autosizing = on;
        log.append(on ? QStringLiteral("autosizing on") : QStringLiteral("autosizing off"));
    }
    Pane *paneForKey(const QString &key) const override
    {
        // Uses find, not the index operator, so that asking for a pane that is not loaded yet
        // gives null and adds no empty entry.
        auto it = panes.find(key);
        return it == panes.end() ? nullptr : it->second.get();
    }
    // Counts loads by pane file but stores the pane by key. A second load for the same key would
    // destroy the first pane, and the count would show it.
    void loadPane(const QString &paneFile, const QString &key) override
    {
        ++loads[paneFile];
        // The geometry tests rely on these two sizes: going from any other pane to the ledger
        // makes the content 100 wider and 200 shorter.
        const QSize size = paneFile == u"LedgerView" ? QSize(700, 400) : QSize(600, 600);
        panes[key] = std::make_unique<RecordingPane>(*this, paneFile, size);
    }

    QMainWindow m_window;
    std::unique_ptr<ViewMaster> viewMaster;
    // Members are destroyed in reverse order, so the panes delete their views while m_window still
    // exists, and the window does not delete them a second time. The panes would also go before
    // viewMaster, which is why the tests reset that one by hand.
    std::map<QString, std::unique_ptr<RecordingPane>> panes;
    std::map<QString, int> loads;
    QStringList log;
    bool autosizing = false;
};

RecordingPane::RecordingPane(RecordingOwner &owner, QString name, QSize size)
    : m_owner(owner), m_name(std::move(name)), m_view(std::make_unique<QWidget>())
{
    m_view->resize(size);
}

void RecordingPane::log(const char *what)
{
    m_owner.log.append(m_name + u':' + QString::fromLatin1(what));
}

void RecordingPane::activateView()
{
    // By now the view must be the window's content.
    log(m_owner.m_window.centralWidget() == m_view.get() ? "activateView (installed)"
                                                         : "activateView (not installed)");
}

// Starts each test with a window already on screen and the document toolbar loaded, but with no
// pane chosen.
struct ViewMasterFixture : ::testing::Test
{
    ViewMasterFixture()
    {
        // Has to come before the toolbar file is asked for by its bare name below.
        Resources::addSearchFolder(QStringLiteral(CORVALEN_FIXTURES "/../../resources"));
        // A menu bar as well as the toolbar, as a document window has.
        owner.m_window.menuBar()->addMenu(QStringLiteral("&File"));
        owner.m_window.move(120, 80);
        owner.m_window.show();
        owner.viewMaster = ViewMaster::viewMasterWithToolbarFile(QStringLiteral("docBar"), &owner);
    }
    // Drops the ViewMaster while its window and panes still exist.
    ~ViewMasterFixture() override { owner.viewMaster.reset(); }
    // Sends a mouse click to the button itself, so the whole path from toolbar to pane is used. A
    // failed ASSERT leaves only this helper, and the calling test carries on.
    void click(const QString &identifier)
    {
        QAction *action = owner.viewMaster->toolbarItem(identifier);
        ASSERT_NE(action, nullptr) << identifier.toStdString();
        QWidget *button = owner.viewMaster->toolbar()->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    RecordingOwner owner;
};

// Lets the window lay itself out as it does on screen.
void settle()
{
    // A null receiver means every object. Pending layout requests are delivered first, then
    // processEvents handles whatever else is waiting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

// A visible widget without a parent counts as a window of its own, so a view that was taken out of
// the main window but not hidden would turn up in this list.
QList<QWidget *> visibleWindows()
{
    QList<QWidget *> shown;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            shown.append(widget);
    return shown;
}
} // namespace

TEST_F(ViewMasterFixture, ReadsTheDocumentToolbarFile)
{
    // Eight entries, together with the eight different keys looked up below, mean that no
    // controller appears twice.
    EXPECT_EQ(owner.viewMaster->viewsDictionary().size(), 8);
    for (const char *key :
         {"accountViewController", "transferViewController", "ledgerViewController", "debtViewController",
          "expenseViewController", "incomeViewController", "reportViewController", "graphViewController"}) {
        bool found = false;
        for (const QVariantMap &item : owner.viewMaster->viewsDictionary())
            found = found || item.value(QStringLiteral("controller")).toString() == QString::fromLatin1(key);
        EXPECT_TRUE(found) << key;
    }
    EXPECT_EQ(owner.viewMaster->toolbar()->parent(), &owner.m_window);
    // The standard separator name becomes a real separator between the item buttons.
    int separators = 0;
    for (QAction *action : owner.viewMaster->toolbar()->actions())
        separators += action->isSeparator();
    EXPECT_EQ(separators, 1);
}

TEST_F(ViewMasterFixture, SwitchingCallsThePanesInOrder)
{
    owner.viewMaster->chooseDefaultView();
    EXPECT_EQ(owner.viewMaster->selectedItemIdentifier(), QStringLiteral("Accounts"));
    // Leaves out the loading of the default pane, so the list below holds the switch alone.
    owner.log.clear();

    click(QStringLiteral("Ledger"));
    // The old pane is asked first, because it may refuse, and the new one is set up only after
    // that. Activation comes last of the pane calls, when the view is already the window's
    // content, and falls between the two autosizing calls.
    const QStringList expected{QStringLiteral("AccountView:deactivateView"),
                               QStringLiteral("LedgerView:setViewMaster"),
                               QStringLiteral("LedgerView:initializeView"),
                               QStringLiteral("LedgerView:loadSavedViewSize"),
                               QStringLiteral("autosizing on"),
                               QStringLiteral("LedgerView:activateView (installed)"),
                               QStringLiteral("autosizing off")};
    EXPECT_EQ(owner.log, expected);
    EXPECT_TRUE(owner.viewMaster->toolbarItem(QStringLiteral("Ledger"))->isChecked());
    EXPECT_EQ(owner.viewMaster->selectedViewController(), owner.panes["ledgerViewController"].get());
}

TEST_F(ViewMasterFixture, APaneIsLoadedOnceAndReused)
{
    click(QStringLiteral("Accounts"));
    click(QStringLiteral("Debts"));
    click(QStringLiteral("Accounts"));
    EXPECT_EQ(owner.loads["AccountView"], 1);
    EXPECT_EQ(owner.loads["DebtView"], 1);
    // Set-up belongs to loading and happens once, while activation follows every time the pane is
    // shown: Accounts is shown twice here.
    EXPECT_EQ(owner.log.count(QStringLiteral("AccountView:setViewMaster")), 1);
    EXPECT_EQ(owner.log.count(QStringLiteral("AccountView:activateView (installed)")), 2);
}

TEST_F(ViewMasterFixture, ThePaneSizeSetsTheContentKeepingTheTopLeftCorner)
{
    click(QStringLiteral("Accounts"));
    const QRect before = owner.m_window.geometry();
    EXPECT_EQ(owner.m_window.centralWidget()->size(), QSize(600, 600));
    click(QStringLiteral("Ledger"));
    const QRect after = owner.m_window.geometry();
    EXPECT_EQ(after.topLeft(), before.topLeft());
    // The content shrinks from 600 to 400, and the menu bar and toolbar keep their height, so the
    // window loses exactly 200. There is no settle() here: the size must be right as soon as the
    // click returns.
    EXPECT_EQ(after.height(), before.height() - 200);
    EXPECT_EQ(owner.m_window.centralWidget()->size(), QSize(700, 400));
}

TEST_F(ViewMasterFixture, TheBlankViewNeverStaysOnScreen)
{
    // The order covers a first pane, a switch between equal sizes, a switch to another size, and a
    // return to a pane that is already loaded.
    for (const char *item : {"Accounts", "Debts", "Ledger", "Debts"}) {
        click(QString::fromLatin1(item));
        settle();
        EXPECT_EQ(visibleWindows(), QList<QWidget *>{&owner.m_window}) << item;
        EXPECT_FALSE(owner.viewMaster->blankView()->isVisible()) << item;
    }
}

TEST_F(ViewMasterFixture, TheContentIsExactlyThePaneOnceLaidOut)
{
    click(QStringLiteral("Accounts"));
    settle();
    EXPECT_EQ(owner.m_window.centralWidget()->size(), QSize(600, 600));
    // The frame geometry includes the window's title bar and borders, so this also catches a shift
    // that the inner geometry would hide.
    const QRect tall = owner.m_window.frameGeometry();

    click(QStringLiteral("Ledger"));
    settle();
    EXPECT_EQ(owner.m_window.centralWidget()->size(), QSize(700, 400));
    const QRect short_ = owner.m_window.frameGeometry();
    EXPECT_EQ(short_.topLeft(), tall.topLeft());
    EXPECT_EQ(tall.bottom() - short_.bottom(), 200);

    click(QStringLiteral("Accounts"));
    settle();
    EXPECT_EQ(owner.m_window.centralWidget()->size(), QSize(600, 600));
    // Going to the ledger and back must add up to nothing: a few pixels gained or lost per switch
    // would show here.
    EXPECT_EQ(owner.m_window.frameGeometry(), tall);
}

TEST(ViewMasterHiddenWindow, AFirstPaneInstalledBeforeShowingKeepsItsSize)
{
    // A document installs its first pane before its window is on screen.
    Resources::addSearchFolder(QStringLiteral(CORVALEN_FIXTURES "/../../resources"));
    RecordingOwner owner;
    owner.m_window.menuBar()->addMenu(QStringLiteral("&File"));
    owner.viewMaster = ViewMaster::viewMasterWithToolbarFile(QStringLiteral("docBar"), &owner);
    owner.viewMaster->chooseDefaultView();
    owner.m_window.show();
    // Showing the window brings its first layout of menu bar, toolbar and content, so the size is
    // only worth checking after that.
    settle();
    EXPECT_EQ(owner.m_window.centralWidget()->size(), QSize(600, 600));
    EXPECT_EQ(visibleWindows(), QList<QWidget *>{&owner.m_window});
    owner.viewMaster.reset();
}

TEST_F(ViewMasterFixture, ARefusingPaneStaysShownWithItsItemSelected)
{
    click(QStringLiteral("Accounts"));
    owner.panes["accountViewController"]->mayLeave = false;
    QWidget *shown = owner.m_window.centralWidget();
    const QRect frame = owner.m_window.geometry();
    owner.log.clear();

    click(QStringLiteral("Debts"));
    // A single entry shows that the switch ended with the refusal: the debt pane was not set up
    // and autosizing was not touched.
    EXPECT_EQ(owner.log, QStringList{QStringLiteral("AccountView:deactivateView")});
    EXPECT_EQ(owner.viewMaster->selectedItemIdentifier(), QStringLiteral("Accounts"));
    EXPECT_TRUE(owner.viewMaster->toolbarItem(QStringLiteral("Accounts"))->isChecked());
    EXPECT_EQ(owner.m_window.centralWidget(), shown);
    EXPECT_EQ(owner.m_window.geometry(), frame);
}

// Even the shown pane is asked to leave when its own item is clicked, but it is not activated
// again. A pane therefore can't count on an activateView after each deactivateView.
TEST_F(ViewMasterFixture, ChoosingTheShownPaneOnlyAsksItToDeactivate)
{
    click(QStringLiteral("Accounts"));
    owner.log.clear();
    click(QStringLiteral("Accounts"));
    EXPECT_EQ(owner.log, QStringList{QStringLiteral("AccountView:deactivateView")});
}

TEST_F(ViewMasterFixture, NextAndPreviousFollowTheFileOrderWithoutWrapping)
{
    // With nothing chosen yet there is no position to step from, so both directions are closed.
    EXPECT_FALSE(owner.viewMaster->canChooseNextView());
    EXPECT_FALSE(owner.viewMaster->canChoosePreviousView());
    owner.viewMaster->chooseViewWithIdentifier(QStringLiteral("Graphs"));
    EXPECT_FALSE(owner.viewMaster->canChooseNextView());
    EXPECT_TRUE(owner.viewMaster->canChoosePreviousView());
    // Graphs is the last item, so this call changes nothing instead of going round to the first.
    owner.viewMaster->chooseNextView();
    EXPECT_EQ(owner.viewMaster->selectedItemIdentifier(), QStringLiteral("Graphs"));
    owner.viewMaster->choosePreviousView();
    EXPECT_EQ(owner.viewMaster->selectedItemIdentifier(), QStringLiteral("Scenarios"));
    EXPECT_TRUE(owner.viewMaster->canChooseNextView());
}

// A file that can't be found still gives a usable ViewMaster: its dictionary and toolbar are
// empty, and choosing a view answers false.
TEST(ViewMasterFile, AMissingToolbarFileGivesAnEmptyToolbar)
{
    RecordingOwner owner;
    owner.viewMaster = ViewMaster::viewMasterWithToolbarFile(QStringLiteral("noSuchBar"), &owner);
    EXPECT_TRUE(owner.viewMaster->toolbarFileDictionary().isEmpty());
    EXPECT_TRUE(owner.viewMaster->toolbar()->actions().isEmpty());
    EXPECT_FALSE(owner.viewMaster->chooseViewWithIdentifier(QStringLiteral("Accounts")));
    owner.viewMaster.reset();
}

TEST(ViewMasterFile, ThePreferencesToolbarFileHasItsPane)
{
    Resources::addSearchFolder(QStringLiteral(CORVALEN_FIXTURES "/../../resources"));
    RecordingOwner owner;
    owner.viewMaster = ViewMaster::viewMasterWithToolbarFile(QStringLiteral("prefsBar"), &owner);
    owner.viewMaster->chooseDefaultView();
    EXPECT_FALSE(owner.viewMaster->selectedItemIdentifier().isEmpty());
    owner.viewMaster.reset();
}

TEST(ViewMasterFile, EveryToolbarItemShowsItsOwnDrawnIcon)
{
    for (const char *file : {"docBar", "prefsBar"}) {
        RecordingOwner owner;
        owner.viewMaster = ViewMaster::viewMasterWithToolbarFile(QString::fromLatin1(file), &owner);
        // Starts afresh for each toolbar file, so pictures are compared only within one toolbar.
        QList<QImage> drawn;
        for (const QVariantMap &item : owner.viewMaster->viewsDictionary()) {
            const QString identifier = item.value(QStringLiteral("identifier")).toString();
            const QString image = item.value(QStringLiteral("image")).toString();
            // Compiled into the program, not found in the source tree.
            EXPECT_TRUE(ViewMaster::imagePath(image).startsWith(u':')) << image.toStdString();
            const QIcon icon = owner.viewMaster->toolbarItem(identifier)->icon();
            ASSERT_FALSE(icon.isNull()) << identifier.toStdString();
            // One fixed pixel format makes both the alpha test and the comparison of pictures
            // independent of how the icon was stored.
            const QImage picture = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(picture.size(), QSize(32, 32)) << identifier.toStdString();
            int painted = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    painted += qAlpha(picture.pixel(x, y)) > 0;
            // More than 256 of the 1024 pixels must show some colour, which an empty or nearly
            // empty picture fails.
            EXPECT_GT(painted, 32 * 32 / 4) << identifier.toStdString();
            EXPECT_FALSE(drawn.contains(picture)) << identifier.toStdString() << ": the same as another";
            drawn.append(picture);
        }
        owner.viewMaster.reset();
    }
}
