/*
 * Moves money between two run accounts on a day and reports it as a withdrawal row and a deposit
 * row. The transfer rules work out one outcome from both balances and an optional cap, and both
 * rows are built from that outcome. Set-up has to come first: it prepares the schedule, may shift
 * its dates to pay days and takes the currency formatter. Either account may be null, in which
 * case its balances are left out of the rows.
 */
#include "finance/plans/run/ValueTransferItem.h"

#include "finance/IncomeDateMapping.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedTransferObject.h"
#include "finance/TransferRules.h"
#include "finance/plans/run/RunAccount.h"

using Money = ReportRow::Money;
using Flag = ReportRow::Flag;
using Text = ReportRow::Text;

// Members are initialized in the order the class declares them, so the two account names must stay
// declared ahead of the calendar text that is built from them. The base class comes before them
// all, which is why eventName() can be used here.
ValueTransferItem::ValueTransferItem(const ManagedTransferObject &stored, RunAccount *from, RunAccount *to,
                                     const RunIncomeDates *incomeDates)
    : ValueItem(stored, Kind::Transfer), m_rule(stored.overtransfer()), m_amount(stored.amount()),
      m_from(from), m_to(to), m_fromName(stored.fromAccount() ? stored.fromAccount()->name() : QString()),
      m_toName(stored.toAccount() ? stored.toAccount()->name() : QString()),
      m_associatedAccounts(stored.associatedAccounts()),
      m_withdrawalEvent(QStringLiteral("%1/withdrawal").arg(eventName())),
      m_depositEvent(QStringLiteral("%1/deposit").arg(eventName())),
      m_calendarText(QStringLiteral("%1 - Transfer from %2 to %3").arg(eventName(), m_fromName, m_toName)),
      m_incomeDates(incomeDates)
{
}

Decimal ValueTransferItem::obligation() const
{
    return TransferRules::minimumAmount(m_rule, m_amount);
}

void ValueTransferItem::initializeForReport(int plan, const QVariantMap &options)
{
    // The base sets up the schedule first, since the mapping below works on that schedule.
    ValueItem::initializeForReport(plan, options);
    m_currency = CurrencyFormatter::shared();
    // The memo is handed to the mapping below, so it is emptied to keep entries of an earlier run
    // out of this one.
    m_memo.clear();
    // A negative plan leaves the dates unmapped. Otherwise either the item's own wish or the run's
    // option is enough, and the item's wish is also passed on to the mapping.
    const bool applies = plan >= 0 && (mapsToIncome() ||
                                       options.value(IncomeDateMapping::MapEventDateToIncomeOption).toBool());
    if (applies && m_from && m_incomeDates)
        m_incomeDates->mapToIncome(schedule(), m_from, &m_memo, mapsToIncome());
}

QList<ReportRow> ValueTransferItem::performActionOnDate(const QDate &date, int, const EventOptions &options)
{
    // A missing account enters the rules with zero balances.
    const TransferRules::Balances balances{m_from ? m_from->balance() : Decimal(),
                                           m_from ? m_from->minimumBalance() : Decimal(),
                                           m_to ? m_to->balance() : Decimal()};
    // The cap stays empty for other kinds of payment, which leaves the amount to the rule and the
    // balances alone. A minimum-only payment is capped at the same figure obligation() reports.
    std::optional<Decimal> cap;
    if (options.payment == EventOptions::Payment::MinimumOnly)
        cap = obligation();
    else if (options.payment == EventOptions::Payment::Amount)
        cap = options.amount;
    const TransferRules::Outcome outcome = TransferRules::outcome(m_rule, m_amount, balances, cap);
    // Both start balances are kept before the transfer changes the accounts, because the rows are
    // built after it. Moving 200 from an account with 500 to one with 100 gives 500 to 300 on the
    // withdrawal and 100 to 300 on the deposit.
    const std::optional<Decimal> fromStart = m_from ? std::optional(m_from->balance()) : std::nullopt;
    const std::optional<Decimal> toStart = m_to ? std::optional(m_to->balance()) : std::nullopt;
    if (m_from)
        m_from->transfer(outcome.amount, m_to, date);

    const auto common = [&](ReportRow &row) {
        row.associatedAccounts = m_associatedAccounts;
        setText(row, Text::OriginalEvent, eventName());
        row.setMoney(Money::Amount, outcome.amount);
        row.setFlag(Flag::IsDebt, false);
        row.setFlag(Flag::IsTransfer, true);
        row.setFlag(Flag::IsVisible, !outcome.amount.isZero());
        row.setEntity(ReportRow::Entity::Transfer);
        setText(row, Text::NameLookup, name());
    };
    // The start comes from the saved value and the final balance from the account itself, so this
    // may run only once the transfer is done.
    const auto startAndFinal = [](ReportRow &row, const std::optional<Decimal> &start,
                                  const RunAccount *account) {
        if (start) {
            row.setMoney(Money::StartBalance, *start);
            row.setMoney(Money::AccountStartBalance, *start);
        }
        if (account) {
            row.setMoney(Money::FinalBalance, account->balance());
            row.setMoney(Money::AccountFinalBalance, account->balance());
        }
    };

    ReportRow withdrawal = startRow(date, options);
    common(withdrawal);
    // A null text is dropped by setText, so a row without an account carries no account text.
    setText(withdrawal, Text::Account, m_from ? m_fromName : QString());
    setText(withdrawal, Text::Event, m_withdrawalEvent);
    withdrawal.setColor(ReportRow::ColorKey::Amount, ReportRow::RowColor::Red);
    withdrawal.setMoney(Money::DebtPayment, outcome.amount);
    withdrawal.setMoney(Money::Overpayment, outcome.overpayment);
    withdrawal.setFlag(Flag::HasOverpayment, !outcome.overpayment.isZero());
    withdrawal.setFlag(Flag::IsTransferWithdrawal, true);
    setText(withdrawal, Text::IcalString, m_calendarText);
    // Without a set-up there is no formatter of the run yet, and the shared one is used.
    const CurrencyFormatter &currency = m_currency ? *m_currency : CurrencyFormatter::shared();
    setText(withdrawal, Text::IcalAmntString,
            QStringLiteral("%1 - Transfer %2 from %3 to %4")
                .arg(eventName(), currency.format(outcome.amount), m_fromName, m_toName));
    startAndFinal(withdrawal, fromStart, m_from);

    ReportRow deposit = startRow(date, options);
    common(deposit);
    setText(deposit, Text::Account, m_to ? m_toName : QString());
    setText(deposit, Text::Event, m_depositEvent);
    deposit.setColor(ReportRow::ColorKey::Amount, ReportRow::RowColor::Green);
    deposit.setFlag(Flag::IsTransferDeposit, true);
    // The calendar export lists the withdrawal only.
    setText(deposit, Text::IcalString, QString(""));
    setText(deposit, Text::IcalAmntString, QString(""));
    startAndFinal(deposit, toStart, m_to);
    return {withdrawal, deposit};
}
