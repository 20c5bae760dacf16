/*
 * Checks the trip of event options from the run's loosely typed map into a typed value and back.
 * The first test reads maps into values, the second merges values into the run's map and reads the
 * result again, and the third shows run entries being replaced or dropped by the merge. Entries
 * that an event has no field for pass through, while the amount, the fixed mark and the unmapped
 * date follow the event and not the run.
 */
#include "finance/plans/EventOptions.h"
#include "finance/plans/ReportOptions.h"

#include <gtest/gtest.h>

namespace {

Decimal dec(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text)).value();
}

EventOptions asking(const Decimal &amount)
{
    EventOptions options;
    options.askAmount(amount);
    return options;
}

EventOptions minimumOnly()
{
    EventOptions options;
    options.askMinimumOnly();
    return options;
}

// Spells out the fields for failure messages, since the tests compare whole values and a bare
// mismatch would not show which field differs. An unset date prints as nothing.
QString describe(const EventOptions &options)
{
    return QStringLiteral("payment %1 amount %2 payoff %3 fixed %4 unmapped %5")
        .arg(int(options.payment))
        .arg(options.amount.toString())
        .arg(options.payoffOutOfOrder)
        .arg(options.cannotBeReduced)
        .arg(options.unmappedEventDate.toString(Qt::ISODate));
}

} // namespace

TEST(EventOptions, TheRunOptionsAreReadOnceIntoTheValueEveryEventStartsFrom)
{
    EventOptions payoff;
    payoff.payoffOutOfOrder = true;
    EventOptions fixed;
    fixed.cannotBeReduced = true;
    EventOptions dated;
    dated.unmappedEventDate = QDate(2027, 3, 1);
    struct Case
    {
        const char *what;
        QVariantMap options;
        EventOptions expected;
    };
    // An amount counts only as a Decimal or as exactly the word in ReportOptions::Minimum. Text,
    // whole numbers and other spellings leave the defaults in place without an error. A switch
    // that is present but false reads the same as one that is absent.
    const Case cases[] = {
        {"nothing asked", {}, EventOptions()},
        {"pay off out of order", {{ReportOptions::PayoffOutOfOrder, true}}, payoff},
        {"the word for the minimum", {{ReportOptions::Amount, ReportOptions::Minimum}}, minimumOnly()},
        {"a decimal amount",
         {{ReportOptions::Amount, QVariant::fromValue(dec("250.10"))}},
         asking(dec("250.10"))},
        {"an amount as text is no amount", {{ReportOptions::Amount, QStringLiteral("250")}}, EventOptions()},
        {"an amount as a whole number is no amount", {{ReportOptions::Amount, 250}}, EventOptions()},
        {"another word is no amount", {{ReportOptions::Amount, QStringLiteral("Minimum")}}, EventOptions()},
        {"the set-up options mean nothing to an event",
         {{ReportOptions::MapEventDateToIncome, true}, {ReportOptions::UseCachedReports, true}},
         EventOptions()},
        {"a payment that may not be cut back", {{ReportOptions::CannotBeReduced, true}}, fixed},
        {"switched off",
         {{ReportOptions::PayoffOutOfOrder, false}, {ReportOptions::CannotBeReduced, false}},
         EventOptions()},
        {"the date before mapping", {{ReportOptions::UnmappedEventDate, QDate(2027, 3, 1)}}, dated},
    };
    for (const Case &c : cases) {
        const EventOptions read = EventOptions::fromRunOptions(c.options);
        EXPECT_EQ(read, c.expected) << c.what << ": " << describe(read).toStdString();
    }
}

