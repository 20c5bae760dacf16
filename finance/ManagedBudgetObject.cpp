/*
 * Derives a budget's balance from its transactions and records new ones when money moves, is paid
 * out or is adjusted. Transfers, debt payments and balance adjustments settle on a positive amount
 * first, then go through one private creation helper, and the outcome is reported through the
 * document. Both the full audit and the per-transaction ledger change use the same sign rule, so
 * the two ways of computing a balance agree. The owning account supplies the limits and display
 * names, and is recalculated last when the archived state changes. Two members hold simulation
 * state and must be reset by the report initializer before a run.
 */
#include "finance/ManagedBudgetObject.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedFundingSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/TransactionTypes.h"
#include "finance/UndoGroup.h"
#include "finance/rules/PaymentPastZero.h"
#include "foundation/DataModel.h"
#include "foundation/DocumentServices.h"
#include "foundation/ImageWindow.h"
#include "foundation/colors/ColorPalette.h"
#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "platform/store/ObjectContext.h"

namespace {

QString money(const Decimal &amount)
{
    return CurrencyFormatter::shared().format(amount);
}

// A budget's change for one transaction; the charges, interest and bonuses of line items never
// move a budget's money even when they are recorded against it.
Decimal budgetChange(const ManagedTransactionObject *t, const ManagedEnvelopeObject *budget)
{
    // Amounts are stored without direction, so the type and the side decide the sign. A transfer
    // of 50 from budget A to budget B yields -50 when asked for A, +50 when asked for B, and zero
    // for a budget on neither side.
    const Decimal amount = t->amount();
    switch (t->type()) {
    case TransactionType::Deposit:
        return amount;
    case TransactionType::Withdrawal:
    case TransactionType::Payment:
        return -amount;
    case TransactionType::Transfer:
        if (t->envelope() == budget)
            return -amount;
        return t->destinationEnvelope() == budget ? amount : Decimal();
    default:
        return {};
    }
}

} // namespace

QString ManagedBudgetObject::entityName()
{
    return DataModel::Budget;
}

ManagedAccountObject *ManagedBudgetObject::account() const
{
    return toOneOf<ManagedAccountObject>(AccountKey);
}

void ManagedBudgetObject::setAccount(ManagedAccountObject *account)
{
    setToOneOf(AccountKey, account);
}

QList<ManagedFundingSourceObject *> ManagedBudgetObject::fundingSources() const
{
    return toManyOf<ManagedFundingSourceObject>(FundingSourcesKey);
}

ManagedPaymentSourceObject *ManagedBudgetObject::paymentSource() const
{
    return account();
}

void ManagedBudgetObject::awakeFromFetch()
{
    // The base class wakes first because the archived flag and the audited balance are consulted
    // right afterwards. A missing audited balance counts as zero, so it does not unarchive the
    // budget.
    ManagedEnvelopeObject::awakeFromFetch();
    // Money must never sit out of sight in an archived budget.
    if (archived() && !auditedBalance().value_or(Decimal()).isZero()) {
        // The stored flag is written directly instead of through setArchived, which would also
        // change funding sources, delete planned transfers and open an undo group while the object
        // is merely being loaded.
        setPrimitive(ArchivedKey, false);
        recalculateAuditedBalance();
    }
    // Budgets in report mode are not registered with the account, so simulated changes do not
    // reach it by this route.
    if (ManagedAccountObject *owner = account(); owner && !inReportMode())
        owner->startObserving(this);
}

// ---- settings and names ----

bool ManagedBudgetObject::canRemove() const
{
    return !inReportMode() && !primaryEnvelope();
}

bool ManagedBudgetObject::shouldAllowWithdrawal() const
{
    // A budget without an account cannot be withdrawn from; otherwise the account's liquidity
    // decides.
    const ManagedAccountObject *owner = account();
    return owner && owner->liquid();
}

