/*
 * Runs an ArrayController over a few expenses and compares the rows it arranges, its sort
 * descriptors and its model signals with expected lists. The fixture fills the context before it
 * names the entity, and two model testers watch the content model and the arranged model from then
 * on. Tests change objects through the context, or settings through the controller, and read the
 * outcome back with shown(). Expenses inserted or deleted directly in the context are followed by
 * processPendingChanges() before the rows are read, while attribute edits are read at once.
 * Removal through the controller waits for a confirmation sheet, which the tests answer by button
 * title.
 */
#include "panes/ArrayController.h"
#include "ListFixture.h"
#include "panes/RateArrayController.h"
#include "panes/ViewController.h"
#include "platform/UndoManager.h"
#include "widgets/ArchiveMenu.h"
#include "widgets/CopyableTableView.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct ListControllers : ListFixture
{
    // The controller and both testers already exist when this body runs, because default member
    // initialisers come first. The testers therefore also watch the columns and the content
    // arrive.
    ListControllers()
    {
        // Inserted as Rent, Food, Car, which is neither the sequence by order (Food, Car, Rent)
        // nor the one by name (Car, Food, Rent), so a list left unsorted cannot pass for either.
        expense("Rent", 2);
        expense("Food", 0);
        expense("Car", 1);
        context->processPendingChanges();
        controller.setColumns({ListColumn("name", "Name", {}, true), ListColumn("order", "Order")});
        controller.setEntityName("Expense");
    }

    QStringList shown() const { return names(controller.arrangedObjects()); }

    ArrayController controller{context, document.get()};
    // Declared after the controller, so the testers are destroyed before the models they watch. In
    // Fatal mode a broken model rule ends the test program instead of adding a failure to the
    // list.
    QAbstractItemModelTester contentTester{&controller,
                                           QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester arrangedTester{controller.arrangedModel(),
                                            QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(ListControllers, ShowsTheEntityInItsDefaultOrder)
{
    // sortKeys() writes the descriptors in order of precedence, with + for ascending and - for
    // descending.
    EXPECT_EQ(sortKeys(controller.sortDescriptors()), "order+");
    EXPECT_EQ(shown(), QStringList({"Food", "Car", "Rent"}));
    EXPECT_EQ(controller.arrangedModel()->index(1, 0).data().toString(), "Car");
}

TEST_F(ListControllers, FollowsInsertionsEditsAndDeletionsRowByRow)
{
    // The spies start after the fixture has filled the list, so they count just what this test
    // does.
    QSignalSpy resets(controller.arrangedModel(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(controller.arrangedModel(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(controller.arrangedModel(), &QAbstractItemModel::rowsRemoved);

    ManagedCorvalenObject *gym = expense("Gym", 3);
    context->processPendingChanges();
    EXPECT_EQ(shown(), QStringList({"Food", "Car", "Rent", "Gym"}));
    EXPECT_EQ(inserted.count(), 1);

    // An edit elsewhere shows at once, in its sorted place, without waiting for the context.
    QSignalSpy changed(&controller, &QAbstractItemModel::dataChanged);
    // -1 is below Food's 0, so Gym moves from the last row to the first.
    gym->setOrder(-1);
    EXPECT_EQ(shown(), QStringList({"Gym", "Food", "Car", "Rent"}));
    gym->setName("Gym membership");
    EXPECT_EQ(controller.arrangedModel()->index(0, 0).data().toString(), "Gym membership");
    // A lower bound, since one edit may be signalled more than once: at least one signal for the
    // order and one for the name.
    EXPECT_GE(changed.count(), 2);

    context->deleteObject(gym);
    context->processPendingChanges();
    EXPECT_EQ(shown(), QStringList({"Food", "Car", "Rent"}));
    // Counted over the whole test, so the earlier move of Gym to the first row must not have been
    // signalled as a removal; the deletion accounts for the single one.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(ListControllers, EditingACellStoresTheValue)
{
    QAbstractItemModel *rows = controller.arrangedModel();
    // The fixture passes true as the last argument of the name column and leaves it out for the
    // order column, which makes column 0 editable and column 1 not.
    EXPECT_TRUE(rows->flags(rows->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(rows->flags(rows->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(rows->setData(rows->index(0, 0), "Groceries"));
    // The value went through the arranged model into the object. The list is sorted by order, so
    // the renamed Food stays in row 0.
    EXPECT_EQ(controller.arrangedObjectAt(0)->value("name").toString(), "Groceries");
    EXPECT_FALSE(rows->setData(rows->index(0, 1), 7));
}

TEST_F(ListControllers, HeaderClicksCycleAscendingDescendingDefault)
{
    // Each step starts from the sort the step before it left, so the sequence of the entries
    // matters. From order+, three clicks on name give name+, name- and then the default again.
    const struct
    {
        const char *click;
        const char *sort;
        QStringList rows;
    } steps[] = {
        {"name", "name+ order+", {"Car", "Food", "Rent"}},
        {"name", "name- order+", {"Rent", "Food", "Car"}},
        {"name", "order+", {"Food", "Car", "Rent"}},
        // The default's own column starts from the default, so its first click is descending.
        {"order", "order-", {"Rent", "Car", "Food"}},
        {"order", "order+", {"Food", "Car", "Rent"}},
        {"name", "name+ order+", {"Car", "Food", "Rent"}},
        // Another column replaces the first one; the defaults follow as tie-breakers.
        {"order", "order+", {"Food", "Car", "Rent"}},
    };
    for (const auto &step : steps) {
        // The proposal is computed from the current descriptors and has no effect until it is set,
        // the same two steps for each click.
        controller.setSortDescriptors(
            RowObjectController::proposedSortForHeaderClick(controller.sortDescriptors(), step.click));
        EXPECT_EQ(sortKeys(controller.sortDescriptors()), step.sort) << step.click;
        EXPECT_EQ(shown(), step.rows) << step.sort;
    }
}

TEST_F(ListControllers, RemovingTheSortShowsTheContentOrder)
{
    // One descriptor is set but two are read back: the default order+ is appended as the
    // tie-breaker.
    controller.setSortDescriptors({SortDescriptor("name", false)});
    EXPECT_EQ(sortKeys(controller.sortDescriptors()), "name- order+");
    // This goes further than the third header click, which returns to order+: here the default
    // goes too, and the rows follow content().
    controller.removeSort();
    EXPECT_TRUE(controller.sortDescriptors().isEmpty());
    EXPECT_EQ(shown(), names(controller.content()));
}

TEST_F(ListControllers, TableHeaderClicksReachTheController)
{
    CopyableTableView table;
    table.setAssociatedArrayController(&controller);
    table.resize(300, 200);
    table.show();
    QHeaderView *header = table.horizontalHeader();
    // Five pixels inside the left edge of the first section and halfway down. The position is in
    // viewport coordinates, which is why the clicks are sent to the header's viewport and not to
    // the header.
    const QPoint nameSection(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameSection);
    EXPECT_EQ(sortKeys(controller.sortDescriptors()), "name+ order+");
    EXPECT_TRUE(header->isSortIndicatorShown());
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameSection);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The third click restores the default sort, so the indicator moves to section 1, the order
    // column, although the name section was clicked.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameSection);
    EXPECT_EQ(sortKeys(controller.sortDescriptors()), "order+");
    EXPECT_EQ(header->sortIndicatorSection(), 1);
}

TEST_F(ListControllers, RatePeriodsReturnToStartDateOrder)
{
    auto *line = context->insertNewObject("LineItem");
    QList<ManagedObject *> rates;
    // Added as May, January, March so that the insertion sequence cannot pass for the sorted one.
    // The apr equals the month number, so both columns rank the rates alike.
    for (int month : {5, 1, 3}) {
        ManagedObject *rate = context->insertNewObject("Rate");
        rate->setValue(QDate(2026, month, 1), "startDate");
        rate->setValue(QVariant::fromValue(Decimal(month)), "apr");
        line->addObjectToMany(rate, "rates");
        rates << rate;
    }
    RateArrayController periods(context, document.get());
    QAbstractItemModelTester tester(periods.arrangedModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    periods.setColumns({ListColumn("startDate", "Start"), ListColumn("apr", "APR")});
    periods.setContentRelationship(line, "rates");
    auto months = [&periods] {
        QList<int> result;
        for (ManagedObject *rate : periods.arrangedObjects())
            result << rate->value("startDate").toDate().month();
        return result;
    };
    // No sort was set: this controller brings its own default, startDate, where the expense list
    // has order.
    EXPECT_EQ(sortKeys(periods.sortDescriptors()), "startDate+");
    EXPECT_EQ(months(), QList<int>({1, 3, 5}));
    // The same cycle of three clicks as in the expense list, with startDate as the tie-breaker
    // while apr leads.
    for (const char *expected : {"apr+ startDate+", "apr- startDate+", "startDate+"}) {
        periods.setSortDescriptors(
            RowObjectController::proposedSortForHeaderClick(periods.sortDescriptors(), "apr"));
        EXPECT_EQ(sortKeys(periods.sortDescriptors()), expected);
    }
    EXPECT_EQ(months(), QList<int>({1, 3, 5}));

    // The relationship is followed live.
    ManagedObject *late = context->insertNewObject("Rate");
    // February belongs between January and March, so the new rate must land in the second row, and
    // without a call to processPendingChanges().
    late->setValue(QDate(2026, 2, 1), "startDate");
    line->addObjectToMany(late, "rates");
    EXPECT_EQ(months(), QList<int>({1, 2, 3, 5}));
    // The first rate created is the one for May. It is taken out of the relationship, not deleted,
    // and still leaves the list.
    line->removeObjectFromMany(rates.first(), "rates");
    EXPECT_EQ(months(), QList<int>({1, 2, 3}));
}

TEST_F(ListControllers, FiltersByPredicateAndArchivedState)
{
    // The last argument archives the expense. It is listed at first, because the archive setting
    // has not been touched yet.
    expense("Old gym", 3, true);
    context->processPendingChanges();
    EXPECT_EQ(shown(), QStringList({"Food", "Car", "Rent", "Old gym"}));

    controller.setArchivedItems(ArrayController::ArchivedItems::FollowDocument);
    EXPECT_EQ(shown(), QStringList({"Food", "Car", "Rent"}));
    // The metadata holds the document's choice, and the notification is what the controller
    // rearranges on, so the metadata has to be set before the post.
    document->setMetadataValue(1, ArchiveMenu::ArchivedItemsFilterKey);
    NotificationCenter::defaultCenter().post(ArchiveMenu::ArchivedObjectsNotification);
    EXPECT_EQ(shown(), QStringList({"Food", "Car", "Rent", "Old gym"}));
    // Hidden wins over the document, whose metadata still asks for archived items.
    controller.setArchivedItems(ArrayController::ArchivedItems::Hidden);
    EXPECT_EQ(shown(), QStringList({"Food", "Car", "Rent"}));

    // Of the unarchived names only Food contains an o. Old gym would match as well, ignoring case,
    // but stays out as archived, so both filters apply together.
    controller.setFilterPredicate(
        Predicate::compare("name", Predicate::Operator::Contains, "o", Predicate::CaseInsensitive));
    EXPECT_EQ(shown(), QStringList({"Food"}));
    // An edit that makes an item match brings it in.
    for (ManagedObject *object : controller.content())
        if (object->value("name") == "Car")
            static_cast<ManagedCorvalenObject *>(object)->setName("Carport");
    // Car was filtered out of the arranged rows, so the loop above looks for it in content().
    // Carport contains an o and keeps its order of 1, after Food.
    EXPECT_EQ(shown(), QStringList({"Food", "Carport"}));
}

TEST_F(ListControllers, AddingGivesTheNextOrderScrollsAndHandsTheItemToThePane)
{
    // Records which controller called back, so that the hand-over to the pane can be checked apart
    // from the signal.
    struct Pane : ViewController
    {
        using ViewController::ViewController;
        void addedNewObjectToController(ArrayController *controller) override { handedOver = controller; }
        ArrayController *handedOver = nullptr;
    } pane(*document);
    controller.setViewController(&pane);
    controller.setSortDescriptors({SortDescriptor("name")});
    QSignalSpy added(&controller, &ArrayController::addedNewObject);

    ManagedObject *object = controller.add();
    ASSERT_NE(object, nullptr);
    // The fixture uses the orders 0 to 2, so the next one is 3.
    EXPECT_EQ(object->value("order").toInt(), 3);
    // It gets a default name and shows in its sorted place.
    const QString name = object->value("name").toString();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(controller.arrangedRowOf(object), shown().indexOf(name));
    EXPECT_EQ(added.count(), 0); // handed over on the next pass of the event loop
    QCoreApplication::processEvents();
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.first().first().value<ManagedObject *>(), object);
    EXPECT_EQ(pane.handedOver, &controller);
    // The undo takes the insertion back, and an object that is not arranged has row -1.
    context->undoManager()->undo();
    context->processPendingChanges();
    EXPECT_EQ(controller.arrangedRowOf(object), -1);
}

TEST_F(ListControllers, DeletingAsksAndOneUndoBringsEverythingBack)
{
    // Rows 0 and 2 are Food and Rent, so Car has to survive the deletion.
    controller.setSelectedObjects({controller.arrangedObjectAt(0), controller.arrangedObjectAt(2)});
    controller.remove();
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->text(), ArrayController::ConfirmDeletionTitle);
    EXPECT_EQ(sheet()->informativeText(), "Selected items will be permanently deleted.\n\nContinue delete?");
    ASSERT_TRUE(answerSheet("Cancel"));
    EXPECT_EQ(shown(), QStringList({"Food", "Car", "Rent"}));

    // Nothing is selected again: the cancelled sheet left the selection as it was.
    controller.remove();
    ASSERT_TRUE(answerSheet("Delete"));
    EXPECT_EQ(shown(), QStringList({"Car"}));
    // A single undo has to restore both objects, so the deletion must form one undo step.
    context->undoManager()->undo();
    context->processPendingChanges();
    EXPECT_EQ(shown(), QStringList({"Food", "Car", "Rent"}));
}

// The sheet keeps the chosen objects: rows that move while it is open do not change what goes.
TEST_F(ListControllers, DeletionRemovesTheConfirmedObjectsEvenAfterTheRowsMoved)
{
    controller.removeObjectsAtArrangedObjectIndexes({0});           // Food
    controller.setSortDescriptors({SortDescriptor("name", false)}); // Rent, Food, Car
    ASSERT_TRUE(answerSheet("Delete"));
    // Rent stood in row 0 when the sheet was answered. Deleting by row number would have taken it
    // instead of Food.
    EXPECT_EQ(shown(), QStringList({"Rent", "Car"}));

    // An object deleted elsewhere meanwhile is not deleted twice, and nothing else goes.
    controller.removeObjectsAtArrangedObjectIndexes({0});
    // Row 0 is Rent, the very object the open sheet asks about.
    context->deleteObject(controller.arrangedObjectAt(0));
    context->processPendingChanges();
    ASSERT_TRUE(answerSheet("Delete"));
    EXPECT_EQ(shown(), QStringList({"Car"}));
}

TEST_F(ListControllers, CountingValuesForButtons)
{
    EXPECT_TRUE(controller.hasMoreThanOneUnarchivedItem());
    EXPECT_TRUE(controller.hasMoreThanOneUnarchivedSelectedItem()); // nothing selected
    EXPECT_FALSE(controller.hasExactlyOneUnarchivedSelectedItem());
    controller.setSelectedObjects({controller.arrangedObjectAt(1)});
    EXPECT_TRUE(controller.hasExactlyOneUnarchivedSelectedItem());

    // Narrows the list to one unarchived row, so that the count over the items and the count over
    // the selection both come to one.
    controller.setFilterPredicate(Predicate::compare("name", Predicate::Operator::Equal, "Car"));
    controller.setSelectedObjects({controller.arrangedObjectAt(0)});
    EXPECT_FALSE(controller.hasMoreThanOneUnarchivedItem());
    EXPECT_FALSE(controller.hasMoreThanOneUnarchivedSelectedItem());
    // With its one selected item archived, the selection holds no unarchived item. Zero then
    // answers like several: true for more than one, false for exactly one.
    static_cast<ManagedCorvalenObject *>(controller.arrangedObjectAt(0))->setValue(true, "archived");
    EXPECT_TRUE(controller.hasMoreThanOneUnarchivedSelectedItem()); // every selected one is archived
    EXPECT_FALSE(controller.hasExactlyOneUnarchivedSelectedItem());
}

TEST_F(ListControllers, SelectionChangesCancelOpenEditors)
{
    int cancelled = 0;
    // The handler is static, so it outlives this controller and this test. It refers to a local
    // counter, which is why the last line of the test has to clear it.
    ArrayController::setCancelAllEditorsHandler([&cancelled] { ++cancelled; });
    controller.setSelectedObjects({controller.arrangedObjectAt(1)});
    EXPECT_GE(cancelled, 1);
    // Adding is measured against this baseline, because one selection change may call the handler
    // more than once.
    const int before = cancelled;
    controller.add();
    EXPECT_GT(cancelled, before);
    ArrayController::setCancelAllEditorsHandler({});
}
