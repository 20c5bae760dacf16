/*
 * Two kinds of check stand side by side here. The first runs generated households through the
 * plans, rebuilds each completed row from its own dictionary and holds its debt snapshot against
 * the row and the one before. The others build snapshots and rows by hand, keep the expected
 * values next to them, and read everything back after later snapshots or changes were made. The
 * difference helpers return an empty string for a match and otherwise a sentence, which the loop
 * reports with household, plan and row. Random engines take fixed seeds, so a failing household
 * can be built again.
 */
#include "GeneratedHousehold.h"

#include "finance/plans/DebtSnapshot.h"
#include "finance/plans/RowTextSharing.h"
#include "platform/Exception.h"

#include <functional>
#include <random>

// Kept rows are packed (small decimals, shared texts, debt snapshots kept as changes against the
// row before). Whatever the packing does, a row must answer every key as the row the run built.
namespace {

using Money = ReportRow::Money;
using Flag = ReportRow::Flag;
using Text = ReportRow::Text;

Decimal dec(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// Takes the map by value, so the caller's answers keep their snapshot. A row built from a
// dictionary is expected to have no snapshot entry, hence this key is dropped from the kept side
// before the two are compared.
QVariantMap withoutSnapshot(QVariantMap map)
{
    map.remove(QStringLiteral("debtSnapshot"));
    return map;
}

// The first way a run's row differs from the same row built afresh key by key, or nothing.
QString unpackedDifference(const ReportRow &kept)
{
    const QVariantMap answers = kept.toVariantMap();
    ReportRow rebuilt = ReportRow::fromVariantMap(answers);
    // Read before squeeze(), so that this is the plain reading both the kept row and the squeezed
    // one are held against.
    const QVariantMap fresh = rebuilt.toVariantMap();
    rebuilt.squeeze();
    if (withoutSnapshot(answers) != fresh)
        return QStringLiteral("the kept row reads otherwise than one built from its keys");
    if (rebuilt.toVariantMap() != fresh)
        return QStringLiteral("squeezing a row changes what it reads");
    // Asking for one key is checked apart from building the whole dictionary. A key the dictionary
    // lacks gives an invalid QVariant there, and must do so when asked for alone.
    for (const QString &key : ReportRow::keys())
        if (kept.value(key) != answers.value(key))
            return QStringLiteral("%1 reads otherwise alone than in the dictionary").arg(key);
    return {};
}

// The snapshot's own debt on a debt row is that row's final balance; any other row shows the
// debts as the row before it did; every way of reading a snapshot agrees.
QString snapshotDifference(const ReportRow &row, const ReportRow *before)
{
    const auto &snapshot = row.debtSnapshot();
    // A missing snapshot counts as a difference, so each row passed in must carry one, whether or
    // not it pays a debt.
    if (!snapshot)
        return QStringLiteral("no snapshot");
    const QList<Decimal> balances = snapshot->balances();
    if (balances.size() != snapshot->size())
        return QStringLiteral("%1 balances for %2 debts").arg(balances.size()).arg(snapshot->size());
    const QVariantList table = snapshot->toVariantList();
    for (qsizetype i = 0; i < snapshot->size(); ++i) {
        // The text is compared as well as the value: two decimals can be equal and still print
        // differently, as 300 and 300.00 might, and packing must not change what is shown.
        if (snapshot->balance(i) != balances.at(i) ||
            snapshot->balance(i).toString() != balances.at(i).toString())
            return QStringLiteral("debt %1 reads %2 alone and %3 with the others")
                .arg(i)
                .arg(snapshot->balance(i).toString(), balances.at(i).toString());
        // The table form has one entry ahead of the debts, so debt 0 is entry 1 and debt 2 is
        // entry 3.
        if (table.at(i + 1).toMap().value(QStringLiteral("balance")).value<Decimal>() != balances.at(i))
            return QStringLiteral("the table form of debt %1 differs").arg(i);
    }
    // The debt is found by name, so if two debts had the same name both would have to stand at the
    // row's final balance. On other rows nothing was paid off, so the balances must equal those of
    // the row before; the first row, and one after a row without a snapshot, have nothing to be
    // compared with.
    if (row.flag(Flag::IsDebt)) {
        for (qsizetype i = 0; i < snapshot->size(); ++i)
            if (snapshot->name(i) == row.text(Text::OriginalEvent) &&
                balances.at(i) != row.moneyOrZero(Money::FinalBalance))
                return QStringLiteral("%1 stands at %2 in the snapshot and %3 in the row")
                    .arg(row.text(Text::OriginalEvent), balances.at(i).toString(),
                         row.moneyOrZero(Money::FinalBalance).toString());
    } else if (before && before->debtSnapshot() && before->debtSnapshot()->balances() != balances) {
        return QStringLiteral("a row that pays no debt shows other balances than the row before");
    }
    return {};
}

} // namespace

TEST(RowPacking, GeneratedHouseholdsKeepRowsThatReadAsBuilt)
{
    constexpr int Households = 16;
    int failures = 0;
    int rows = 0;
    int debtRows = 0;
    // Gives up after three failures, as one packing mistake would otherwise be reported for
    // household after household.
    for (int seed = 1; seed <= Households && failures < 3; ++seed) {
        std::mt19937 random(500 + seed);
        StoredRunHousehold home;
        GeneratedHousehold::fill(home, random);
        // Seeds 3, 6, 9, 12 and 15 stay without extras. The extras draw from the same engine after
        // fill(), so the order of the two calls is part of what a seed stands for.
        if (seed % 3 != 0)
            GeneratedHousehold::addExtras(home, random);
        // Seeds 4, 8, 12 and 16 pass a null end date. These are also the seeds that start at plan
        // 0 below, so the null date goes with the plans divisible by four.
        const QDate end = seed % 4 == 0 ? QDate() : QDate(2028, 4, 1);
        // Each household runs every fourth plan: seed 5 takes plans 1, 5, 9 and so on. Four seeds
        // in a row cover the whole catalogue between them, and sixteen cover it four times, at a
        // quarter of the cost of running every plan for every household.
        for (int plan = seed % 4; plan < PlanCatalogue::PlanCount && failures < 3; plan += 4) {
            // A new copy for each plan, so that what one run does to its household does not reach
            // the next.
            auto household = home.valueReportCopy();
            Report report;
            ReportRows kept;
            try {
                kept = report.runReport(plan, {}, end, nullptr, false, household.get());
            } catch (const Exception &e) {
                ADD_FAILURE() << "household " << seed << ", plan " << plan << ": "
                              << e.reason().toStdString();
                // An exception counts as a failure of this plan only; the household's next plan
                // still runs while fewer than three have failed.
                ++failures;
                continue;
            }
            for (qsizetype i = 0; i < kept.size(); ++i) {
                const ReportRow &row = kept.at(i);
                if (row.flag(Flag::OutOfMoney))
                    continue; // made whole by the run, not completed
                ++rows;
                debtRows += row.flag(Flag::IsDebt);
                // The snapshot is looked at only when the row itself reads right, so the message
                // names the first thing that went wrong. The row before is the direct neighbour in
                // the report, even if that one was skipped above.
                QString differs = unpackedDifference(row);
                if (differs.isEmpty())
                    differs = snapshotDifference(row, i ? &kept.at(i - 1) : nullptr);
                if (differs.isEmpty())
                    continue;
                ADD_FAILURE() << "household " << seed << ", plan " << plan << ", row " << i << ": "
                              << differs.toStdString();
                ++failures;
                // One report for each run is enough, since later rows build on this one and would
                // tend to repeat it.
                break;
            }
        }
    }
    EXPECT_EQ(failures, 0);
    // These floors keep the test from passing on empty reports: with no rows, or no debt rows, the
    // loops above would find nothing to complain about.
    EXPECT_GT(rows, 3000);
    EXPECT_GT(debtRows, 500);
}

// Snapshots made one after the other, some from an older one (as after a rollback), with
// balances that change a few at a time, all at once, not at all, or too long to pack: each reads
// back the balances it was made from, however many came after it.
TEST(DebtSnapshot, EverySnapshotOfAHistoryReadsBackItsBalances)
{
    struct Case
    {
        int debts;
        int steps;
        int changesPerStep; // -1: every debt
    };
    // From a single debt to 128, and from short histories to 400 steps. The last case changes
    // every debt at each step, where keeping only the changes saves nothing.
    const Case cases[] = {{1, 60, 1}, {3, 80, 2}, {8, 200, 1}, {40, 300, 3}, {128, 400, 2}, {128, 50, -1}};
    for (const Case &c : cases) {
        // Each case has its own seed, 3080 for the second one, so adding or moving a case leaves
        // the numbers of the others alone.
        std::mt19937 random(unsigned(c.debts * 1000 + c.steps));
        const auto pick = [&random](int from, int to) {
            return std::uniform_int_distribution<int>(from, to)(random);
        };
        // The whole history uses this one layout object. A different layout would start a snapshot
        // afresh, as the next test shows, and there would be no chain of changes to check.
        auto layout = std::make_shared<DebtSnapshot::Layout>();
        layout->startingTotalDebt = Decimal(100 * c.debts);
        QList<Decimal> balances;
        for (int i = 0; i < c.debts; ++i) {
            layout->debts.append({QStringLiteral("Debt %1").arg(i), QColor(Qt::red)});
            balances << Decimal(100 + i);
        }
        // Each snapshot is kept with its own copy of the balances it was made from. Holding the
        // pointers also keeps every snapshot alive until the end, so any of them can be chosen as
        // a starting point.
        std::vector<std::pair<std::shared_ptr<const DebtSnapshot>, QList<Decimal>>> made;
        made.emplace_back(DebtSnapshot::make(layout, balances, nullptr), balances);
        for (int step = 0; step < c.steps; ++step) {
            // Now and then go on from an older snapshot, with its balances.
            size_t from = made.size() - 1;
            // Steps 16, 33, 50 and so on branch off. The draw takes in the newest snapshot too, so
            // a branch may happen to go straight on.
            if (step % 17 == 16)
                from = size_t(pick(0, int(made.size()) - 1));
            balances = made[from].second;
            // The number is an upper bound: zero leaves the balances unchanged, and the same debt
            // may be drawn twice.
            const int changes = c.changesPerStep < 0 ? c.debts : pick(0, c.changesPerStep);
            for (int n = 0; n < changes; ++n) {
                const int debt = c.changesPerStep < 0 ? n : pick(0, c.debts - 1);
                switch (pick(0, 5)) {
                case 0:
                    // A third or a seventh has no finite decimal form, so its digits run on as far
                    // as Decimal keeps them.
                    balances[debt] = dec("1") / Decimal(pick(3, 9)); // does not pack
                    break;
                case 1:
                    balances[debt] = -Decimal(pick(1, 500));
                    break;
                case 2:
                    balances[debt] = Decimal();
                    break;
                default:
                    // Whole cents from 0.01 to 9999.99, the common case with three chances in six.
                    balances[debt] = Decimal(pick(1, 999999)) / Decimal(100);
                }
            }
            made.emplace_back(DebtSnapshot::make(layout, balances, made[from].first), balances);
        }
        // Reading waits until the whole history exists, so that a later snapshot which disturbed
        // an earlier one would be caught.
        for (size_t s = 0; s < made.size(); ++s) {
            const auto &[snapshot, expected] = made[s];
            ASSERT_EQ(snapshot->size(), c.debts);
            ASSERT_EQ(snapshot->balances(), expected) << c.debts << " debts, snapshot " << s;
            for (int i = 0; i < c.debts; ++i)
                ASSERT_EQ(snapshot->balance(i).toString(), expected.at(i).toString())
                    << c.debts << " debts, snapshot " << s << ", debt " << i;
        }
    }
}

TEST(DebtSnapshot, UnchangedBalancesShareTheSnapshotAndAnotherLayoutStartsAfresh)
{
    auto layout = std::make_shared<DebtSnapshot::Layout>();
    layout->startingTotalDebt = dec("900");
    layout->debts = {{QStringLiteral("Card"), QColor(Qt::red)}, {QStringLiteral("Loan"), QColor(Qt::blue)}};
    const auto first = DebtSnapshot::make(layout, {dec("600"), dec("300")}, nullptr);
    // This compares the pointers, so the same object must come back, not just an equal one. 300.00
    // counts as unchanged from 300 although it is written differently.
    EXPECT_EQ(DebtSnapshot::make(layout, {dec("600"), dec("300.00")}, first), first);

    auto other = std::make_shared<DebtSnapshot::Layout>(*layout);
    other->debts.removeLast();
    // The older snapshot has two debts and the new layout one, so its balances cannot serve as a
    // base. The checks below also make sure that the older one still reads its own debts, names
    // and colours.
    const auto fresh = DebtSnapshot::make(other, {dec("5")}, first);
    EXPECT_EQ(fresh->size(), 1);
    EXPECT_EQ(fresh->balance(0), dec("5"));
    EXPECT_EQ(first->balances(), (QList<Decimal>{dec("600"), dec("300")}));
    EXPECT_EQ(first->name(1), QStringLiteral("Loan"));
    EXPECT_EQ(first->color(1), QColor(Qt::blue));
}

// Rows of one item share their labels; a row that changes one of its own afterwards must leave
// the others as they were.
TEST(RowPacking, ARowThatChangesSharedLabelsLeavesTheOtherRowsAlone)
{
    using Color = ReportRow::RowColor;
    // Sets a value for nearly everything the changes below touch, so that they replace something
    // shared. The colour change is the exception: it adds a Date colour beside the Amount one.
    const auto makeRow = [] {
        ReportRow row;
        row.setText(Text::Event, QStringLiteral("Card"));
        row.setText(Text::Account, QStringLiteral("Checking"));
        row.setColor(ReportRow::ColorKey::Amount, Color::Red);
        row.setDebtColor(QColor(Qt::blue));
        row.setDebtOrder(2);
        row.setInterestDictionary({{QStringLiteral("Purchases"), dec("1.25"), QStringLiteral("p1")}});
        row.setMoney(Money::Amount, dec("40"));
        row.associatedAccounts = {QStringLiteral("Checking")};
        return row;
    };
    const std::pair<const char *, std::function<void(ReportRow &)>> changes[] = {
        {"event", [](ReportRow &r) { r.setText(Text::Event, QStringLiteral("Card paid off")); }},
        {"colour", [](ReportRow &r) { r.setColor(ReportRow::ColorKey::Date, Color::Green); }},
        {"debt colour", [](ReportRow &r) { r.setDebtColor(QColor(Qt::green)); }},
        {"debt order", [](ReportRow &r) { r.setDebtOrder(5); }},
        {"interest",
         [](ReportRow &r) {
             r.setInterestDictionary({{QStringLiteral("Cash"), dec("3"), {}}});
         }},
    };
    for (const auto &[what, change] : changes) {
        // New rows and a new sharing table for each change, so a failure belongs to the change
        // named in the message.
        RowTextSharing sharing;
        ReportRow first = makeRow(), second = makeRow();
        sharing.share(first);
        sharing.share(second);
        // Stops here if the labels are not shared, because the checks below would then hold
        // without proving anything.
        ASSERT_EQ(first.labels(), second.labels()) << "alike rows share one copy";
        const QVariantMap before = first.toVariantMap();
        change(second);
        EXPECT_EQ(first.toVariantMap(), before) << what;
        // Shows that the change did reach the second row; a setter that did nothing would pass the
        // check above.
        EXPECT_NE(second.toVariantMap(), before) << what;
        EXPECT_EQ(first.interestDictionary()->first().amount, dec("1.25")) << what;
    }
}