bool ManagedBudgetObject::validTransactionType(TransactionType type) const
{
    switch (type) {
    case TransactionType::Deposit:
    case TransactionType::Withdrawal:
    case TransactionType::Transfer:
    case TransactionType::Payment:
    // Invalid is accepted here although it moves no money: ledgerChangeOf leaves such a
    // transaction out of the ledger.
    case TransactionType::Invalid:
        return true;
    default:
        return false;
    }
}

TransactionType ManagedBudgetObject::defaultTransactionType() const
{
    const ManagedAccountObject *owner = account();
    // The cast is needed because balance() is not const. A zero or negative balance, a missing
    // account or an account that is not liquid makes a deposit the default.
    const bool canSpend =
        owner && owner->liquid() && const_cast<ManagedBudgetObject *>(this)->balance().isPositive();
    return canSpend ? TransactionType::Withdrawal : TransactionType::Deposit;
}

QString ManagedBudgetObject::combinedName() const
{
    // With account "Checking" and budget "Food", the result is "Checking" if that is the account's
    // sole envelope, "Checking / Food" if the budget is primary, and "Food [Checking]" otherwise.
    // An orphaned budget shows its bare name.
    const ManagedAccountObject *owner = account();
    if (!owner)
        return name();
    if (owner->envelopeList().size() == 1)
        return owner->name();
    if (primaryEnvelope())
        return QStringLiteral("%1 / %2").arg(owner->name(), name());
    return QStringLiteral("%1 [%2]").arg(name(), owner->name());
}

Decimal ManagedBudgetObject::minimumBalance()
{
    ManagedAccountObject *owner = account();
    if (!owner)
        return {};
    // The other budgets' money is the account balance less this one's. With a minimum of 100 and
    // others at -50, this budget must keep 150. With others at 300 the result is zero. A minimum
    // of -200 with others at 300 gives -500, meaning this budget may go that far below zero.
    const Decimal minimum = owner->minimumBalance();
    const Decimal others = owner->balance() - balance();
    if (!others.isPositive() || minimum.isNegative())
        return minimum - others;
    return {};
}

std::optional<QColor> ManagedBudgetObject::rowColorAtIndex(int row, bool inOutlineView) const
{
    // A negative balance overrides the normal row colour, in outline views as well as flat ones.
    if (const_cast<ManagedBudgetObject *>(this)->balance().isNegative())
        return ColorPalette::invalidColorAtIndex(row);
    return ManagedEnvelopeObject::rowColorAtIndex(row, inOutlineView);
}

void ManagedBudgetObject::setName(const QString &name)
{
    ManagedEnvelopeObject::setName(name);
    // The combined name is computed from the name and not stored, so its change has to be
    // announced separately after the base class has taken the new name.
    updateValueForKey(CombinedNameKey);
    if (DocumentServices *owner = document())
        owner->setChartsMayNeedRefresh(true);
    ImageWindow::revealForName(name, ImageWindow::ItemPicture);
}

bool ManagedBudgetObject::validateName(QVariant &value, Error *error)
{
    // Names need to be unique only within one account, and the comparison is case-sensitive.
    // Without an account there is nothing to clash with, so the name passes.
    const ManagedAccountObject *owner = account();
    const QString wanted = value.toString();
    if (!owner)
        return true;
    for (ManagedEnvelopeObject *other : owner->envelopeList()) {
        // The budget is in its own account's list, so it must skip itself or keeping its current
        // name would be rejected.
        if (other == this || other->name() != wanted)
            continue;
        if (error) {
            QVariantMap info{
                {Error::LocalizedDescriptionKey,
                 QStringLiteral("%1s must have unique names. You already have one named %2")
                     .arg(entityName(), wanted)},
                {Error::ValidationObjectKey, QVariant::fromValue(static_cast<ManagedObject *>(this))}};
            Error::errorByAppendingDictionary(info, error);
        }
        return false;
    }
    return true;
}

