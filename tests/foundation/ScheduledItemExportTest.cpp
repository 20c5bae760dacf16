#include "ScheduledTestItems.h"

#include "platform/AbstractMethodException.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A kind with a section title and no columns.
class HeaderlessItem : public TestItem
{
public:
    QStringList exportHeaders() const override { return {}; }
    QString exportSectionHeader() const override { return QStringLiteral("Loose Ends"); }
};

std::shared_ptr<const ManagedObjectModel> exportModel()
{
    static const std::shared_ptr<const ManagedObjectModel> model = [] {
        auto built = std::make_shared<ManagedObjectModel>();
        DataModel::describe(*built);
        DataModel::registerFoundationClasses(*built);
        for (const QString &entity : {DataModel::Income, DataModel::Expense, DataModel::Debt})
            built->setClass<TestItem>(entity);
        built->setClass<HeaderlessItem>(DataModel::Transfer);
        built->finalize();
        return std::shared_ptr<const ManagedObjectModel>(built);
    }();
    return model;
}

QString golden(const QString &name)
{
    QFile file(QStringLiteral(CORVALEN_FIXTURES "/scheduled/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

class ScheduledItemExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Listed in order, whatever order they were made in.
        TestItem *rent = add("Rent <b>&amp;</b>", 1, QDate(2026, 4, 1));
        TestItem *salary = add("Salary", 0, QDate(2026, 3, 31));
        salary->extraRows = 2;
        add("Odd\tname\r\nhere", 2, QDate(2026, 5, 2));
        rent->extraRows = 0;
    }
    TestItem *add(const QString &name, int order, const QDate &next)
    {
        TestItem *item = insertItem(context, DataModel::Income, name, next);
        item->setOrder(order);
        return item;
    }

    PinnedToday today{QDate(2026, 3, 1)};
    ObjectContext context{exportModel()};
};

TEST_F(ScheduledItemExportTest, TabSeparatedRowsOfEveryObjectInOrder)
{
    EXPECT_EQ(ActionObject::allExportStringForEntity(DataModel::Income, &context, true),
              golden("incomes.tsv"));
    EXPECT_EQ(ActionObject::allExportStringForEntity(
                  DataModel::Income, &context, false,
                  Predicate::compare("name", Predicate::Operator::Equal, "Salary")),
              "Name\tNext Date\nSalary\t2026-03-31\n\tshare 1\n\tshare 2\n");
    EXPECT_EQ(ActionObject::allExportStringForEntity(DataModel::Debt, &context, true),
              "Test Items\nName\tNext Date\n");
}

TEST_F(ScheduledItemExportTest, PrintTablesAlternateRowsAcrossObjectsAndShowMarkupAsText)
{
    EXPECT_EQ(ActionObject::allPrintStringForEntity(DataModel::Income, &context).toStdString(),
              golden("incomes.html").toStdString());
    EXPECT_EQ(ActionObject::allPrintStringForEntity(DataModel::Debt, &context),
              "<table style = 'page-break-before : avoid'><thead><tr><td class = 'sectionHeader' colspan = "
              "'2'>Test "
              "Items</td></tr>\n<tr><td class = 'header'>Name</td><td class = 'header'>Next "
              "Date</td></tr></thead><tbody>\n</tbody></table>\n");
}

TEST_F(ScheduledItemExportTest, ANewTableWithItsHeadingsStartsAfterEverySeventySixthRow)
{
    const QString heading = "<table><thead><tr><td class = 'header' colspan = '2'>";
    const auto tables = [&](int rows) {
        ObjectContext many(exportModel());
        for (int i = 0; i < rows; ++i)
            insertItem(many, DataModel::Expense, QString::number(i))->setOrder(i);
        const QString text = ActionObject::allPrintStringForEntity(DataModel::Expense, &many);
        EXPECT_EQ(text.count("<tr class = "), rows);
        EXPECT_TRUE(text.endsWith("</tbody></table>\n"));
        return text.count(heading);
    };
    EXPECT_EQ(tables(75), 0);
    EXPECT_EQ(tables(76), 1); // followed by an empty continuation
    EXPECT_EQ(tables(77), 1);
    EXPECT_EQ(tables(152), 2);

    ObjectContext loose(exportModel());
    for (int i = 0; i < 80; ++i)
        insertItem(loose, DataModel::Transfer, QString::number(i));
    const QString text = ActionObject::allPrintStringForEntity(DataModel::Transfer, &loose);
    EXPECT_TRUE(
        text.startsWith("<table style = 'page-break-before : avoid'><thead><tr><td class = 'sectionHeader' "
                        "colspan = '0'>Loose Ends</td></tr>\n</thead><tbody>\n"));
    EXPECT_FALSE(text.contains("<table><thead>")); // nothing to repeat
}

TEST_F(ScheduledItemExportTest, AKindWithoutExportsRaisesAndAnUnknownOneGivesOnlyTheFrame)
{
    try {
        ActionObject::allExportStringForEntity(DataModel::Budget, &context, true);
        ADD_FAILURE();
    } catch (const AbstractMethodException &exception) {
        EXPECT_EQ(exception.reason(), "ActionObjects do not have printHeaders. Please subclass");
    }
    EXPECT_THROW(ActionObject::allPrintStringForEntity(DataModel::Budget, &context), AbstractMethodException);

    EXPECT_EQ(ActionObject::allExportStringForEntity("Unicorn", &context, true), "\n\n");
    EXPECT_EQ(ActionObject::allPrintStringForEntity("Unicorn", &context),
              "<table style = 'page-break-before : avoid'><thead><tr><td class = 'sectionHeader' colspan = "
              "'0'></td></tr>\n</thead><tbody>\n</tbody></table>\n");
}

} // namespace
