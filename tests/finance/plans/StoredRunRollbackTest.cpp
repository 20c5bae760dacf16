#include "GeneratedHousehold.h"

#include "finance/plans/ConsistencyCheck.h"
#include "platform/Exception.h"

#include <algorithm>
#include <random>
#include <tuple>

// Rollbacks bring every debt and line item back to where it stood, sunsets included: no run may
// create or lose money, whatever the recoveries do.
namespace {

using Money = ReportRow::Money;
using Flag = ReportRow::Flag;
using Text = ReportRow::Text;
using GeneratedHousehold::promotion;

struct Checked
{
    ReportRows rows;
    QString failure; // empty when the run kept every balance chain
};

Checked runAndCheck(ReportHousehold &household, int plan, const QDate &end)
{
    Checked checked;
    Report report;
    try {
        checked.rows = report.runReport(plan, {}, end, nullptr, false, &household);
    } catch (const Exception &e) {
        checked.failure = QStringLiteral("%1: %2").arg(e.name(), e.reason());
        return checked;
    }
    const QString error = report.reportError().localizedDescription();
    if (error.contains(QStringLiteral("inconsistency")))
        checked.failure = error;
    else if (!ConsistencyCheck::consistencyCheckReportRows(checked.rows))
        checked.failure = QStringLiteral("a balance chain breaks");
    return checked;
}

QString describe(const ReportRows &rows)
{
    QString text;
    for (const ReportRow &row : rows)
        if (row.flag(Flag::IsDebt))
            text += QStringLiteral("%1 %2 %3 -> %4\n")
                        .arg(row.date.toString(Qt::ISODate), row.text(Text::OriginalEvent),
                             row.moneyOrZero(Money::StartBalance).toString(),
                             row.moneyOrZero(Money::FinalBalance).toString());
    return text;
}

// Runs a household's items by hand, earliest first (by day, kind and name), so that a test can
// roll every item back before a day and run on from there, as a recovery does.
class HandRun
{
public:
    struct Event
    {
        QDate date;
        QString item;
        QList<QVariantMap> rows;
        bool operator==(const Event &) const = default;
    };

    HandRun(ReportHousehold &household, int plan) : m_household(household), m_plan(plan)
    {
        m_items = household.unarchivedActionItems();
        for (ReportItem *item : std::as_const(m_items))
            item->initializeForReport(plan, {});
    }

    QList<Event> runUntil(const QDate &end)
    {
        QList<Event> events;
        for (ReportItem *item = earliest(); item && item->eventDate() < end; item = earliest()) {
            const QDate date = item->eventDate();
            if (date != m_day) {
                m_day = date;
                m_household.startDay(m_plan);
            }
            EventOptions options;
            options.unmappedEventDate = item->nextDate();
            Event event{date, item->name(), {}};
            try {
                for (const ReportRow &row : item->performActionOnDate(date, m_plan, options))
                    event.rows << row.toVariantMap();
            } catch (const Exception &e) {
                // A shortfall ends the pass where it happened; what it left undone is rolled back.
                event.rows << QVariantMap{{QStringLiteral("raised"), e.name()}};
                events << event;
                break;
            }
            item->advanceToNextDate();
            events << event;
        }
        return events;
    }

    void rollbackToBeforeDate(const QDate &date)
    {
        m_day = QDate();
        for (ReportItem *item : std::as_const(m_items))
            item->rollbackToBeforeDate(date);
    }

private:
    ReportItem *earliest() const
    {
        const auto before = [](const ReportItem *a, const ReportItem *b) {
            return std::tuple(a->eventDate(), int(a->kind()), a->name()) <
                   std::tuple(b->eventDate(), int(b->kind()), b->name());
        };
        const auto found = std::min_element(m_items.begin(), m_items.end(), before);
        return found == m_items.end() ? nullptr : *found;
    }

