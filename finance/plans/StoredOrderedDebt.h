#pragma once

#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/plans/OrderedDebt.h"
#include "finance/plans/run/RunPaymentSource.h"

#include <QDate>
#include <array>
#include <optional>
#include <vector>

class ReportItem;

// A stored debt for the plan orderings: every measure is the stored debt's own accessor. The
// measures of a debt whose state has not moved since they were last read are answered again
// without being worked out: a day's ranking costs what changed, not every debt's periods.
class StoredOrderedDebt : public OrderedDebt
{
public:
    StoredOrderedDebt(ManagedDebtObject *debt, ReportItem *item) : object(debt), item(item) {}
    Decimal decimalMeasure(DebtMeasure measure) const override
    {
        std::optional<Decimal> &kept = m_decimals[size_t(measure)];
        if (!stateUnchanged() || !kept)
            kept = computeDecimal(measure);
        return *kept;
    }
    RateComparison dateMeasure(DebtMeasure measure) const override
    {
        std::optional<RateComparison> &kept = m_dates[size_t(measure)];
        if (!stateUnchanged() || !kept)
            kept = computeDate(measure);
        return *kept;
    }
    const void *payingAccount() const override { return object->account(); }
    std::optional<Decimal> maximumPayment() const override { return object->maximumPayment(); }
    // The debt's balance as the run keeps it, when it keeps one; else the stored debt's own.
    Decimal balance() const
    {
        return balanceSource ? balanceSource->balance() : std::as_const(*object).balance();
    }
    bool isOutstanding() const { return item && balance().isPositive(); }

    ManagedDebtObject *object;
    ReportItem *item; // null when archived
    const RunPaymentSource *balanceSource = nullptr;
    bool rankedToday = false;

private:
    static constexpr size_t MeasureCount = size_t(DebtMeasure::DolpScore) + 1;

    // Everything a measure reads that a run moves: the due date, the billing period that keeps
    // charges out of the interest, the charges themselves and every line item's balance.
    struct State
    {
        QDate next;
        Decimal billingPeriod;
        std::vector<Decimal> balances;
        std::vector<qsizetype> charges;
        bool operator==(const State &) const = default;
    };

    State currentState() const
    {
        State state{object->nextDate(), object->billingPeriod(), {}, {}};
        for (ManagedLineItem *lineItem : object->envelopes()) {
            state.balances.push_back(lineItem->balance());
            state.charges.push_back(lineItem->myCharges().size());
        }
        return state;
    }

    // Forgets the kept measures when the state moved. Charges only ever join a line item's list
    // or leave it, so their count tells a change.
    bool stateUnchanged() const
    {
        State now = currentState();
        if (m_state && *m_state == now)
            return true;
        m_state = std::move(now);
        m_decimals = {};
        m_dates = {};
        return false;
    }

    Decimal computeDecimal(DebtMeasure measure) const
    {
        switch (measure) {
        case DebtMeasure::EffectiveInterestRate:
            return object->effectiveInterestRate();
        case DebtMeasure::HighestFutureEffectiveInterestRate:
            return object->highestFutureEffectiveInterestRate();
        case DebtMeasure::Balance:
            return object->balance();
        case DebtMeasure::InterestAndFee:
            return object->interestAndFee();
        case DebtMeasure::HighestFutureInterestAndFee:
            return object->highestFutureInterestAndFee();
        case DebtMeasure::MinimumFee:
            return object->minimumFee();
        case DebtMeasure::HighestFutureMinimumFee:
            return object->highestFutureMinimumFee();
        case DebtMeasure::Order:
            return Decimal(object->order());
        case DebtMeasure::MinimumFeeAsPercentageOfBalance:
            return object->minimumFeeAsPercentageOfBalance();
        case DebtMeasure::DolpScore:
            return object->dolpScore();
        default:
            break;
        }
        // An ordering asking for a measure nobody answers is a fault in the plan table.
        throw std::logic_error("a plan ordering asked a stored debt for a dated measure as a decimal");
    }
    RateComparison computeDate(DebtMeasure measure) const
    {
        switch (measure) {
        case DebtMeasure::NextEffectiveInterestRateIncreaseDate:
            return object->nextEffectiveInterestRateIncreaseDate();
        case DebtMeasure::NextEffectiveInterestRateDecreaseDate:
            return object->nextEffectiveInterestRateDecreaseDate();
        case DebtMeasure::NextInterestAndFeeIncreaseDate:
            return object->nextInterestAndFeeIncreaseDate();
        case DebtMeasure::NextInterestAndFeeDecreaseDate:
            return object->nextInterestAndFeeDecreaseDate();
        case DebtMeasure::NextMinimumFeeIncreaseDate:
            return object->nextMinimumFeeIncreaseDate();
        case DebtMeasure::NextMinimumFeeDecreaseDate:
            return object->nextMinimumFeeDecreaseDate();
        default:
            break;
        }
        throw std::logic_error("a plan ordering asked a stored debt for a decimal measure as a date");
    }

    mutable std::optional<State> m_state;
    mutable std::array<std::optional<Decimal>, MeasureCount> m_decimals;
    mutable std::array<std::optional<RateComparison>, MeasureCount> m_dates;
};
