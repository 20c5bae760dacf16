/*
 * Carries out one debt's event on one date: interest goes on, a payment is chosen and made, and
 * one report row records the result. The steps pass their figures along in a State and must run in
 * the order perform() gives, since each reads what earlier ones stored or changed on the debt. The
 * amount is first planned from the options, the funds and the plan, then settled against rounding,
 * fees and the balance. A plan that does not cover the escrow stops the step with an exception
 * before any money is withdrawn.
 */
#include "finance/plans/DebtSimulationStep.h"

#include "finance/plans/PlanCatalogue.h"
#include "platform/CurrencyFormatter.h"
#include "platform/EscrowException.h"
#include "platform/OverpaymentException.h"

using Money = ReportRow::Money;
using Flag = ReportRow::Flag;
using Text = ReportRow::Text;
using ColorKey = ReportRow::ColorKey;
using RowColor = ReportRow::RowColor;

QList<ReportRow> DebtSimulationStep::perform(DebtStepSubject &debt, const QDate &date, int plan,
                                             const EventOptions &options)
{
    // A debt with nothing owing yields no row and is left untouched.
    if (!debt.balance().isPositive())
        return {};
    State state;
    state.date = date;
    state.plan = plan;
    state.options = options;
    start(debt, state);
    accrueInterest(debt, state);
    choosePlanAmount(debt, state);
    checkEscrow(debt, state);
    settlePayment(debt, state);
    pay(debt, state);
    return {row(debt, state)};
}

void DebtSimulationStep::start(DebtStepSubject &debt, State &state)
{
    // Both balances are taken before interest and payment change them; the row needs them as its
    // starting point.
    state.startBalance = debt.balance();
    state.accountStartBalance = debt.accountBalance();
}

void DebtSimulationStep::accrueInterest(DebtStepSubject &debt, State &state)
{
    state.interestDictionary = debt.interestAndFeeDictionaryOnDate(state.date);
    Decimal sum;
    // The entries are added up before rounding, so fractions of a cent from several entries can
    // still count.
    for (const auto &entry : state.interestDictionary)
        sum += entry.amount;
    state.interest = sum.roundedToCents();
    // The minimum is taken on the balances before the interest goes on.
    state.minimum = debt.minimumFeeOnDate(state.date, state.interestDictionary);
    debt.applyInterestAndFeeOnDate(state.date, state.interestDictionary);
    // This is the balance with interest on it, the most that the payment can later come to.
    state.interimBalance = debt.balance();
}

void DebtSimulationStep::choosePlanAmount(DebtStepSubject &debt, State &state)
{
    const Decimal &m = state.minimum;
    const bool askedMinimum = state.options.payment == EventOptions::Payment::MinimumOnly;
    const bool askedDecimal = state.options.payment == EventOptions::Payment::Amount;

    // An asked minimum or amount takes the place of the available funds.
    Decimal candidate = askedMinimum   ? m
                        : askedDecimal ? state.options.amount
                                       : debt.availableFundsForMinimumPayment(m);
    // An asked amount of 30 against a minimum of 50 becomes 50.
    if (candidate < m)
        candidate = m;
    // A payoff needs the option and enough money for the balance including interest. It is decided
    // before the plan's limits below, and settlePayment() then pays the whole balance even if
    // those limits lower the planned amount.
    state.payoff = state.options.payoffOutOfOrder && candidate >= state.interimBalance;

    // An asked payment does not depend on the debt's place in line; otherwise the plan must allow
    // more than the minimum.
    Decimal planned =
        (askedMinimum || askedDecimal || debt.allowOverpaymentGivenSortOrder(state.plan)) ? candidate : m;

    if (state.plan == PlanCatalogue::UserDefinedOverpayment) {
        // This replaces the amount chosen above, an asked one included; without a maximum the
        // minimum is planned.
        planned = debt.maximumPayment().value_or(m);
    } else if (state.plan == PlanCatalogue::EvenSplit) {
        // With 350 planned, a minimum of 50 by both measures and three outstanding debts, the
        // extra 300 is split and 50 + 100 = 150 is planned. The zero count is handled apart to
        // avoid dividing by it.
        const Decimal extra = planned - debt.currentMinimumFee();
        if (extra.isPositive()) {
            const int outstanding = debt.outstandingDebtCount();
            planned = outstanding == 0 ? Decimal() : m + (extra / Decimal(outstanding)).roundedToCents();
        }
    }

    // A maximum of 200 brings a planned 300 down to 200. A maximum below the current minimum fee
    // is not used, and the step's minimum is planned instead.
    if (const auto maximum = debt.maximumPayment(); maximum && planned > *maximum)
        planned = *maximum >= debt.currentMinimumFee() ? *maximum : m;
    state.planned = planned;
}

