#include "finance/ManagedAccountObject.h"

#include "finance/ManagedBudgetObject.h"
#include "foundation/DataModel.h"
#include "foundation/colors/ColorAdditions.h"
#include "platform/CalendarDay.h"
#include "platform/Clock.h"
#include "platform/OutOfMoneyException.h"

// ---- money movements ----

void ManagedAccountObject::deposit(const Decimal &amount, const QDate &date)
{
    const Decimal updated = balance() + amount;
    setBalance(updated);
    saveBalance(updated, date);
}

void ManagedAccountObject::withdraw(const Decimal &amount, const QDate &date)
{
    const Decimal before = balance();
    const Decimal updated = before - amount;
    if (updated < minimumBalance()) {
        const QVariant asked = QVariant::fromValue(amount);
        throw OutOfMoneyException(
            QStringLiteral("Your account is overdrawn"),
            {{QStringLiteral("accountBalance"), QVariant::fromValue(before)},
             {QStringLiteral("withdrawal"), asked},
             {QStringLiteral("withdraw"), asked},
             {QStringLiteral("amount"), QVariant::fromValue(minimumBalance() - updated)},
             {QStringLiteral("date"), date}});
    }
    setBalance(updated);
    saveBalance(updated, date);
}

void ManagedAccountObject::transfer(const Decimal &amount, ManagedAccountObject *other, const QDate &date)
{
    if (!other || other == this)
        return;
    withdraw(amount, date);
    other->deposit(amount, date);
}

Decimal ManagedAccountObject::availableFunds()
{
    const Decimal present = balance();
    return present > minimumBalance() ? present - minimumBalance() : Decimal();
}

Decimal ManagedAccountObject::availableFundsForMinimumPayment(const Decimal &amount)
{
    if (balance() < minimumBalance())
        return amount;
    return std::max(availableFunds(), amount);
}

Decimal ManagedAccountObject::interest()
{
    const Decimal principal = balance();
    const Decimal rate = principal.isNegative() ? overdraftApr() : apr();
    if (rate.isZero() || principal.isZero() || multiplierForCompounding().isZero())
        return {};
    return interestFromCompoundingPrincipal(principal, rate, aprCompounding());
}

Decimal ManagedAccountObject::monthlyFee() const
{
    return (annualFee() / Decimal(12)).roundedToCents();
}

bool ManagedAccountObject::canSetReportVisibility() const
{
    return !monthlyFee().isZero() || !const_cast<ManagedAccountObject *>(this)->interest().isZero();
}

// ---- balance history ----

void ManagedAccountObject::saveBalance(const std::optional<Decimal> &balance, const QDate &date)
{
    if (!balance)
        return;
    if (futureImperfect()) {
        setFutureImperfect(false);
        // After a rollback the saved days at or past this one describe a future that was undone.
        while (!m_balanceOnDate.isEmpty() && !(m_balanceOnDate.lastKey() < date))
            m_balanceOnDate.erase(std::prev(m_balanceOnDate.end()));
    }
    m_balanceOnDate.insert(date, *balance);
}

void ManagedAccountObject::restoreBalanceFromBeforeDate(const QDate &date)
{
    auto it = m_balanceOnDate.lowerBound(date);
    if (it == m_balanceOnDate.begin())
        return;
    setBalance(std::prev(it).value());
}

void ManagedAccountObject::resetBalanceHistory()
{
    m_balanceOnDate.clear();
}

// ---- the simulation contract ----

namespace {
// The platform's plain green and red, as incomes and expenses show theirs.
const QColor Green = ColorAdditions::greenColor();
const QColor Red = ColorAdditions::redColor();
} // namespace

void ManagedAccountObject::prepForROC()
{
    if (!inReportMode())
        return;
    if (ManagedBudgetObject *primary = primaryBudget())
        setBalance(primary->auditedBalance().value_or(Decimal()));
}

void ManagedAccountObject::initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options)
{
    ManagedPaymentSourceObject::initializeForReportWithSortOrder(sortOrder, options);
    if (!inReportMode())
        return;
    if (sortOrder != -1)
        prepForROC();
    for (ManagedBudgetObject *budget : envelopes())
        budget->initializeForReport(sortOrder, options);
    resetBalanceHistory();
    m_balanceOnDate.insert(CalendarDay::distantPast(), balance());
}

void ManagedAccountObject::applyInterestAndFeeAndRecordInto(QVariantMap &row)
{
    const Decimal before = balance();
    const Decimal earned = interest();
    const Decimal interim = before + earned;
    row.insert(QStringLiteral("interest"), QVariant::fromValue(earned));
    row.insert(QStringLiteral("interestColor"), earned.isNegative() ? Red : Green);
    row.insert(QStringLiteral("interimBalance"), QVariant::fromValue(interim));
    const Decimal fee = monthlyFee();
    const Decimal final = interim - fee;
    if (fee.isPositive()) {
        row.insert(QStringLiteral("amount"), QVariant::fromValue(fee));
        row.insert(QStringLiteral("amountColor"), Red);
    }
    row.insert(QStringLiteral("finalBalance"), QVariant::fromValue(final));
    row.insert(QStringLiteral("accountFinalBalance"), QVariant::fromValue(final));
    // An account already below its minimum keeps paying; only the step that crosses it raises.
    if (before >= minimumBalance() && final < minimumBalance()) {
        const QVariant asked = QVariant::fromValue(fee);
        throw OutOfMoneyException(QStringLiteral("Your account is overdrawn"),
                                  {{QStringLiteral("accountBalance"), QVariant::fromValue(before)},
                                   {QStringLiteral("withdrawal"), asked},
                                   {QStringLiteral("withdraw"), asked},
                                   {QStringLiteral("amount"), QVariant::fromValue(minimumBalance() - final)},
                                   {QStringLiteral("date"), row.value(QStringLiteral("date"))}});
    }
    setBalance(final);
}