bool ManagedBudgetObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    using Validator = bool (ManagedBudgetObject::*)(QVariant &, Error *);
    // Maps a key to its validator, built once on first use. A key that is absent yields a null
    // member pointer, which the check below treats as having no special rule; the base class
    // validation still runs after a validator passes.
    static const QHash<QString, Validator> validators{
        {NameKey.name(), &ManagedBudgetObject::validateName},
    };
    if (const Validator validator = validators.value(key); validator && !(this->*validator)(value, error))
        return false;
    return ManagedEnvelopeObject::validateValue(value, key, error);
}

const KeyTable<ManagedBudgetObject> &ManagedBudgetObject::keyTable()
{
    using Budget = ManagedBudgetObject;
    // The name entry supplies only a writer and the balance entry only a reader. Writing by key
    // thus gets the side effects of setName, such as refreshing the combined name and the charts.
    static const KeyTable<Budget> table{
        {NameKey.name(), nullptr, [](Budget &b, const QVariant &v) { b.setName(v.toString()); }, false},
        // Documents of earlier versions store a balance; the key answers the ledger's.
        {BalanceKey.name(),
         [](const Budget &b) { return QVariant::fromValue(const_cast<Budget &>(b).balance()); }, nullptr,
         false},
    };
    return table;
}

QVariant ManagedBudgetObject::value(const QString &key) const
{
    QVariant result;
    if (keyTable().read(*this, key, result))
        return result;
    return ManagedEnvelopeObject::value(key);
}

void ManagedBudgetObject::setValue(const QVariant &value, const QString &key)
{
    // Keys the table does not handle fall through to the base class, as they do when reading.
    if (!keyTable().write(*this, value, key))
        ManagedEnvelopeObject::setValue(value, key);
}

// ---- the ledger ----

SharedBalanceSummary
ManagedBudgetObject::auditedBalanceForTransactions(const QList<ManagedTransactionObject *> &transactions)
{
    // Rebuilds the summary from scratch, adding changes in ledger order. It relies on
    // ledgerChangeOf so that a full audit and the incremental ledger count a transaction
    // identically.
    auto summary = std::make_shared<BalanceSummary>();
    for (const ManagedTransactionObject *t : inLedgerOrder(transactions)) {
        if (const std::optional<BalanceLedger::Change> change = ledgerChangeOf(t))
            summary->addChange(change->amount, change->date, change->cleared);
    }
    return summary;
}

std::optional<BalanceLedger::Change>
ManagedBudgetObject::ledgerChangeOf(const ManagedTransactionObject *t) const
{
    // No value means the transaction has no place in the ledger. That differs from a type
    // budgetChange maps to zero, which still produces an entry with a zero amount.
    if (t->amount().isZero() || t->type() == TransactionType::Invalid)
        return std::nullopt;
    // Any state other than NotCleared counts as cleared.
    return BalanceLedger::Change{t->date(), budgetChange(t, this), t->cleared() != ClearedState::NotCleared};
}

void ManagedBudgetObject::showSheet(const QString &title, const QString &message) const
{
    if (DocumentServices *owner = document())
        owner->displaySheetWith(title, message);
}

void ManagedBudgetObject::reportLedgerError(const Error &error, bool created,
                                            const QString &failureTitle) const
{
    // An error may come with a transaction that was still created. It is then shown as a warning,
    // and the failure title is kept for the case where nothing was recorded.
    if (error.isNull())
        return;
    if (DocumentServices *owner = document())
        owner->displayError(error, created ? QStringLiteral("Warning") : failureTitle);
}

