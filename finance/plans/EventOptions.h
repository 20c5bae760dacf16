#pragma once

#include "platform/Decimal.h"

#include <QDate>
#include <QVariantMap>

// What the run tells an item about one of its events: how much it is asked to pay, whether a debt
// may be paid off out of the plan's order, whether the payment may be cut back, and the event's
// date before any mapping to a pay day. The run reads its options once at set-up and builds one
// of these for each event, so that no event looks anything up by name.
struct EventOptions
{
    // What the event pays: what its own rules decide, only its minimum, or the amount given.
    enum class Payment { Own, MinimumOnly, Amount };

    Payment payment = Payment::Own;
    Decimal amount; // with Payment::Amount
    bool payoffOutOfOrder = false;
    bool cannotBeReduced = false;
    QDate unmappedEventDate;

    void askMinimumOnly()
    {
        payment = Payment::MinimumOnly;
        amount = Decimal();
    }
    void askAmount(const Decimal &asked)
    {
        payment = Payment::Amount;
        amount = asked;
    }

    // What every event of a run starts from, read from the run's options.
    static EventOptions fromRunOptions(const QVariantMap &options);
    // The same as the options dictionary the stored items read: the run's options with this
    // event's entries added.
    QVariantMap toVariantMap(const QVariantMap &runOptions) const;

    friend bool operator==(const EventOptions &, const EventOptions &) = default;
};
