/*
 * Drives the report's include menu, the payment plan chooser and the graph menu against one small
 * saved document, and checks what each choice leaves behind. Choices go in through apply, through
 * triggered menu actions or through the toggle calls. Results for the report rows are read back
 * from the document's metadata, where shown events and funding sources are stored by name. The
 * fixture opens the include menu once and then saves, so a test begins with the defaults written
 * and no unsaved edits.
 */
#include "../document/DocumentFixture.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedIncomeObject.h"
#include "foundation/DataModel.h"
#include "widgets/GraphIncludeButton.h"
#include "widgets/ReportIncludeButton.h"
#include "widgets/ReportSelectorButton.h"
#include "widgets/ReportView.h"

#include "document/SheetQueue.h"
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>

namespace {

// Depth-first search by exact text that returns the first match, or null when nothing matches. An
// action is compared before its submenu is entered, so asking for a submenu's title gives the
// action that holds it; callers then go on with menu() to search inside that group alone.
QAction *findAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction *inner = findAction(action->menu(), text))
                return inner;
    }
    return nullptr;
}

// Checking pays the rent, the loan and the card; Savings is named only by the gym.
struct ReportMenus : DocumentFixture
{
    // Order matters here: the items and their links come first, the button is built on them, the
    // menu writes its defaults, and the save comes last so that none of this counts as an edit.
    ReportMenus()
    {
        Error error;
        document = CorvalenDocument::newDocument(&error);
        ObjectContext &context = *document->managedObjectContext();
        // setValue takes the value first and the key second. The object comes back as the base
        // type, so callers cast it to reach the calls that link it to an account.
        auto insert = [&context](const QString &entity, const QString &name) {
            ManagedObject *object = context.insertNewObject(entity);
            object->setValue(name, QStringLiteral("name"));
            return object;
        };
        checking =
            dynamic_cast<ManagedAccountObject *>(insert(DataModel::Account, QStringLiteral("Checking")));
        savings = dynamic_cast<ManagedAccountObject *>(insert(DataModel::Account, QStringLiteral("Savings")));
        checking->setLiquid(true);
        savings->setLiquid(true);
        dynamic_cast<ManagedIncomeObject *>(insert(DataModel::Income, QStringLiteral("Pay")))
            ->moveToAccount(checking);
        dynamic_cast<ManagedExpenseObject *>(insert(DataModel::Expense, QStringLiteral("Rent")))
            ->setPaymentSource(checking);
        dynamic_cast<ManagedExpenseObject *>(insert(DataModel::Expense, QStringLiteral("Gym")))
            ->setPaymentSource(savings);
        auto *card = dynamic_cast<ManagedDebtObject *>(insert(DataModel::Debt, QStringLiteral("Card")));
        // Being revolving puts Card in two places: among the debts as an event and among the
        // funding sources. Loan lacks the flag and is only an event.
        card->setIsRevolving(true);
        card->setAccount(checking);
        dynamic_cast<ManagedDebtObject *>(insert(DataModel::Debt, QStringLiteral("Loan")))
            ->setAccount(checking);
        context.processPendingChanges();
        // The temporary owner on the statement below deletes the menu at once; only the metadata
        // it wrote is wanted.
        button = std::make_unique<ReportIncludeButton>(*document);
        // Opening the menu writes the defaults, as the user's first look at it does.
        std::unique_ptr<QMenu>(button->contextMenu(nullptr));
        Error saveError;
        EXPECT_TRUE(document->saveDocumentAs(path(QStringLiteral("Menus.cvl3")), &saveError));
    }

    // Looks up the entity name, then the item's name. A missing entry at either level reads as
    // false, so a false result does not tell "switched off" from "not stored".
    bool event(const QString &entity, const QString &name) const
    {
        return included().value(entity).toMap().value(name).toBool();
    }
    // Sources share one map whatever their entity, so the account Checking and the debt Card are
    // looked up the same way.
    bool source(const QString &name) const
    {
        return included().value(QStringLiteral("dna")).toMap().value(name).toBool();
    }
    // Read afresh on each call, so a check sees what the latest choice stored.
    QVariantMap included() const
    {
        return document->metadataValueForKey(ReportIncludeButton::IncludedRowsKey).toMap();
    }
    // First object with that name, or null. The fixture's names are unique, which keeps the lookup
    // unambiguous.
    ActionObject *item(const QString &name) const
    {
        for (ManagedObject *object : ActionObject::retrieveAllFromContext(document->managedObjectContext()))
            if (object->value(QStringLiteral("name")).toString() == name)
                return dynamic_cast<ActionObject *>(object);
        return nullptr;
    }