ManagedTransactionObject *ManagedBudgetObject::createTransaction(TransactionType type,
                                                                 ManagedEnvelopeObject *destination,
                                                                 const QString &name, const Decimal &amount,
                                                                 const QDate &date, ClearedState cleared,
                                                                 Error *error)
{
    // Envelopes are wrapped as the base ManagedObject pointer so the variants hold one uniform
    // type, whichever subclass is passed.
    const auto object = [](ManagedObject *o) { return QVariant::fromValue(o); };
    QVariantMap values{{ManagedTransactionObject::EnvelopeKey, object(this)},
                       {ManagedTransactionObject::TypeKey, TransactionTypes::stored(type)},
                       {ManagedTransactionObject::NameKey, name},
                       {ManagedTransactionObject::AmountKey, QVariant::fromValue(amount)},
                       {ManagedTransactionObject::DateKey, date},
                       {ManagedTransactionObject::NewlyAppliedKey, true},
                       {ManagedTransactionObject::ClearedKey, static_cast<int>(cleared)}};
    // The destination key is left out entirely for deposits and withdrawals rather than being set
    // to a null object.
    if (destination)
        values.insert(ManagedTransactionObject::DestinationEnvelopeKey, object(destination));
    return ManagedTransactionObject::createTransactionWithDictionary(values, error, context());
}

bool ManagedBudgetObject::fitTransferUnderMaximum(Decimal &amount, const SheetPresenter &showSheet)
{
    const std::optional<Decimal> maximum = this->maximum();
    const Decimal current = balance();
    // Without a maximum, or when the sum lands exactly on it, the amount passes unchanged and no
    // sheet appears.
    if (!maximum || current + amount <= *maximum)
        return true;
    // With a maximum of 100 and a balance of 80, a request for 50 leaves room for 20 and is cut to
    // that. At a balance of 120 the difference is -20, which is clamped to zero, so the transfer
    // is refused instead of turning negative.
    const Decimal room = std::max(*maximum - current, Decimal());
    if (room.isZero()) {
        showSheet(QStringLiteral("Transfer Canceled"),
                  QStringLiteral("Could not transfer %1 - budget is already funded to maximum of %2")
                      .arg(money(amount), money(*maximum)));
        return false;
    }
    showSheet(
        QStringLiteral("Transfer automatically reduced"),
        QStringLiteral("Could not transfer %1 - would exceed budget maximum of %2.\nAutomatically reduced "
                       "transfer to %3")
            .arg(money(amount), money(*maximum), money(room)));
    // Overwritten only after the sheet has been shown, because its text quotes the amount
    // originally requested.
    amount = room;
    return true;
}

void ManagedBudgetObject::transfer(const Decimal &requested, ManagedBudgetObject *target, const QDate &date)
{
    if (!target)
        return;
    Decimal amount = requested;
    // The limit belongs to the receiving budget, but the sheet is shown through the sending one. A
    // refusal has already been explained to the user, so nothing more is reported.
    if (!target->fitTransferUnderMaximum(
            amount, [this](const QString &title, const QString &message) { showSheet(title, message); }))
        return;
    Error error;
    ManagedTransactionObject *created = nullptr;
    // Checked after the reduction, so it judges the amount that would really be recorded. Zero and
    // negative amounts produce an error and no transaction, which the report then titles as a
    // failure.
    if (!amount.isPositive())
        Error::errorByAppendingMessage(
            QStringLiteral("Must transfer more than $0.\nAttempted to transfer %1.").arg(money(amount)),
            &error);
    else
        created = createTransaction(TransactionType::Transfer, target,
                                    QStringLiteral("Transfer to %1").arg(target->name()), amount, date,
                                    ClearedState::NotCleared, &error);
    reportLedgerError(error, created != nullptr, QStringLiteral("Transfer failed"));
}

void ManagedBudgetObject::pay(const Decimal &requested, ManagedDebtObject *debt, const QDate &date)
{
    if (!debt)
        return;
    // The group lives until the function returns, so whatever the payment records can be undone as
    // one step.
    UndoGroup group(context(), QStringLiteral("Payment"));
    Decimal amount = requested;
    // The limit comes from what is owed on the debt, not from this budget's balance.
    if (const PaymentPastZero limited = PaymentPastZero::limited(amount, debt->balance()); limited.reduced) {
        showSheet(PaymentPastZero::title(), PaymentPastZero::message(amount, limited.amount));
        amount = limited.amount;
    }
    Error error;
    ManagedTransactionObject *created = nullptr;
    if (!amount.isPositive())
        Error::errorByAppendingMessage(
            QStringLiteral("Must pay more than $0.\nAttempted to pay %1.").arg(money(amount)), &error);
    else
        created = createTransaction(TransactionType::Payment, debt->paymentEnvelope(),
                                    QStringLiteral("Payment to %1").arg(debt->name()), amount, date,
                                    ClearedState::NotCleared, &error);
    reportLedgerError(error, created != nullptr, QStringLiteral("Payment failed"));
}

