/*
 * Changes a debt's settings and decides which changes are allowed. Setters store through the base
 * class and then bring the first line item, its rate periods or dependent keys into line. Access
 * by key looks in a table first, which routes writes to those setters and reads to computed
 * values, and falls back to the base class. Validation is separate from setting: validateValue may
 * refuse a value, replace it or prepare the debt for it, and the setters here don't call it. The
 * archive checks give a reason in words when they refuse.
 */
#include "finance/ManagedDebtObject.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "finance/UndoGroup.h"
#include "foundation/DocumentServices.h"
#include "foundation/ImageWindow.h"
#include "foundation/repeat/RepeatRule.h"
#include "platform/CurrencyFormatter.h"
#include "platform/store/ObjectContext.h"

namespace {

QString money(const Decimal &amount)
{
    return CurrencyFormatter::shared().format(amount);
}

// The error carries a non-const object pointer, hence the cast; nothing is changed through it
// here.
Error validationError(const QString &message, const ManagedObject *object)
{
    return Error(Error::CocoaDomain, Error::ValidationCode,
                 {{Error::LocalizedDescriptionKey, message},
                  {Error::ValidationObjectKey, QVariant::fromValue(const_cast<ManagedObject *>(object))}});
}

// Returns false in every case so that a validator can end with it directly. A caller that passes
// no error object still gets the refusal.
bool refuse(const QString &message, const ManagedObject *object, Error *error)
{
    if (error)
        Error::errorByAppendingDictionary(validationError(message, object).userInfo(), error);
    return false;
}

QVariant amount(const Decimal &value)
{
    return QVariant::fromValue(value);
}

// No value becomes an invalid QVariant, which keeps a missing rate distinct from a rate of zero.
QVariant optionalAmount(const std::optional<Decimal> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A missing amount set by name counts as zero.
Decimal decimalOrZero(const QVariant &value)
{
    return value.isValid() ? value.value<Decimal>() : Decimal();
}

} // namespace

// ---- settings ----

const QStringList &ManagedDebtObject::importantKeys()
{
    // Each thread builds its own list, and the returned reference belongs to the calling thread,
    // so it must not be used after that thread has ended.
    thread_local const QStringList keys{
        QStringLiteral("adjustingBalance"), QStringLiteral("repeatMultiplier"),
        QStringLiteral("repeatRule"),       QStringLiteral("customRepeatRule"),
        QStringLiteral("daysOfWeek"),       QStringLiteral("daysOfMonth"),
        QStringLiteral("monthsOfYear"),     QStringLiteral("minimumComposition"),
        QStringLiteral("annualFee"),        QStringLiteral("escrowAmount"),
        QStringLiteral("envelopes"),        QStringLiteral("enforcedMinimumPayment")};
    return keys;
}

void ManagedDebtObject::setName(const QString &newName)
{
    ManagedPaymentSourceObject::setName(newName);
    if (DocumentServices *services = document())
        services->setChartsMayNeedRefresh(true);
    ImageWindow::revealForName(newName, ImageWindow::ItemPicture);
}

// A debt that never repeats has a single payment, so its minimum fee must cover the whole balance.
// Only the first line item is adjusted, which fits validateRepeatRule allowing this rule for
// simple debts alone. The setter does not repeat that check.
void ManagedDebtObject::setRepeatRule(int rule, bool changeDays)
{
    ManagedPaymentSourceObject::setRepeatRule(rule, changeDays);
    if (rule != RepeatRule::Never)
        return;
    ManagedLineItem *first = firstEnvelope();
    ManagedRateObject *minimum = first ? first->firstMinimumFee() : nullptr;
    if (!minimum)
        return;
    // Takes the balance as it stands now; this method does not follow later changes of the
    // balance.
    minimum->setMonthlyFee(balance());
    // Taking the lesser of the percentage and the fee (or an unknown combination) would ask for
    // less than the balance; the greater always asks for at least the fee.
    const auto composition = static_cast<Composition>(minimum->composition());
    // With a fee of 1000 and a percentage worth 20, the lesser would ask for 20, the greater asks
    // for 1000 and the sum for 1020. Sum and Greater both cover the fee and are therefore left
    // alone.
    if (composition != Composition::Sum && composition != Composition::Greater)
        minimum->setComposition(static_cast<int>(Composition::Greater));
}

// Keeps rate and fee periods from starting after the due date. A simple debt's single period
// follows the date in both directions, while in a complex debt the earliest period is only ever
// pulled back.
void ManagedDebtObject::setNextDate(const QDate &date)
{
    ManagedPaymentSourceObject::setNextDate(date);
    const QList<ManagedLineItem *> items = sortedEnvelopes();
    if (items.isEmpty())
        return;
    if (!isComplex()) {
        ManagedLineItem *first = items.first();
        // Only a lone period is moved. Where there are several, their start dates form a schedule
        // that one new due date must not disturb.
        if (first->minimumFees().size() == 1)
            first->minimumFees().first()->setStartDate(date);
        if (first->rates().size() == 1)
            first->rates().first()->setStartDate(date);
        return;
    }
    // If the first period starts on 10 June, a due date of 1 June moves its start to 1 June, and a
    // due date of 20 June leaves it alone. An item without periods is skipped, so first() is not
    // called on an empty list.
    for (ManagedLineItem *item : items)
        for (const QList<ManagedRateObject *> &periods : {item->sortedMinimumFees(), item->sortedRates()})
            if (!periods.isEmpty() && date < periods.first()->startDate())
                periods.first()->setStartDate(date);
}

void ManagedDebtObject::setArchived(bool archived)
{
    // Declared first so that the group spans the whole method, including what the base class
    // changes.
    UndoGroup group(context());
    ManagedPaymentSourceObject::setArchived(archived);
    // Whether a line item's balance can be set depends on its debt being archived, so those who
    // show that answer must be told.
    if (ManagedLineItem *first = firstEnvelope())
        first->updateValueForKey(QStringLiteral("canSetBalance"));
}

void ManagedDebtObject::setColor(const QColor &color)
{
    ManagedPaymentSourceObject::setColor(color);
    // The share images are tied to the debt's colour, so observers of these keys are told to fetch
    // them again.
    updateValueForKeys(
        {QStringLiteral("percentageOfTotalAsImageData"), QStringLiteral("percentageOfTotalIncomeAsImageData"),
         QStringLiteral("percentageOfCashOutputAsImageData"), QStringLiteral("percentageOfAvailableCredit"),
         QStringLiteral("percentageOfTotalCredit")});
}

// Empty when there is no line item or it has no rate, which is different from a rate of zero.
std::optional<Decimal> ManagedDebtObject::freeRate() const
{
    ManagedLineItem *first = firstEnvelope();
    ManagedRateObject *rate = first ? first->firstRate() : nullptr;
    return rate ? std::optional<Decimal>(rate->apr()) : std::nullopt;
}

// Does nothing when there is no rate period to hold the value; it does not create one.
void ManagedDebtObject::setFreeRate(const Decimal &rate)
{
    ManagedLineItem *first = firstEnvelope();
    if (ManagedRateObject *period = first ? first->firstRate() : nullptr)
        period->setApr(rate);
}

std::optional<Decimal> ManagedDebtObject::freeMonthlyFee() const
{
    ManagedLineItem *first = firstEnvelope();
    ManagedRateObject *minimum = first ? first->firstMinimumFee() : nullptr;
    return minimum ? std::optional<Decimal>(minimum->monthlyFee()) : std::nullopt;
}

// Like setFreeRate, it writes only to an existing period, so reading back may still give no value.
void ManagedDebtObject::setFreeMonthlyFee(const Decimal &fee)
{
    ManagedLineItem *first = firstEnvelope();
    if (ManagedRateObject *minimum = first ? first->firstMinimumFee() : nullptr)
        minimum->setMonthlyFee(fee);
}

QList<ManagedObject *> ManagedDebtObject::expensesPaid() const
{
    return toMany(relationshipIndex(ExpensesKey)).toList();
}

bool ManagedDebtObject::validateRepeatRule(QVariant &value, Error *error) const
{
    if (value.toInt() == RepeatRule::Never && isComplex())
        return refuse(QStringLiteral("Only simple debts can be set to never repeat."), this, error);
    return true;
}

// This check can also change the debt: turning it revolving fills in a credit limit and a purchase
// envelope where they are missing. That is why it is not const, unlike the other two validators.
bool ManagedDebtObject::validateIsRevolving(QVariant &value, Error *error)
{
    if (value.toBool()) {
        // Filled in as the debt is turned revolving; a save of one already revolving changes nothing.
        if (isRevolving())
            return true;
        if (!creditLimit())
            setCreditLimit(Decimal());
        // A purchase envelope chosen earlier is kept; the primary line item is only the fallback.
        if (!purchaseEnvelope())
            setPurchaseEnvelope(primaryLineItem());
        return true;
    }
    // Turning revolving off is refused while any expense is paid with the debt. Archived expenses
    // count here too, whereas canBeArchivedWithReason ignores them.
    const qsizetype paid = expensesPaid().size();
    if (paid == 0)
        return true;
    return refuse(QStringLiteral("%1 must remain revolving:\n%2 expenses paid with it").arg(name()).arg(paid),
                  this, error);
}

bool ManagedDebtObject::validateCreditLimit(QVariant &value, Error *) const
{
    // Replaces the caller's value in place, so a revolving debt ends up with a limit of zero
    // instead of none. It does not refuse anything.
    if (!value.isValid() && isRevolving())
        value = QVariant::fromValue(Decimal());
    return true;
}

// Built once on first use and shared by all debts. The entries capture nothing and receive the
// debt as an argument, so one table serves every instance.
const KeyTable<ManagedDebtObject> &ManagedDebtObject::keyTable()
{
    using D = ManagedDebtObject;
    static const KeyTable<D> table{
        // Stored values whose setting by name must go through the debt's own setters.
        {NameKey.name(), nullptr, [](D &d, const QVariant &v) { d.setName(v.toString()); }, false},
        {RepeatRuleKey.name(), nullptr, [](D &d, const QVariant &v) { d.setRepeatRule(v.toInt()); }, false},
        {NextDateKey.name(), nullptr, [](D &d, const QVariant &v) { d.setNextDate(v.toDate()); }, false},
        {IsRevolvingKey.name(), nullptr, [](D &d, const QVariant &v) { d.setIsRevolving(v.toBool()); },
         false},
        {AnnualFeeKey.name(), nullptr, [](D &d, const QVariant &v) { d.setAnnualFee(decimalOrZero(v)); },
         false},
        // Nothing owed, no escrow due.
        {EscrowAmountKey.name(), [](const D &d) { return amount(d.escrowAmount()); }, nullptr, false},
        {QStringLiteral("balance"), [](const D &d) { return amount(d.balance()); }},
        {QStringLiteral("minimumFee"), [](const D &d) { return amount(d.minimumFee()); }},
        {QStringLiteral("interestAndFee"), [](const D &d) { return amount(d.interestAndFee()); }},
        {QStringLiteral("availableCredit"), [](const D &d) { return amount(d.availableCredit()); }},
        {QStringLiteral("dolpScore"), [](const D &d) { return amount(d.dolpScore()); }},
        {QStringLiteral("isComplex"), [](const D &d) { return QVariant(d.isComplex()); }},
        {LineItemsKey,
         [](const D &d) {
             // Items are listed in sorted order and as ManagedObject pointers, the type under
             // which they must be taken out of the QVariant again.
             QVariantList items;
             for (ManagedLineItem *item : d.sortedEnvelopes())
                 items.append(QVariant::fromValue(static_cast<ManagedObject *>(item)));
             return QVariant(items);
         }},
        // The first line item's rate and minimum fee, as a simple debt shows them.
        {QStringLiteral("freeRate"), [](const D &d) { return optionalAmount(d.freeRate()); },
         [](D &d, const QVariant &v) { d.setFreeRate(decimalOrZero(v)); }},
        {QStringLiteral("freeMonthlyFee"), [](const D &d) { return optionalAmount(d.freeMonthlyFee()); },
         [](D &d, const QVariant &v) { d.setFreeMonthlyFee(decimalOrZero(v)); }},
        {QStringLiteral("percentageOfTotalAsImageData"),
         [](const D &d) { return QVariant(d.percentageOfTotalAsImageData()); }},
        {QStringLiteral("percentageOfTotalIncomeAsImageData"),
         [](const D &d) { return QVariant(d.percentageOfTotalIncomeAsImageData()); }},
        {QStringLiteral("percentageOfCashOutputAsImageData"),
         [](const D &d) { return QVariant(d.percentageOfCashOutputAsImageData()); }},
        {QStringLiteral("percentageOfAvailableCredit"),
         [](const D &d) { return QVariant(d.percentageOfAvailableCredit()); }},
        {QStringLiteral("percentageOfTotalCredit"),
         [](const D &d) { return QVariant(d.percentageOfTotalCredit()); }},
        {QStringLiteral("percentageOfTotalToolTip"),
         [](const D &d) { return QVariant(d.percentageOfTotalToolTip()); }},
        {QStringLiteral("percentageOfTotalIncomeToolTip"),
         [](const D &d) { return QVariant(d.percentageOfTotalIncomeToolTip()); }},
        {QStringLiteral("percentageOfCashOutputToolTip"),
         [](const D &d) { return QVariant(d.percentageOfCashOutputToolTip()); }},
        {QStringLiteral("percentageOfAvailableCreditToolTip"),
         [](const D &d) { return QVariant(d.percentageOfAvailableCreditToolTip()); }},
        {QStringLiteral("percentageOfTotalCreditToolTip"),
         [](const D &d) { return QVariant(d.percentageOfTotalCreditToolTip()); }},
    };
    return table;
}

bool ManagedDebtObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    using D = ManagedDebtObject;
    using Validator = bool (*)(D &, QVariant &, Error *);
    static const QHash<QString, Validator> validators{
        {RepeatRuleKey.name(), [](D &d, QVariant &v, Error *e) { return d.validateRepeatRule(v, e); }},
        {IsRevolvingKey.name(), [](D &d, QVariant &v, Error *e) { return d.validateIsRevolving(v, e); }},
        {CreditLimitKey.name(), [](D &d, QVariant &v, Error *e) { return d.validateCreditLimit(v, e); }},
    };
    // A key without an entry gives a null function pointer, and then only the base class
    // validates.
    const Validator validator = validators.value(key);
    // The debt's own check runs first and may rewrite the value, so the base class judges the
    // rewritten one. A refusal here ends the validation.
    if (validator && !validator(*this, value, error))
        return false;
    return ManagedPaymentSourceObject::validateValue(value, key, error);
}