    std::shared_ptr<CorvalenDocument> document;
    ManagedAccountObject *checking = nullptr;
    ManagedAccountObject *savings = nullptr;
    // Declared after the document it is built on, so it is destroyed before the fixture lets go of
    // that document.
    std::unique_ptr<ReportIncludeButton> button;
};

} // namespace

TEST_F(ReportMenus, OpeningTheMenuShowsEveryItemNeverSwitched)
{
    for (const char *name : {"Rent", "Gym"})
        EXPECT_TRUE(event(QStringLiteral("Expense"), QString::fromLatin1(name))) << name;
    EXPECT_TRUE(event(QStringLiteral("Debt"), QStringLiteral("Card")));
    for (const char *name : {"Checking", "Savings", "Card"})
        EXPECT_TRUE(source(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(source(QStringLiteral("Loan"))); // not revolving: not a funding source
    std::unique_ptr<QMenu> menu(button->contextMenu(nullptr));
    // Only actions with a submenu are collected, so plain commands may sit between the groups, but
    // the order of the groups themselves is fixed.
    QStringList groups;
    for (QAction *action : menu->actions())
        if (action->menu())
            groups << action->text();
    EXPECT_EQ(groups, (QStringList{"debts", "expenses", "income", "funding sources"}));
    EXPECT_EQ(button->groupState(QStringLiteral("Expense")), Qt::Checked);
}

// Pay, Rent, Card and Loan are tied to Checking and go off with it. Gym is paid from Savings, so
// both stay on.
TEST_F(ReportMenus, SwitchingAFundingSourceSwitchesTheEventsThatUseIt)
{
    button->apply(ReportIncludeButton::Choice::FundingSource, QStringLiteral("Checking"));
    // Only the first pair is spelled out; the list's element type is deduced from it, which lets
    // the others be bare braces.
    for (auto [entity, name] :
         {std::pair{"Income", "Pay"}, {"Expense", "Rent"}, {"Debt", "Card"}, {"Debt", "Loan"}})
        EXPECT_FALSE(event(QString::fromLatin1(entity), QString::fromLatin1(name))) << name;
    EXPECT_TRUE(event(QStringLiteral("Expense"), QStringLiteral("Gym")));
    EXPECT_FALSE(source(QStringLiteral("Checking")));
    EXPECT_FALSE(source(QStringLiteral("Card"))); // named only by the card's own events
    EXPECT_TRUE(source(QStringLiteral("Savings")));
}

TEST_F(ReportMenus, ASingleEventTakesItsOnlySourceAlongAndBack)
{
    // Gym is the sole event naming Savings, so hiding it leaves that source without a user and it
    // goes off too. Checking still has others.
    button->apply(ReportIncludeButton::Choice::Event, {}, item(QStringLiteral("Gym")));
    EXPECT_FALSE(event(QStringLiteral("Expense"), QStringLiteral("Gym")));
    EXPECT_FALSE(source(QStringLiteral("Savings")));
    EXPECT_TRUE(source(QStringLiteral("Checking")));
    // Opening the menu again must respect the stored "off". If it wrote the defaults a second
    // time, Gym would return and the group would read as fully checked.
    std::unique_ptr<QMenu>(button->contextMenu(nullptr));
    EXPECT_EQ(button->groupState(QStringLiteral("Expense")), Qt::PartiallyChecked);
    // The same choice a second time is a toggle back, and the source returns with its event.
    button->apply(ReportIncludeButton::Choice::Event, {}, item(QStringLiteral("Gym")));
    EXPECT_TRUE(source(QStringLiteral("Savings")));
}

TEST_F(ReportMenus, OnlyDebtsKeepsTheSourcesTheDebtsName)
{
    // Sources follow from the events left showing: both debts name Checking, so it stays, while
    // Savings loses Gym and goes.
    button->apply(ReportIncludeButton::Choice::IncludeOnlyDebts);
    EXPECT_TRUE(event(QStringLiteral("Debt"), QStringLiteral("Card")));
    EXPECT_TRUE(event(QStringLiteral("Debt"), QStringLiteral("Loan")));
    EXPECT_FALSE(event(QStringLiteral("Expense"), QStringLiteral("Rent")));
    EXPECT_FALSE(event(QStringLiteral("Income"), QStringLiteral("Pay")));
    EXPECT_TRUE(source(QStringLiteral("Checking")));
    EXPECT_TRUE(source(QStringLiteral("Card")));
    EXPECT_FALSE(source(QStringLiteral("Savings")));
}

TEST_F(ReportMenus, GroupsSwitchWholeAndMixedGroupsComeOn)
{
    // Hiding Rent alone leaves the expenses mixed. The first group switch then turns them all on,
    // and only the second, from a full group, turns them all off.
    button->apply(ReportIncludeButton::Choice::Event, {}, item(QStringLiteral("Rent")));
    button->apply(ReportIncludeButton::Choice::Group, QStringLiteral("Expense"));
    EXPECT_TRUE(event(QStringLiteral("Expense"), QStringLiteral("Rent")));
    button->apply(ReportIncludeButton::Choice::Group, QStringLiteral("Expense"));
    EXPECT_FALSE(event(QStringLiteral("Expense"), QStringLiteral("Rent")));
    EXPECT_FALSE(event(QStringLiteral("Expense"), QStringLiteral("Gym")));
    EXPECT_FALSE(source(QStringLiteral("Savings")));
    EXPECT_TRUE(source(QStringLiteral("Checking"))); // still named by the shown debts and income
    std::unique_ptr<QMenu> menu(button->contextMenu(nullptr));
    // The search for "All" starts inside the expenses submenu so that it cannot pick an action of
    // another group.
    QMenu *expenses = findAction(menu.get(), QStringLiteral("expenses"))->menu();
    findAction(expenses, QStringLiteral("All"))->trigger();
    EXPECT_TRUE(event(QStringLiteral("Expense"), QStringLiteral("Gym")));
    EXPECT_TRUE(source(QStringLiteral("Savings")));
}

TEST_F(ReportMenus, OverpaymentsOnlyIsItsOwnSwitch)
{
    // The flag lives under the row level key, apart from the included rows, so including
    // everything afterwards must leave it set.
    button->apply(ReportIncludeButton::Choice::OverpaymentsOnly);
    button->apply(ReportIncludeButton::Choice::IncludeAll);
    EXPECT_TRUE(document->metadataValueForKey(ReportIncludeButton::RowLevelKey)
                    .toMap()
                    .value(ReportIncludeButton::OverpaymentsOnlyKey)
                    .toBool());
    button->apply(ReportIncludeButton::Choice::IncludeNone);
    EXPECT_FALSE(event(QStringLiteral("Debt"), QStringLiteral("Card")));
    EXPECT_FALSE(source(QStringLiteral("Checking")));
}

TEST_F(ReportMenus, AnItemNamedLikeACommandTogglesOnlyItself)
{
    // Renamed before the menu is built, so the entry carries the new text. Run as the command, it
    // would leave this expense on; as an item it goes off alone, and Gym and Card stay.
    item(QStringLiteral("Rent"))->setValue(QStringLiteral("Include all"), QStringLiteral("name"));
    std::unique_ptr<QMenu> menu(button->contextMenu(nullptr));
    QMenu *expenses = findAction(menu.get(), QStringLiteral("expenses"))->menu();
    findAction(expenses, QStringLiteral("Include all"))->trigger();
    EXPECT_FALSE(event(QStringLiteral("Expense"), QStringLiteral("Include all")));
    EXPECT_TRUE(event(QStringLiteral("Expense"), QStringLiteral("Gym")));
    EXPECT_TRUE(event(QStringLiteral("Debt"), QStringLiteral("Card")));
}

TEST_F(ReportMenus, ChoicesMarkTheDocumentEditedButColourCodingDoesNot)
{
    // Holds because the fixture saved last; without it the later checks would prove nothing.
    ASSERT_FALSE(document->isDocumentEdited());
    button->apply(ReportIncludeButton::Choice::ColorCode);
    EXPECT_TRUE(document->metadataValueForKey(ReportView::ColorCodedRowsKey).toBool());
    EXPECT_FALSE(document->isDocumentEdited());
    button->apply(ReportIncludeButton::Choice::IncludeOnlyDebts);
    EXPECT_TRUE(document->isDocumentEdited());
    Error error;
    ASSERT_TRUE(document->saveDocument(&error));
    EXPECT_FALSE(document->isDocumentEdited());
}

TEST_F(ReportMenus, ThePlanChooserStartsAtPlanOneAndShowsTheChoice)
{
    ReportSelectorButton chooser(*document);
    EXPECT_EQ(chooser.chosenPlan(), 1);
    EXPECT_EQ(chooser.text(), QStringLiteral("Highest interest payment plan"));
    // No plan has this number, so a signal that never fires fails the check below.
    int chosen = -1;
    QObject::connect(&chooser, &ReportSelectorButton::planChosen, [&](int plan) { chosen = plan; });
    QMenu *worse = findAction(chooser.menu(), QStringLiteral("Worse performing scenarios"))->menu();
    findAction(worse, QStringLiteral("Even split payment plan"))->trigger();
    EXPECT_EQ(chosen, 16);
    EXPECT_EQ(chooser.text(), QStringLiteral("Even split payment plan"));
    // The menu is fetched again after the choice: the chosen plan now leads it, while the minimum
    // fee plan still closes it.
    EXPECT_EQ(chooser.menu()->actions().first()->text(), QStringLiteral("Even split payment plan"));
    EXPECT_EQ(chooser.menu()->actions().last()->text(), QStringLiteral("Minimum fee only payment plan"));
    EXPECT_FALSE(document->isDocumentEdited());

    // Writing the key alone is not relied on; the menu is rebuilt before the stored plan is
    // expected to show.
    document->setMetadataValue(7, ReportSelectorButton::LastReportedKey);
    chooser.constructMenu();
    EXPECT_EQ(chooser.chosenPlan(), 7);
}

TEST_F(ReportMenus, GraphGroupsIncludeAndExcludeWhole)
{
    bool running = false;
    // The callback captures the flag by reference, so setting it later changes what the button is
    // told.
    GraphIncludeButton graphs(*document, [&running] { return running; });
    graphs.toggleVisible(GraphIncludeButton::IncludeAll);
    graphs.toggleVisible(1); // one better-performing plan out
    EXPECT_EQ(graphs.speedState(0), Qt::PartiallyChecked);
    // A mixed speed group goes off first, the opposite of the report's event groups, where a mixed
    // group comes on.
    graphs.toggleBySpeed(0);
    EXPECT_EQ(graphs.speedState(0), Qt::Unchecked);
    graphs.toggleBySpeed(0);
    EXPECT_EQ(graphs.speedState(0), Qt::Checked);
    graphs.toggleVisible(GraphIncludeButton::IncludeNone);
    // Starting from none, one toggle must include plan 21 and nothing else among 0 to 21.
    graphs.toggleVisible(21);
    for (int plan = 0; plan < 22; ++plan)
        EXPECT_EQ(graphs.isIncluded(plan), plan == 21) << plan;
    EXPECT_TRUE(document->isDocumentEdited());

    running = true;
    // The sheet is looked up by window, so one must exist before the click. While the callback
    // reports a run, the click brings up a message.
    document->makeWindow();
    QTest::mouseClick(&graphs, Qt::LeftButton);
    QCoreApplication::processEvents();
    auto *sheet = qobject_cast<QMessageBox *>(SheetQueue::forWindow(document->window())->currentSheet());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), QStringLiteral("Currently graphing"));
}