void ManagedBudgetObject::setBalanceFromProxy(const std::optional<Decimal> &wanted, const QDate &date,
                                              const QString &name, ClearedState cleared)
{
    // An absent balance is taken as zero. If the target already matches, the function returns
    // before opening an undo group or recording anything.
    const Decimal target = wanted.value_or(Decimal());
    const Decimal present = balance();
    if (target == present)
        return;
    UndoGroup group(context());
    // Going from 120 to 100 gives -20, recorded as a withdrawal of 20. The type carries the
    // direction, so the amount is passed as an absolute value.
    const Decimal difference = target - present;
    Error error;
    ManagedTransactionObject *created =
        createTransaction(difference.isNegative() ? TransactionType::Withdrawal : TransactionType::Deposit,
                          nullptr, name, difference.abs(), date, cleared, &error);
    reportLedgerError(error, created != nullptr, QStringLiteral("Adjustment failed"));
}

bool ManagedBudgetObject::canDeltaFunds(const Decimal &change, Error *error,
                                        std::optional<Decimal> *correction)
{
    // Only exceeding the budget's maximum returns false. The account checks further down append a
    // message and still return true, so callers must treat an error alongside true as a warning.
    const Decimal present = balance();
    const Decimal newBalance = present + change;
    // Only money coming in can overfund: a budget already above its maximum may still pay out.
    if (const std::optional<Decimal> maximum = this->maximum();
        maximum && change.isPositive() && *maximum < newBalance) {
        const Decimal room = *maximum - present;
        // The correction is the largest change that still fits, for example 20 at a balance of 80
        // under a maximum of 100. It is left untouched when the budget already exceeds its
        // maximum, as no incoming amount would fit.
        if (!room.isNegative() && correction)
            *correction = room;
        Error::errorByAppendingMessage(
            QStringLiteral("%1 would be overfunded:\nCurrent balance is %2\nYou can fund at most %3")
                .arg(name(), money(present), money(room)),
            error);
        return false;
    }
    ManagedAccountObject *owner = account();
    if (!owner)
        return true;
    const Decimal accountBalance = owner->balance();
    const Decimal newAccountBalance = accountBalance + change;
    const Decimal minimum = owner->minimumBalance();
    // Warns only when this change takes the account below zero: 30 with a change of -50 warns, an
    // account already negative does not. A negative minimum permits an overdraft, so that case is
    // left to the minimum check.
    if (newAccountBalance.isNegative() && !minimum.isNegative() && !accountBalance.isNegative()) {
        Error::errorByAppendingMessage(
            QStringLiteral("%1 is overdrawn:\nNew account balance is %2\nBudget (%3) balance is %4")
                .arg(owner->name(), money(newAccountBalance), name(), money(newBalance)),
            error);
        return true;
    }
    // An account that was already under its minimum is not reported again. With a minimum of 100,
    // going from 150 to 70 warns, while going from 90 to 70 stays silent.
    if (newAccountBalance >= minimum || accountBalance < minimum)
        return true;
    Error::errorByAppendingMessage(
        QStringLiteral("%1 has dropped below minimum balance of %2\nNew account balance is "
                       "%3\nBudget (%4) balance is %5")
            .arg(owner->name(), money(minimum), money(newAccountBalance), name(), money(newBalance)),
        error);
    return true;
}

// ---- archiving ----