void DebtSimulationStep::checkEscrow(const DebtStepSubject &debt, const State &state)
{
    // Compares the planned amount before truncation and fees; a debt with nothing owing after
    // interest is exempt.
    if (state.planned < debt.escrowAmount() && state.interimBalance.isPositive())
        throw EscrowException(escrowReason(debt.name(), state.planned, debt.escrowAmount()),
                              {{QStringLiteral("payment"), QVariant::fromValue(state.planned)},
                               {QStringLiteral("escrowAmount"), QVariant::fromValue(debt.escrowAmount())}});
}

QString DebtSimulationStep::escrowReason(const QString &debtName, const Decimal &payment,
                                         const Decimal &escrow)
{
    // The three-argument form fills all places in one pass, so a percent sign and digit inside the
    // debt's name are not taken for a place.
    return QStringLiteral("%1's payment of %2 will not cover the escrow amount (%3)")
        .arg(debtName, payment.toString(), escrow.toString());
}

Decimal DebtSimulationStep::truncated(const Decimal &amount, int rounding)
{
    // Settings 1 to 4 drop the cents, units, tens and hundreds in turn: 187.60 becomes 187 under 1
    // and 180 under 2. Any other setting leaves the amount as it is.
    if (rounding < 1 || rounding > 4)
        return amount;
    // Tens, hundreds and thousands truncate the whole part further, toward zero.
    return amount.rounded(-(rounding - 1), Decimal::RoundingMode::Down);
}

void DebtSimulationStep::settlePayment(DebtStepSubject &debt, State &state)
{
    const Decimal planned = truncated(state.planned, debt.minimumFeeRounding());
    // Truncation can fall below the minimum: a planned 187.60 cut to 180 against a minimum of 185
    // gives 185.
    state.total = planned > state.minimum ? planned : state.minimum;
    state.fees = debt.additionalFeesOnDate(state.date);
    // Fees come out of the total, not on top of it: a total of 100 with fees of 15 leaves 85 for
    // the debt.
    state.payment = state.total - state.fees;
    // With 60 owing and fees of 15, a total of 100 would leave 85, so the payment becomes 60 and
    // the total 75.
    if (state.payoff || state.payment > state.interimBalance) {
        state.payment = state.interimBalance;
        state.total = state.interimBalance + state.fees;
    }
    // A payment that cannot be reduced reports no overpayment, however far it is above the
    // minimum.
    const bool fixed = state.options.cannotBeReduced;
    // Measured against the minimum with fees, on the payment without them.
    state.overpayment = (state.payment > state.minimum && !fixed) ? state.payment - state.minimum : Decimal();
}

void DebtSimulationStep::pay(DebtStepSubject &debt, const State &state)
{
    // Read before the payments, so the loop works on the balances as they stood.
    const QList<Decimal> balances = debt.lineItemBalances();
    debt.withdraw(state.payment + state.fees, state.date);
    Decimal remaining = state.payment;
    // A payment of 120 on balances of 100, 0 and 50 pays 100, skips the second and pays 20. Once
    // nothing remains, later items that still owe get a payment of zero.
    for (qsizetype i = 0; i < balances.size() && !remaining.isNegative(); ++i) {
        if (!balances.at(i).isPositive())
            continue;
        const Decimal part = remaining < balances.at(i) ? remaining : balances.at(i);
        debt.payLineItem(i, part, state.date);
        remaining -= part;
    }
    // Something is left when the payment is more than the positive items add up to, or when fees
    // above the total made it negative.
    if (!remaining.isZero()) {
        const CurrencyFormatter &currency = CurrencyFormatter::shared();
        throw OverpaymentException(QStringLiteral("Cannot overpay %1 past %2. Attempting to pay %3 on %4")
                                       .arg(debt.name(), currency.format(Decimal()),
                                            currency.format(remaining), currency.format(debt.balance())));
    }
}

