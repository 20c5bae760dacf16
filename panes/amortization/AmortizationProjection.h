#pragma once

#include "panes/amortization/AmortizationSnapshot.h"

#include <atomic>
#include <memory>

class ManagedObjectModel;
class ObjectContext;
class Report;

// The minimum-payment projection of one debt, for the job's own thread: the snapshot becomes a
// debt, its line items and their periods in a private in-memory store registered as a report
// context, with a dummy account rich enough to pay every minimum, and the minimum-payment plan
// runs over it. Nothing of the document is read or touched.
class AmortizationProjection
{
public:
    static constexpr int MinimumPaymentPlan = 21;
    static inline const QString StartingBalanceName = QStringLiteral("Amortization Starting Balance");
    static inline const QString DummyAccountName = QStringLiteral("Dummy Account");

    struct Result
    {
        AmortizationSnapshot::Days days;
        // The run reported an error (the minimums never pay the debt off, for one).
        bool failed = false;
    };

    // `stop` may be set from another thread at any time; the run then ends at its next day.
    static Result run(const AmortizationSnapshot &snapshot, std::shared_ptr<const ManagedObjectModel> model,
                      Report &report, const std::atomic<bool> &stop);

    // Builds the copy of the debt; false when the store refused it.
    static bool buildDebt(ObjectContext &context, const AmortizationSnapshot &snapshot);
};