QVariant ManagedDebtObject::value(const QString &key) const
{
    QVariant result;
    if (keyTable().read(*this, key, result))
        return result;
    return ManagedPaymentSourceObject::value(key);
}

// A key the table does not write goes on to the base class with its value unchanged.
void ManagedDebtObject::setValue(const QVariant &value, const QString &key)
{
    if (!keyTable().write(*this, value, key))
        ManagedPaymentSourceObject::setValue(value, key);
}

bool ManagedDebtObject::canBeArchivedWithReason(QString *reason) const
{
    QString refusal;
    const Decimal owed = balance();
    // Only a positive balance blocks archiving; a debt that is paid off or overpaid goes on to the
    // expense check.
    if (owed.isPositive()) {
        refusal = QStringLiteral("Cannot archive %1: Outstanding balance of %2 must be paid off first")
                      .arg(name(), money(owed));
    } else {
        // One unarchived expense is enough to refuse, so the search stops at the first.
        for (ManagedObject *expense : expensesPaid())
            if (auto *paid = dynamic_cast<ManagedCorvalenObject *>(expense); paid && !paid->archived()) {
                refusal =
                    QStringLiteral("Cannot archive %1: Please clear associated expenses first").arg(name());
                break;
            }
    }
    if (refusal.isEmpty())
        return true;
    // The reason is optional; shouldBeArchived passes null because it needs only the answer.
    if (reason)
        *reason = refusal;
    return false;
}

bool ManagedDebtObject::canBeUnarchivedWithReason(QString *reason) const
{
    ManagedAccountObject *payer = account();
    // The account must be unarchived first, or an active debt would hang on an archived account.
    // For a debt that is not archived, the base class decides.
    if (archived() && payer && payer->archived()) {
        if (reason)
            *reason = QStringLiteral("Cannot unarchive %1: Please unarchive account %2 first.")
                          .arg(name(), payer->name());
        return false;
    }
    return ManagedPaymentSourceObject::canBeUnarchivedWithReason(reason);
}

bool ManagedDebtObject::shouldBeArchived() const
{
    if (!canBeArchivedWithReason(nullptr) || !autoArchive())
        return false;
    // A loan paid down to zero is finished and can go. A revolving debt at zero may be used again,
    // so the base class decides, as it does for an overpaid debt.
    if (!isRevolving() && balance().isZero())
        return true;
    return ManagedPaymentSourceObject::shouldBeArchived();
}