ActionObject::ReportRows ManagedAccountObject::performActionOnDate(const QDate &date, int,
                                                                   const QVariantMap &options)
{
    const QVariant start = QVariant::fromValue(balance());
    QVariantMap row{{QStringLiteral("date"), date},
                    {QStringLiteral("account"), name()},
                    {QStringLiteral("nameLookup"), name()},
                    {QStringLiteral("event"), eventName()},
                    {QStringLiteral("originalEvent"), eventName()},
                    {QStringLiteral("startBalance"), start},
                    {QStringLiteral("accountStartBalance"), start},
                    {QStringLiteral("isDebt"), false},
                    {QStringLiteral("isVisible"), true},
                    {QStringLiteral("entity"), entityName()}};
    if (const QVariant unmapped = options.value(QStringLiteral("unmappedEventDate")); unmapped.isValid())
        row.insert(QStringLiteral("unmappedEventDate"), unmapped);
    applyInterestAndFeeAndRecordInto(row);
    const Decimal before = start.value<Decimal>();
    const Decimal after = row.value(QStringLiteral("finalBalance")).value<Decimal>();
    if (before == after)
        return {};
    row.insert(after < before ? QStringLiteral("isExpense") : QStringLiteral("isIncome"), true);
    return {row};
}

QDate ManagedAccountObject::advanceToNextDateWithOptions(const QVariantMap &options)
{
    if (inReportMode())
        saveBalance(balance(), nextDate());
    return ManagedPaymentSourceObject::advanceToNextDateWithOptions(options);
}

QDate ManagedAccountObject::rollbackToLastDate()
{
    const QDate date = ManagedPaymentSourceObject::rollbackToLastDate();
    if (inReportMode()) {
        restoreBalanceFromBeforeDate(date);
        setFutureImperfect(true);
    }
    return date;
}

QDate ManagedAccountObject::rollbackToBeforeDate(const QDate &date)
{
    const QDate result = ManagedPaymentSourceObject::rollbackToBeforeDate(date);
    if (inReportMode()) {
        restoreBalanceFromBeforeDate(date);
        setFutureImperfect(true);
    }
    return result;
}

AdvancingRows ManagedAccountObject::advancingCallbackWithDateInfo(const DateInfo &dateInfo)
{
    QVariantMap row{
        {AdvancingProxyDictionary::ObjectKey, QVariant::fromValue(static_cast<ManagedObject *>(this))},
        {AdvancingProxyDictionary::DateKey, dateInfo.date},
        {AdvancingProxyDictionary::AccountKey, name()},
        {AdvancingProxyDictionary::AmountKey, QVariant::fromValue(interest() - monthlyFee())},
        {AdvancingProxyDictionary::EventKey, QStringLiteral("Interest and Fees")},
        {AdvancingProxyDictionary::ColorKey, Green},
        {AdvancingProxyDictionary::CreditKey, true}};
    return {AdvancingProxyDictionary::proxyDictionaryWithDictionary(row)};
}

QDate ManagedAccountObject::lastIncomeDateBefore(const QDate &date)
{
    const QDate income = lastDateBefore(date, DataModel::Income, this, context());
    const QDate transfer =
        lastDateBefore(date, DataModel::Transfer, this, context(), QStringLiteral("toAccount"));
    if (!(income < transfer))
        return income;
    return transfer != date ? transfer : income;
}

bool ManagedAccountObject::cannotAccrue()
{
    if (!apr().isZero() || !annualFee().isZero())
        return false;
    if (overdraftApr().isZero())
        return true;
    // At load the budgets may not have woken yet, so their ledgers are read directly.
    Decimal ledger;
    for (ManagedBudgetObject *budget : envelopes())
        if (!budget->isArchivedObject())
            ledger += budget->auditedBalanceForTransactions(budget->associatedTransactions())->balance;
    return !ledger.isNegative();
}

void ManagedAccountObject::awakeFromFetch()
{
    ManagedPaymentSourceObject::awakeFromFetch();
    // An account that can neither earn, owe nor pay skips its past months instead of offering
    // rows of nothing; one that can keeps them for the advance sheet.
    if (archived() || !cannotAccrue())
        return;
    const QDate today = Clock::today();
    for (int round = 0; round < MaximumCatchUpOccurrences && nextDate().isValid() && nextDate() <= today;
         ++round)
        advanceToNextDate();
}