    ReportHousehold &m_household;
    int m_plan;
    QList<ReportItem *> m_items;
    QDate m_day;
};

// The events from the day on.
QList<HandRun::Event> from(const QList<HandRun::Event> &events, const QDate &day)
{
    QList<HandRun::Event> later;
    for (const HandRun::Event &event : events)
        if (event.date >= day)
            later << event;
    return later;
}

QString textOf(const QVariant &value)
{
    return value.userType() == qMetaTypeId<Decimal>() ? value.value<Decimal>().toString() : value.toString();
}

// Where two passes part: the first event, and the first of its row values, that differ.
QString firstDifference(const QList<HandRun::Event> &expected, const QList<HandRun::Event> &actual)
{
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        if (i >= expected.size() || i >= actual.size())
            return QStringLiteral("%1 events instead of %2").arg(actual.size()).arg(expected.size());
        const HandRun::Event &want = expected.at(i), &got = actual.at(i);
        const QString where = QStringLiteral("%1 %2: ").arg(want.date.toString(Qt::ISODate), want.item);
        if (want.date != got.date || want.item != got.item)
            return where + QStringLiteral("came %1 %2").arg(got.date.toString(Qt::ISODate), got.item);
        if (want.rows.size() != got.rows.size())
            return where + QStringLiteral("%1 rows instead of %2").arg(got.rows.size()).arg(want.rows.size());
        for (qsizetype r = 0; r < want.rows.size(); ++r)
            for (const QString &key : want.rows.at(r).keys() + got.rows.at(r).keys())
                if (want.rows.at(r).value(key) != got.rows.at(r).value(key))
                    return where + QStringLiteral("%1 is %2 instead of %3")
                                       .arg(key, textOf(got.rows.at(r).value(key)),
                                            textOf(want.rows.at(r).value(key)));
    }
    return QString();
}

} // namespace

TEST(StoredRunRollback, ARollbackBetweenPaymentsKeepsTheSunsetAndItsEmptiedLineItem)
{
    // The card is due on the 1st and its promotion sunsets into its balance on 1 June. The loan,
    // due on the 15th, takes the extra money; rent on the 20th then runs short, so the run cuts
    // the loan's extra back and rolls back to the 15th, between two of the card's payments.
    StoredRunHousehold home;
    home.income("1000");
    ManagedDebtObject *card = home.debt(QStringLiteral("Card"), "400", "20", "40");
    promotion(home, card, "450", "0", QDate(2026, 6, 1));
    ManagedDebtObject *loan = home.debt(QStringLiteral("Loan"), "3000", "30", "60");
    RepeatRule rule = loan->repeatRuleFields();
    rule.setNextDate(QDate(2026, 4, 15));
    loan->setRepeatRuleFields(rule);
    loan->initializeForReportWithSortOrder(-1);
    home.expense(QStringLiteral("Rent"), "700", QDate(2026, 4, 20));
    auto household = home.reportCopy();

    const Checked checked = runAndCheck(*household, 1, QDate(2027, 6, 1));
    EXPECT_EQ(checked.failure, QString()) << describe(checked.rows).toStdString();

    // Each card row starts where the one before it ended.
    std::optional<Decimal> last;
    int rows = 0;
    for (const ReportRow &row : StoredRunHousehold::debtRows(checked.rows)) {
        if (row.text(Text::OriginalEvent) != "Card")
            continue;
        ++rows;
        if (last) {
            EXPECT_EQ(row.money(Money::StartBalance), last) << row.date.toString().toStdString();
        }
        last = row.money(Money::FinalBalance);
        // From June the whole balance is the card's own at 20 %: the sunset stayed in force
        // through the rollbacks to the 15th of May and later.
        if (row.date >= QDate(2026, 6, 1)) {
            EXPECT_EQ(row.money(Money::Interest),
                      (row.moneyOrZero(Money::StartBalance) * Decimal(20) / Decimal(1200)).roundedToCents())
                << row.date.toString().toStdString();
        }
    }
    EXPECT_GT(rows, 3);
}