TEST(EventOptions, TheStoredItemsGetTheRunOptionsWithTheEventsEntries)
{
    // The false entry for cached reports has to come through the merge as false and not vanish,
    // because an event has no field that could decide it.
    const QVariantMap run{{ReportOptions::MapEventDateToIncome, true},
                          {ReportOptions::PayoffOutOfOrder, true},
                          {ReportOptions::UseCachedReports, false}};
    EventOptions fromRun = EventOptions::fromRunOptions(run);
    // The run's map holds no such date; it is set on the event, so each expected map below gains
    // one entry over the run's. The two copies made next inherit it.
    fromRun.unmappedEventDate = QDate(2027, 5, 31);
    EventOptions recovered = fromRun;
    recovered.askAmount(dec("80"));
    recovered.cannotBeReduced = true;
    EventOptions minimum = fromRun;
    minimum.askMinimumOnly();
    struct Case
    {
        const char *what;
        EventOptions event;
        QVariantMap expected;
    };
    const Case cases[] = {
        {"an ordinary event",
         fromRun,
         {{ReportOptions::MapEventDateToIncome, true},
          {ReportOptions::PayoffOutOfOrder, true},
          {ReportOptions::UseCachedReports, false},
          {ReportOptions::UnmappedEventDate, QDate(2027, 5, 31)}}},
        {"an amount that may not be cut back",
         recovered,
         {{ReportOptions::MapEventDateToIncome, true},
          {ReportOptions::PayoffOutOfOrder, true},
          {ReportOptions::UseCachedReports, false},
          {ReportOptions::UnmappedEventDate, QDate(2027, 5, 31)},
          {ReportOptions::Amount, QVariant::fromValue(dec("80"))},
          {ReportOptions::CannotBeReduced, true}}},
        {"the minimum only",
         minimum,
         {{ReportOptions::MapEventDateToIncome, true},
          {ReportOptions::PayoffOutOfOrder, true},
          {ReportOptions::UseCachedReports, false},
          {ReportOptions::UnmappedEventDate, QDate(2027, 5, 31)},
          {ReportOptions::Amount, ReportOptions::Minimum}}},
    };
    for (const Case &c : cases) {
        const QVariantMap map = c.event.toVariantMap(run);
        // The loop below walks only the expected entries and would miss extra ones. QVariantMap
        // keeps its keys sorted, so comparing the key lists finds extras whatever the order of
        // insertion.
        EXPECT_EQ(map.keys(), c.expected.keys()) << c.what;
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
            // Decimals are unwrapped before comparing, and the stored type is checked too:
            // value<Decimal>() can yield a default or converted value from another type, and
            // reading the map back accepts no number of another type as an amount.
            if (it.value().userType() == qMetaTypeId<Decimal>()) {
                EXPECT_EQ(map.value(it.key()).value<Decimal>(), it.value().value<Decimal>()) << c.what;
                EXPECT_EQ(map.value(it.key()).userType(), qMetaTypeId<Decimal>()) << c.what;
            } else {
                EXPECT_EQ(map.value(it.key()), it.value()) << c.what << ": " << it.key().toStdString();
            }
        }
        // What a stored item reads back is the event as the run's own items take it.
        EXPECT_EQ(EventOptions::fromRunOptions(map), c.event) << c.what;
    }
}

TEST(EventOptions, AnEventsOwnEntriesReplaceTheRunsAndSwitchedOffOnesLeave)
{
    const QVariantMap run{{ReportOptions::Amount, QVariant::fromValue(dec("500"))},
                          {ReportOptions::CannotBeReduced, true},
                          {ReportOptions::UnmappedEventDate, QDate(2026, 1, 1)}};
    // A default event has no amount, no fixed mark and no date, so all three of the run's entries
    // go and nothing is left.
    const QVariantMap own = EventOptions().toVariantMap(run);
    EXPECT_TRUE(own.isEmpty()) << own.keys().join(", ").toStdString();
    // The word for the minimum takes the place of the run's 500, and the run's fixed mark does not
    // carry over to it.
    const QVariantMap minimum = minimumOnly().toVariantMap(run);
    EXPECT_EQ(minimum.value(ReportOptions::Amount), QVariant(ReportOptions::Minimum));
    EXPECT_FALSE(minimum.contains(ReportOptions::CannotBeReduced));
}
