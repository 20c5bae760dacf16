/*
 * Drives row dragging through the arranged list's item model, without a view or a mouse: rows
 * become mime data, the data is dropped, and the names and stored "order" values are read back.
 * The fixture fills the context with five expenses, A to E, ordered 10 to 50, and points a
 * controller at them. An accepted drop renumbers the items from 0, so the numbers alone tell a
 * moved list from an undone or untouched one. After an undo or redo the tests run pending events
 * before they read the names.
 */
#include "ListFixture.h"
#include "panes/ArrangedObjectsProxy.h"
#include "panes/ArrayController.h"
#include "platform/UndoManager.h"
#include "widgets/CopyableTableView.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct RowReordering : ListFixture
{
    RowReordering()
    {
        // The order grows by ten with each letter: A gives 10 * (0 + 1) = 10 and E gives 50, so no
        // starting order equals one from the range 0 to 4 that a drop assigns.
        for (const char *name : {"A", "B", "C", "D", "E"})
            expense(name, 10 * (int(name[0] - 'A') + 1));
        context->processPendingChanges();
        controller.setColumns({ListColumn("name", "Name"), ListColumn("order", "Order")});
        controller.setEntityName("Expense");
    }

    QString shown() const { return names(controller.arrangedObjects()).join(""); }
    QList<int> orders() const
    {
        QList<int> result;
        for (ManagedObject *object : controller.arrangedObjects())
            result << object->value("order").toInt();
        return result;
    }
    // Drags the arranged rows through the arranged model, as a view does.
    bool drag(const QList<int> &rows, int dropRow)
    {
        // A row brings two indexes, one for each column, as a selected row in a view does. The
        // model has to count such a row once: rows 3 and 4 make four indexes but move two items.
        QAbstractItemModel *model = controller.arrangedModel();
        QModelIndexList indexes;
        for (int row : rows)
            indexes << model->index(row, 0) << model->index(row, 1);
        // The caller owns what mimeData returns. A null result means the rows cannot be dragged,
        // and it counts as a refusal.
        std::unique_ptr<QMimeData> data(model->mimeData(indexes));
        if (!data)
            return false;
        return model->dropMimeData(data.get(), Qt::MoveAction, dropRow, 0, {});
    }

    // The controller is declared before the tester, so it is destroyed after it. Both exist before
    // the constructor body runs, so the tester also watches the model while columns and entity are
    // set.
    ArrayController controller{context, document.get()};
    QAbstractItemModelTester tester{controller.arrangedModel(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST_F(RowReordering, MovesTheDraggedRowsAboveTheDropRowAndRenumbers)
{
    // The drop row counts in the list as it was before the drag. Rows 3 and 4 dropped at 1 put D
    // and E above B, giving ADEBC; 5 is one past the last row and means the end.
    const struct
    {
        QList<int> rows;
        int drop;
        const char *after;
    } cases[] = {
        {{3, 4}, 1, "ADEBC"}, {{0, 1}, 5, "CDEAB"}, {{2}, 2, "ABCDE"}, // above itself
        {{2}, 3, "ABCDE"},                                             // above the next row
        {{4}, 0, "EABCD"},
    };
    for (const auto &c : cases) {
        // A drop that leaves the rows where they were is accepted as well, and still renumbers
        // them.
        ASSERT_TRUE(drag(c.rows, c.drop)) << c.after;
        EXPECT_EQ(shown(), c.after);
        EXPECT_EQ(orders(), QList<int>({0, 1, 2, 3, 4})) << c.after;
        // Each case starts from ABCDE, so the drag before it must be taken back first.
        context->undoManager()->undo();
        context->processPendingChanges();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(), "ABCDE") << c.after;
        EXPECT_EQ(orders(), QList<int>({10, 20, 30, 40, 50})) << c.after;
    }
}

TEST_F(RowReordering, OneUndoTakesBackTheWholeDrag)
{
    ASSERT_TRUE(drag({3, 4}, 1));
    context->undoManager()->undo();
    EXPECT_EQ(orders(), QList<int>({10, 20, 30, 40, 50}));
    context->undoManager()->redo();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), "ADEBC");
}

