/*
 * Builds report rows by hand and checks which ones ReportRowFilter shows. The filter takes two
 * maps: one switches events and accounts on or off by name, the other holds choices about the rows
 * themselves, here overpaymentsOnly. A name without an entry counts as switched on. A row flagged
 * OutOfMoney is shown even when its event, its account and overpaymentsOnly all speak against it.
 */
#include "panes/ReportRowFilter.h"

#include <gtest/gtest.h>

namespace {

using Flag = ReportRow::Flag;

ReportRow row(ReportRow::Entity entity, const QString &event, const QStringList &accounts,
              std::optional<const char *> overpayment = std::nullopt)
{
    ReportRow r;
    r.setEntity(entity);
    r.setText(ReportRow::Text::OriginalEvent, event);
    r.setText(ReportRow::Text::Event, event);
    // A single account goes into the row's text field; several, or none, go into the list instead.
    // The filter has to consult both places.
    if (accounts.size() == 1)
        r.setText(ReportRow::Text::Account, accounts.first());
    else
        r.associatedAccounts = accounts;
    // A row without an overpayment is not the same as one with "0", so the amount is set only when
    // given. The text must be a valid decimal, since the parsed result is dereferenced unchecked.
    if (overpayment)
        r.setMoney(ReportRow::Money::Overpayment, *Decimal::fromString(QString::fromLatin1(*overpayment)));
    return r;
}

// Event names go under "Expense" and account names under "dna", each mapped to true or false.
QVariantMap choices(const QVariantMap &expenses, const QVariantMap &sources)
{
    return {{QStringLiteral("Expense"), expenses}, {QStringLiteral("dna"), sources}};
}

} // namespace

TEST(ReportRowFilter, TheRowChoicesAsATable)
{
    using Entity = ReportRow::Entity;
    const ReportRow rent = row(Entity::Expense, "Rent", {"Checking"});
    const ReportRow transfer = row(Entity::Transfer, "Saving", {"Checking", "Savings"});
    const ReportRow tiny = row(Entity::Debt, "Card", {"Checking"}, "0.01");
    const ReportRow zero = row(Entity::Debt, "Card", {"Checking"}, "0");
    const ReportRow negative = row(Entity::Debt, "Card", {"Checking"}, "-3");
    ReportRow broke = row(Entity::Expense, "Rent", {"Checking"});
    broke.setFlag(Flag::OutOfMoney, true);

    const QVariantMap overpaymentsOnly{{QStringLiteral("overpaymentsOnly"), true}};
    // The cases refer to the rows above instead of copying them, so those must outlive the table.
    // A transfer disappears only when both its accounts are switched off. For overpaymentsOnly an
    // amount other than zero counts: 0.01 and -3 are shown, 0 and a missing amount are not.
    const struct Case
    {
        const char *what;
        const ReportRow &row;
        QVariantMap included;
        QVariantMap rowLevel;
        bool shown;
    } cases[] = {
        {"no choices at all", rent, {}, {}, true},
        {"event switched off", rent, choices({{"Rent", false}}, {}), {}, false},
        {"event never switched", rent, choices({{"Gym", false}}, {}), {}, true},
        {"its account switched off", rent, choices({}, {{"Checking", false}}), {}, false},
        {"one of two accounts without entry", transfer, choices({}, {{"Checking", false}}), {}, true},
        {"both accounts switched off",
         transfer,
         choices({}, {{"Checking", false}, {"Savings", false}}),
         {},
         false},
        {"out of money whatever the choices", broke, choices({{"Rent", false}}, {{"Checking", false}}),
         overpaymentsOnly, true},
        {"overpayment of a cent", tiny, {}, overpaymentsOnly, true},
        {"overpayment of zero", zero, {}, overpaymentsOnly, false},
        {"negative overpayment", negative, {}, overpaymentsOnly, true},
        {"no overpayment", rent, {}, overpaymentsOnly, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReportRowFilter(c.included, c.rowLevel).shows(c.row), c.shown) << c.what;
}

TEST(ReportRowFilter, KeepsTheShownRowsInOrder)
{
    using Entity = ReportRow::Entity;
    const ReportRows rows{row(Entity::Expense, "Rent", {"Checking"}),
                          row(Entity::Expense, "Gym", {"Savings"}), row(Entity::Income, "Pay", {"Checking"}),
                          row(Entity::Expense, "Gym", {"Savings"})};
    const ReportRowFilter filter(choices({{"Gym", false}}, {}), {});
    // The result holds positions in the given rows, not copies: with Gym switched off, rows 1 and
    // 3 drop out and 0 and 2 remain.
    EXPECT_EQ(filter.visibleRows(rows), (QList<qsizetype>{0, 2}));
    EXPECT_TRUE(filter.visibleRows({}).isEmpty());
}