ReportRow DebtSimulationStep::row(const DebtStepSubject &debt, const State &state)
{
    ReportRow row;
    // The balance is read live, so the row must be built after pay().
    const Decimal finalBalance = debt.balance();
    const bool paidOff = !finalBalance.isPositive();
    // Negative when the payment does not cover the interest: 30 paid against 40 of interest gives
    // -10.
    const Decimal principal = state.payment - state.interest;

    row.date = state.date;
    row.unmappedEventDate = state.options.unmappedEventDate;
    row.associatedAccounts = debt.associatedAccounts();
    row.setEntity(ReportRow::Entity::Debt);
    row.setText(Text::Account, debt.accountName());
    row.setText(Text::OriginalEvent, debt.name());
    row.setText(Text::Event, paidOff ? QStringLiteral("%1 paid off").arg(debt.name()) : debt.name());
    row.setText(Text::NameLookup, debt.name());
    row.setDebtOrder(debt.order());
    row.setDebtColor(debt.color());

    row.setFlag(Flag::IsDebt, true);
    row.setFlag(Flag::IsActiveDebt, !state.startBalance.isZero());
    // Hidden only when there was neither a payment nor interest.
    row.setFlag(Flag::IsVisible, !(state.total.isZero() && state.interest.isZero()));
    if (!state.overpayment.isZero())
        row.setFlag(Flag::HasOverpayment, true);
    row.setFlag(Flag::PaidOff, paidOff);

    row.setMoney(Money::StartBalance, state.startBalance);
    row.setMoney(Money::AccountStartBalance, state.accountStartBalance);
    row.setMoney(Money::EscrowAmount, debt.escrowAmount());
    row.setMoney(Money::AdditionalFees, debt.paymentTowardsAnnualFee());
    row.setMoney(Money::Interest, state.interest);
    // The to-date fields set here hold this row's own amounts, as the step knows nothing of
    // earlier rows.
    row.setMoney(Money::InterestToDate, state.interest);
    row.setInterestDictionary(state.interestDictionary);
    row.setMoney(Money::InterimBalance, state.interimBalance);
    row.setMoney(Money::Overpayment, state.overpayment);
    row.setMoney(Money::OverpaymentsToDate, state.overpayment);
    row.setMoney(Money::Amount, state.total);
    row.setMoney(Money::DebtPayment, state.payment);
    row.setMoney(Money::AmountToDate, state.payment);
    row.setMoney(Money::MinimumFee, state.minimum);
    row.setMoney(Money::AmountTowardsPrincipal, principal);
    row.setMoney(Money::AmountTowardsPrincipalToDate, principal);
    row.setMoney(Money::FinalBalance, finalBalance);
    row.setMoney(Money::AccountFinalBalance, debt.accountBalance());
    // A start of 1000 with 10 of interest and 110 paid ends at 900, a debt delta of -100. With a
    // credit limit, available credit moves by +100; without one its delta is zero and the
    // available credit stays unset.
    row.setMoney(Money::TotalDebtsDelta, finalBalance - state.startBalance);
    const bool limited = debt.creditLimit().has_value();
    if (limited)
        row.setMoney(Money::AvailableCredit, debt.availableCredit());
    row.setMoney(Money::TotalAvailableCreditDelta, limited ? state.startBalance - finalBalance : Decimal());

    if (paidOff) {
        row.setColor(ColorKey::Date, RowColor::Green);
        row.setColor(ColorKey::Event, RowColor::Green);
    }
    for (ColorKey key :
         {ColorKey::Amount, ColorKey::DebtPayment, ColorKey::Interest, ColorKey::InterestToDate,
          ColorKey::TotalInterestToDate, ColorKey::AmountTowardsPrincipal,
          ColorKey::AmountTowardsPrincipalToDate, ColorKey::TotalAmountTowardsPrincipalToDate,
          ColorKey::AmountToDate, ColorKey::TotalAmountToDate})
        row.setColor(key, RowColor::Red);
    return row;
}