// Sunsets, promotional rates that end, bills that run the account short (so recoveries roll
// back), debts due on different days. Seeded, so a failure names a household to replay.
template <class Household> void checkGeneratedHouseholds()
{
    constexpr int Households = 200;
    int failures = 0;
    for (int seed = 1; seed <= Households && failures < 5; ++seed) {
        std::mt19937 random(seed);
        StoredRunHousehold home;
        GeneratedHousehold::fill(home, random);
        for (int plan = 0; plan < PlanCatalogue::PlanCount; ++plan) {
            // A run rolls its copy back as it ends: each plan runs in a copy of its own.
            auto household = home.reportCopyOf<Household>(*home.context);
            const Checked checked = runAndCheck(*household, plan, QDate(2027, 10, 1));
            if (checked.failure.isEmpty())
                continue;
            ++failures;
            ADD_FAILURE() << "household " << seed << ", plan " << plan << ": "
                          << checked.failure.toStdString() << "\n"
                          << describe(checked.rows).toStdString();
            break;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(StoredRunRollback, GeneratedHouseholdsKeepEveryBalanceChainUnderEveryPlan)
{
    checkGeneratedHouseholds<ContextHousehold>();
}

TEST(StoredRunRollback, GeneratedHouseholdsKeepEveryBalanceChainUnderEveryPlanOverRunValues)
{
    checkGeneratedHouseholds<ValueHousehold>();
}

// A card's charges stay out of its interest for its grace periods. A run that went past the end of
// a charge's grace and rolls back to a day inside it must keep the charge out again: from the day
// on, the re-run pays as the first run did.
template <class Household> void checkRollbackIntoAGracePeriod()
{
    const QDate end(2026, 10, 1);
    for (int grace : {1, 2, 3}) {
        StoredRunHousehold home;
        home.deposit("20000");
        ManagedDebtObject *card = home.debt(QStringLiteral("Card"), "2000", "24", "50", true);
        card->setCreditLimit(StoredRunHousehold::d("10000"));
        card->setGracePeriods(grace);
        home.expense(QStringLiteral("Groceries"), "300", QDate(2026, 4, 10), card);
        auto household = home.reportCopyOf<Household>(*home.context);
        HandRun run(*household, PlanCatalogue::MinimumOnly);
        const QList<HandRun::Event> first = run.runUntil(end);
        // Between a charge and the first payment after it, on a payment's day, and between two.
        for (const QDate &back : {QDate(2026, 4, 20), QDate(2026, 6, 1), QDate(2026, 5, 15),
                                  QDate(2026, 7, 2), QDate(2026, 4, 1)}) {
            run.rollbackToBeforeDate(back);
            const QList<HandRun::Event> again = run.runUntil(end);
            EXPECT_EQ(firstDifference(from(first, back), again).toStdString(), "")
                << "grace " << grace << ", back to " << back.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(StoredRunRollback, ARollbackIntoAChargesGracePeriodKeepsItOutOfTheInterestAgain)
{
    checkRollbackIntoAGracePeriod<ContextHousehold>();
}

TEST(StoredRunRollback, ARollbackIntoAChargesGracePeriodKeepsItOutOfTheInterestAgainOverRunValues)
{
    checkRollbackIntoAGracePeriod<ValueHousehold>();
}

// Whatever a household holds (sunsets, promotional rates, charges in their grace periods, bills
// that run the account short), rolling every item back before a day and running on from there
// gives the events the first pass gave from that day.
template <class Household> void checkGeneratedReRuns()
{
    constexpr int Households = 150;
    const QDate end(2027, 4, 1);
    int failures = 0;
    for (int seed = 1; seed <= Households && failures < 3; ++seed) {
        std::mt19937 random(seed);
        StoredRunHousehold home;
        GeneratedHousehold::fill(home, random);
        const int plan = seed % PlanCatalogue::PlanCount;
        auto household = home.reportCopyOf<Household>(*home.context);
        HandRun run(*household, plan);
        const QList<HandRun::Event> first = run.runUntil(end);
        if (first.isEmpty())
            continue;
        for (int back = 0; back < 2; ++back) {
            const QDate last = first.last().date;
            const QDate day = QDate(2026, 4, 1)
                                  .addDays(std::uniform_int_distribution<qint64>(
                                      0, std::max<qint64>(0, QDate(2026, 4, 1).daysTo(last)))(random));
            run.rollbackToBeforeDate(day);
            const QList<HandRun::Event> again = run.runUntil(end);
            const QString difference = firstDifference(from(first, day), again);
            if (difference.isEmpty())
                continue;
            ++failures;
            ADD_FAILURE() << "household " << seed << ", plan " << plan << ", back to "
                          << day.toString(Qt::ISODate).toStdString() << ": " << difference.toStdString();
            break;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(StoredRunRollback, GeneratedHouseholdsReRunFromARollbackAsTheyFirstRan)
{
    checkGeneratedReRuns<ContextHousehold>();
}

TEST(StoredRunRollback, GeneratedHouseholdsReRunFromARollbackAsTheyFirstRanOverRunValues)
{
    checkGeneratedReRuns<ValueHousehold>();
}
