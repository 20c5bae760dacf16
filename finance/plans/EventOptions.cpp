/*
 * Turns a run's options dictionary into the typed options an event starts from, and lays an
 * event's options back over that dictionary. The way back begins with a copy of the run's entries,
 * so keys other than the event's own pass through unchanged.
 */
#include "finance/plans/EventOptions.h"

#include "finance/plans/ReportOptions.h"

EventOptions EventOptions::fromRunOptions(const QVariantMap &options)
{
    EventOptions event;
    const QVariant asked = options.value(ReportOptions::Amount);
    // One key carries two kinds of answer: the minimum marker as a string, or a Decimal. A missing
    // key, another string or another number type leaves the payment at Own.
    if (asked.typeId() == QMetaType::QString && asked.toString() == ReportOptions::Minimum)
        event.askMinimumOnly();
    else if (asked.typeId() == qMetaTypeId<Decimal>())
        event.askAmount(asked.value<Decimal>());
    event.payoffOutOfOrder = options.value(ReportOptions::PayoffOutOfOrder).toBool();
    event.cannotBeReduced = options.value(ReportOptions::CannotBeReduced).toBool();
    event.unmappedEventDate = options.value(ReportOptions::UnmappedEventDate).toDate();
    return event;
}

QVariantMap EventOptions::toVariantMap(const QVariantMap &runOptions) const
{
    QVariantMap options = runOptions;
    switch (payment) {
    case Payment::Own:
        options.remove(ReportOptions::Amount);
        break;
    case Payment::MinimumOnly:
        options.insert(ReportOptions::Amount, ReportOptions::Minimum);
        break;
    case Payment::Amount:
        options.insert(ReportOptions::Amount, QVariant::fromValue(amount));
        break;
    }
    const auto setFlag = [&options](const QString &key, bool on) {
        if (on)
            options.insert(key, true);
        else
            options.remove(key);
    };
    // A flag that is off loses its key instead of being stored as false, so a true left in the
    // run's options cannot reach this event.
    setFlag(ReportOptions::PayoffOutOfOrder, payoffOutOfOrder);
    setFlag(ReportOptions::CannotBeReduced, cannotBeReduced);
    if (unmappedEventDate.isValid())
        options.insert(ReportOptions::UnmappedEventDate, unmappedEventDate);
    else
        options.remove(ReportOptions::UnmappedEventDate);
    return options;
}
