/*
 * Checks the look, the copied text and the row tooltips of a CopyableTableView that shows three
 * expenses through an ArrayController. The controller supplies rows, columns and selection, so the
 * tests select objects there and read the result from the table. copyText builds tab-separated
 * lines under a header line, and copy puts them on the clipboard, which the tests share and
 * therefore set or clear themselves.
 */
#include "ListFixture.h"
#include "panes/ArrayController.h"
#include "widgets/CopyableTableView.h"
#include "widgets/GradientHeaderView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct StyledTables : ListFixture
{
    StyledTables()
    {
        food = expense("Food", 0);
        car = expense("Car", 1);
        // The tab and the line break would split this row in the copied text if they were not
        // replaced.
        rent = expense("Rent\tand\nparking", 2);
        car->setValue(QVariant::fromValue(Decimal::parse(u"12.5")), "amount");
        rent->setValue(QVariant::fromValue(Decimal(900)), "amount");
        car->setValue(QDate(2026, 4, 1), "nextDate");
        rent->setValue(QVariant(), "nextDate"); // a missing value copies as an empty field
        context->processPendingChanges();
        const auto dollars = [](const QVariant &value) { return "$ " + value.value<Decimal>().toString(); };
        controller.setColumns({ListColumn("name", "Name"), ListColumn("amount", "Amount", dollars),
                               ListColumn("order", "Order"), ListColumn("nextDate", "Next"),
                               ListColumn("archived", "Archived")});
        controller.setEntityName("Expense");
        table.setAssociatedArrayController(&controller);
        table.resize(500, 200);
    }

    ManagedCorvalenObject *food, *car, *rent;
    ArrayController controller{context, document.get()};
    // Declared after the controller it is tied to, so it is destroyed first.
    CopyableTableView table;
};

QString golden(const QString &name)
{
    // An unreadable file gives an empty string, which then fails the comparison, since copied text
    // has at least its header.
    QFile file(QStringLiteral(CORVALEN_FIXTURES "/tables/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST_F(StyledTables, TakeTheSharedLook)
{
    EXPECT_NE(qobject_cast<GradientHeaderView *>(table.horizontalHeader()), nullptr);
    EXPECT_TRUE(table.showGrid());
    EXPECT_EQ(table.gridStyle(), Qt::SolidLine);
    EXPECT_FALSE(table.alternatingRowColors());
    EXPECT_EQ(table.palette().color(QPalette::Base), QColor(220, 228, 235));
    EXPECT_EQ(table.selectionBehavior(), QAbstractItemView::SelectRows);
}

// Hidden columns are copied too, in the order the user arranged the columns; formatted columns
// copy the formatter's text, others the value's description; an empty value leaves an empty field
// and a tab or line break inside a name becomes a space.
TEST_F(StyledTables, CopyWritesTheSelectedRowsAsTabSeparatedText)
{
    // Column 2 is Order. The selection names rent before car, against their order in the list, and
    // the golden file settles what comes out.
    table.setColumnHidden(2, true);
    controller.setSelectedObjects({rent, car});
    table.copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), golden("expenses-copy.txt").toStdString());

    // Moves the section at visual position 1 to position 0. The model's columns keep their
    // numbers, so the text has to follow the header's visual order.
    table.horizontalHeader()->moveSection(1, 0);
    EXPECT_TRUE(table.copyText().startsWith("Amount\tName\tOrder"));
}

TEST_F(StyledTables, CopyWithNothingSelectedIsTheHeaderLine)
{
    EXPECT_EQ(table.copyText(), "Name\tAmount\tOrder\tNext\tArchived");
    // Without a controller there is not even a header line, and copy then leaves the clipboard as
    // it was.
    CopyableTableView bare;
    EXPECT_EQ(bare.copyText(), QString());
    QApplication::clipboard()->setText("kept");
    bare.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "kept");
}

TEST_F(StyledTables, TheCopyShortcutCopies)
{
    controller.setSelectedObjects({food});
    // Clearing first makes sure that the text found afterwards comes from the key press.
    QApplication::clipboard()->clear();
    QTest::keySequence(&table, QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
              "Name\tAmount\tOrder\tNext\tArchived\nFood\t$ 0\t0\t2026-03-10 00:00:00 +0000\t0");
}

TEST_F(StyledTables, RowTooltipsComeFromTheRowObjects)
{
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(table.tooltipAtRow(row),
                  controller.rowObject(controller.arrangedModel()->index(row, 0))->tooltip())
            << row;
    // Only rows 0 to 2 exist; a row past the end gives an empty tooltip.
    EXPECT_EQ(table.tooltipAtRow(7), QString());
}

TEST(CopyFields, KeepEachRowOnOneLine)
{
    const struct
    {
        // Each control character becomes its own space, so the pair \r\n turns into two.
        const char *in;
        const char *out;
    } cases[] = {{"plain", "plain"}, {"a\tb", "a b"}, {"a\nb", "a b"}, {"a\r\nb", "a  b"}, {"", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(CopyableTableView::copyField(c.in), QString(c.out)) << c.in;
}