TEST_F(RowReordering, WorksUnsortedToo)
{
    controller.removeSort();
    ASSERT_TRUE(drag({0}, 5));
    EXPECT_EQ(shown(), "BCDEA");
    context->undoManager()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), "ABCDE");
}

TEST_F(RowReordering, IsRefusedUnderAnyOtherSort)
{
    // Sorting by name shows ABCDE just as sorting by order does, so the refusal depends on the
    // sort itself and not on how the rows happen to stand.
    for (const QList<SortDescriptor> &sort : {QList<SortDescriptor>{SortDescriptor("order", false)},
                                              QList<SortDescriptor>{SortDescriptor("name")}}) {
        controller.setSortDescriptors(sort);
        if (controller.sortDescriptors().first().keyPath() == "order")
            controller.setSortDescriptors(sort); // the cycle: order is the default, so click twice
        EXPECT_FALSE(controller.canStartRowDrag(false)) << sort.first().keyPath().toStdString();
        const QString before = shown();
        EXPECT_FALSE(drag({0}, 3));
        EXPECT_EQ(shown(), before);
        ASSERT_NE(sheet(), nullptr);
        // The three texts are searched as one, so the advice may stand in whichever of them.
        // Non-breaking spaces are replaced first, or the plain phrase would not match.
        QString shownText = sheet()->text() + sheet()->informativeText() + sheet()->detailedText();
        shownText.replace(QChar::Nbsp, QLatin1Char(' '));
        EXPECT_TRUE(shownText.contains("Unsort, then try again")) << shownText.toStdString();
        sheet()->accept();
        QCoreApplication::processEvents();
        controller.setSortDescriptors({});
    }
    controller.removeSort();
    EXPECT_TRUE(controller.canStartRowDrag(false));
}

// Items the list hides keep their places among the others, so no two share an order.
TEST_F(RowReordering, HiddenItemsKeepTheirPlaces)
{
    static_cast<ManagedCorvalenObject *>(controller.arrangedObjectAt(1))->setValue(true, "archived"); // B
    controller.setArchivedItems(ArrayController::ArchivedItems::Hidden);
    ASSERT_EQ(shown(), "ACDE");
    ASSERT_TRUE(drag({3}, 0)); // E to the top
    EXPECT_EQ(shown(), "EACD");
    QStringList all;
    QList<int> allOrders;
    controller.setArchivedItems(ArrayController::ArchivedItems::Shown);
    // The visible items share out the places they held before, 0, 2, 3 and 4, in their new
    // sequence E, A, C, D. B keeps place 1, which makes EBACD.
    EXPECT_EQ(shown(), "EBACD");
    EXPECT_EQ(orders(), QList<int>({0, 1, 2, 3, 4}));
}

TEST_F(RowReordering, DropsFromElsewhereAreRefused)
{
    // The second controller lists the same objects from the same context, so only the model the
    // data came from sets this drag apart.
    ArrayController other(context, document.get());
    other.setEntityName("Expense");
    std::unique_ptr<QMimeData> foreign(other.arrangedModel()->mimeData({other.arrangedModel()->index(0, 0)}));
    ASSERT_NE(foreign, nullptr);
    EXPECT_FALSE(controller.arrangedModel()->canDropMimeData(foreign.get(), Qt::MoveAction, 1, 0, {}));
    EXPECT_FALSE(controller.arrangedModel()->dropMimeData(foreign.get(), Qt::MoveAction, 1, 0, {}));
    QMimeData text;
    text.setText("A");
    EXPECT_FALSE(controller.arrangedModel()->dropMimeData(&text, Qt::MoveAction, 1, 0, {}));
    EXPECT_EQ(orders(), QList<int>({10, 20, 30, 40, 50}));

    // Qt gives a null source for a drag that began in another application, so null has to be
    // refused like a different table.
    CopyableTableView table, another;
    EXPECT_TRUE(table.acceptsDragFrom(&table));
    EXPECT_FALSE(table.acceptsDragFrom(&another));
    EXPECT_FALSE(table.acceptsDragFrom(nullptr));
}