bool ManagedBudgetObject::canBeArchivedWithReason(QString *reason) const
{
    // The reason pointer is optional; callers that need just the answer may pass null.
    const auto refuse = [reason](const char *text) {
        if (reason)
            *reason = QString::fromLatin1(text);
        return false;
    };
    if (primaryEnvelope())
        return refuse("Cannot archive primary budget");
    if (!const_cast<ManagedBudgetObject *>(this)->balance().isZero())
        return refuse("Cannot archive budgets with balances");
    // Funding sources may remain attached as long as their amounts are zero.
    for (const ManagedFundingSourceObject *funding : fundingSources())
        if (!funding->amount().isZero())
            return refuse("Cannot archive funded budgets: please set income funding to $0 first");
    return true;
}

bool ManagedBudgetObject::canBeUnarchivedWithReason(QString *reason) const
{
    const ManagedAccountObject *owner = account();
    // An archived account blocks the change because its budget would otherwise be active inside an
    // inactive account. Other cases are decided by the base class.
    if (archived() && owner && owner->archived()) {
        if (reason)
            *reason = QStringLiteral("Cannot unarchive %1: Please unarchive account %2 first.")
                          .arg(name(), owner->name());
        return false;
    }
    return ManagedEnvelopeObject::canBeUnarchivedWithReason(reason);
}

void ManagedBudgetObject::setArchived(bool archived)
{
    // Holds the flag, the funding sources, the deletions and the closing transfer together as one
    // undo step.
    UndoGroup group(context());
    ManagedEnvelopeObject::setArchived(archived);
    if (ManagedAccountObject *owner = account()) {
        if (archived)
            owner->removeFundingSourcesForEnvelope(this);
        else
            owner->addFundingSourcesForEnvelope(this);
    }
    // Planned transfers into the budget were made for its old state.
    for (ManagedObject *object : recipientTransactions()) {
        auto *t = static_cast<ManagedTransactionObject *>(object);
        if (t->future() && context())
            context()->deleteObject(t);
    }
    // Placed after the deletions and before balance() is read to decide how much money has to
    // move.
    recalculateAuditedBalance();
    ManagedAccountObject *owner = account();
    ManagedBudgetObject *primary = owner ? owner->primaryBudget() : nullptr;
    // When archiving, remaining money goes to the account's primary budget so it does not stay
    // hidden. The primary budget is excluded because it cannot be its own target.
    if (archived && primary && primary != this) {
        const Decimal held = balance();
        if (!held.isZero())
            transfer(held, primary, Clock::today());
    }
    // The account is recalculated last, once the transfer between its budgets has been recorded.
    if (owner)
        owner->recalculateAuditedBalance();
}

// ---- simulation ----

void ManagedBudgetObject::initializeForReport(int, const QVariantMap &)
{
    // Clears what an earlier run left behind, since old capped amounts would otherwise be found
    // under the same dates.
    m_cappedAmountOnDate.clear();
    m_lastAvailableFunds.reset();
    // With a cap of 500 and an audited balance of 350, the run starts with 150 of available funds.
    // The value stays unset outside report mode, for other cap types or without a maximum, so
    // unset means no limit applies rather than no room.
    if (inReportMode() && capType() == 1)
        if (const std::optional<Decimal> cap = maximum())
            m_lastAvailableFunds = *cap - auditedBalance().value_or(Decimal());
}

std::optional<Decimal> ManagedBudgetObject::cappedAmountOnDate(const QDate &date) const
{
    const auto found = m_cappedAmountOnDate.constFind(date);
    // No value means nothing was capped on that date, which is distinct from a recorded amount of
    // zero.
    return found == m_cappedAmountOnDate.cend() ? std::nullopt : std::optional<Decimal>(*found);
}

void ManagedBudgetObject::capAmount(const Decimal &amount, const QDate &date)
{
    // A second amount for the same date replaces the first; amounts are not added up.
    m_cappedAmountOnDate.insert(date, amount);
}
