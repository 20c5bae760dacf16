/*
 * Names the values by which debts can be compared and tells the dated ones from the decimal ones.
 * DebtOrdering relies on that split twice: to choose which reader of the debt to call, and to sort
 * dates earliest first.
 */
#pragma once

// The debt values a plan's ordering compares.
enum class DebtMeasure {
    EffectiveInterestRate,
    NextEffectiveInterestRateIncreaseDate,
    NextEffectiveInterestRateDecreaseDate,
    HighestFutureEffectiveInterestRate,
    Balance,
    InterestAndFee,
    NextInterestAndFeeIncreaseDate,
    NextInterestAndFeeDecreaseDate,
    HighestFutureInterestAndFee,
    MinimumFee,
    NextMinimumFeeIncreaseDate,
    NextMinimumFeeDecreaseDate,
    HighestFutureMinimumFee,
    Order,
    MinimumFeeAsPercentageOfBalance,
    DolpScore,
};

// The six next-change measures are dated values; the rest are decimals.
constexpr bool isDateMeasure(DebtMeasure measure)
{
    switch (measure) {
    case DebtMeasure::NextEffectiveInterestRateIncreaseDate:
    case DebtMeasure::NextEffectiveInterestRateDecreaseDate:
    case DebtMeasure::NextInterestAndFeeIncreaseDate:
    case DebtMeasure::NextInterestAndFeeDecreaseDate:
    case DebtMeasure::NextMinimumFeeIncreaseDate:
    case DebtMeasure::NextMinimumFeeDecreaseDate:
        return true;
    // A new dated measure needs its own case above, or it is read and compared as a decimal.
    default:
        return false;
    }
}
