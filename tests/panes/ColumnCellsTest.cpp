/*
 * Checks how a list of columns turns a column and a role into cell data, header data and
 * editability. Values are supplied through a callback that takes a key path, so the tests can
 * record exactly what is read. Both tests also ask for columns outside the list.
 */
#include "panes/ColumnCells.h"

#include "widgets/ObjectItemRoles.h"

#include <gtest/gtest.h>

namespace {

// The two columns differ in what the tests look at: name is sortable and editable, while
// account.balance is neither and has a dotted key path.
QList<ListColumn> columns()
{
    ListColumn name(QStringLiteral("name"), QStringLiteral("Name"), {}, true);
    ListColumn balance(QStringLiteral("account.balance"), QStringLiteral("Balance"));
    balance.sortable = false;
    return {name, balance};
}

} // namespace

TEST(ColumnCells, OnlyTheRolesThatShowAValueReadItFromTheObject)
{
    const QList<ListColumn> shown = columns();
    const ColumnCells cells(shown);
    const struct
    {
        int role;
        bool reads;
    } cases[] = {
        {Qt::DisplayRole, true},
        {Qt::EditRole, true},
        {ObjectItemRoles::ValueRole, true},
        {ObjectItemRoles::CopyTextRole, true},
        {Qt::TextAlignmentRole, false},
        {Qt::DecorationRole, false},
        {Qt::ToolTipRole, false},
        {ObjectItemRoles::KeyPathRole, false},
    };
    for (const auto &c : cases) {
        QStringList read;
        // Column 1 is used so that the whole dotted path must reach the callback, once for a role
        // that shows a value and not at all for the others.
        const QVariant cell = cells.cell(1, c.role, [&](const QString &keyPath) {
            read.append(keyPath);
            return QVariant(QStringLiteral("12.50"));
        });
        EXPECT_EQ(read, c.reads ? QStringList{QStringLiteral("account.balance")} : QStringList()) << c.role;
        // Roles that read nothing must still give what the column itself answers for an empty
        // value.
        EXPECT_EQ(cell,
                  shown[1].dataForRole(c.role, c.reads ? QVariant(QStringLiteral("12.50")) : QVariant()))
            << c.role;
    }
    bool readOutside = false;
    // The nearest indexes outside the valid 0 and 1. The cell must be invalid and the callback
    // must not run.
    for (int column : {-1, 2})
        EXPECT_FALSE(cells
                         .cell(column, Qt::DisplayRole,
                               [&](const QString &) {
                                   readOutside = true;
                                   return QVariant(1);
                               })
                         .isValid())
            << column;
    EXPECT_FALSE(readOutside);
}

TEST(ColumnCells, HeadersNameTheSortKeyOfSortableColumnsOnly)
{
    const QList<ListColumn> shown = columns();
    const ColumnCells cells(shown);
    const struct
    {
        int section;
        Qt::Orientation orientation;
        int role;
        // Three kinds of nothing are told apart: nullopt where there is no such header, an invalid
        // QVariant where the header has no data for the role, and an empty string as the key of a
        // column that does not sort.
        std::optional<QVariant> header;
    } cases[] = {
        {0, Qt::Horizontal, Qt::DisplayRole, QVariant(QStringLiteral("Name"))},
        {0, Qt::Horizontal, ObjectItemRoles::KeyPathRole, QVariant(QStringLiteral("name"))},
        {1, Qt::Horizontal, ObjectItemRoles::KeyPathRole, QVariant(QString())}, // does not sort
        {1, Qt::Horizontal, Qt::ToolTipRole, QVariant()},
        {2, Qt::Horizontal, Qt::DisplayRole, std::nullopt},
        {-1, Qt::Horizontal, Qt::DisplayRole, std::nullopt},
        {0, Qt::Vertical, Qt::DisplayRole, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cells.header(c.section, c.orientation, c.role), c.header)
            << c.section << " " << c.orientation << " " << c.role;
    const struct
    {
        int column;
        bool editable;
    } edits[] = {{0, true}, {1, false}, {2, false}, {-1, false}};
    for (const auto &e : edits)
        EXPECT_EQ(cells.isEditable(e.column), e.editable) << e.column;
}
