#include "finance/ManagedDebtObject.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "foundation/DocumentServices.h"
#include "foundation/ImageWindow.h"
#include "foundation/repeat/RepeatRule.h"
#include "platform/CurrencyFormatter.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"

namespace {

QString money(const Decimal &amount)
{
    return CurrencyFormatter::shared().format(amount);
}

Error validationError(const QString &message, const ManagedObject *object)
{
    return Error(Error::CocoaDomain, Error::ValidationCode,
                 {{Error::LocalizedDescriptionKey, message},
                  {Error::ValidationObjectKey, QVariant::fromValue(const_cast<ManagedObject *>(object))}});
}

bool refuse(const QString &message, const ManagedObject *object, Error *error)
{
    if (error)
        Error::errorByAppendingDictionary(validationError(message, object).userInfo(), error);
    return false;
}

} // namespace

// ---- settings ----

const QStringList &ManagedDebtObject::importantKeys()
{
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

void ManagedDebtObject::setRepeatRule(int rule, bool changeDays)
{
    ManagedPaymentSourceObject::setRepeatRule(rule, changeDays);
    if (rule != RepeatRule::Never)
        return;
    ManagedLineItem *first = firstEnvelope();
    ManagedRateObject *minimum = first ? first->firstMinimumFee() : nullptr;
    if (!minimum)
        return;
    minimum->setMonthlyFee(balance());
    // Taking the lesser of the percentage and the fee (or an unknown combination) would ask for
    // less than the balance; the greater always asks for at least the fee.
    if (minimum->composition() != 0 && minimum->composition() != 2)
        minimum->setComposition(2);
}

void ManagedDebtObject::setNextDate(const QDate &date)
{
    ManagedPaymentSourceObject::setNextDate(date);
    const QList<ManagedLineItem *> items = sortedEnvelopes();
    if (items.isEmpty())
        return;
    if (!isComplex()) {
        ManagedLineItem *first = items.first();
        if (first->minimumFees().size() == 1)
            first->minimumFees().first()->setStartDate(date);
        if (first->rates().size() == 1)
            first->rates().first()->setStartDate(date);
        return;
    }
    for (ManagedLineItem *item : items)
        for (const QList<ManagedRateObject *> &periods : {item->sortedMinimumFees(), item->sortedRates()})
            if (!periods.isEmpty() && date < periods.first()->startDate())
                periods.first()->setStartDate(date);
}

void ManagedDebtObject::setArchived(bool archived)
{
    UndoManager *undo = context() ? context()->undoManager() : nullptr;
    if (context())
        context()->processPendingChanges();
    if (undo)
        undo->beginUndoGrouping();
    ManagedPaymentSourceObject::setArchived(archived);
    if (ManagedLineItem *first = firstEnvelope())
        first->updateValueForKey(QStringLiteral("canSetBalance"));
    if (undo)
        undo->endUndoGrouping();
}

void ManagedDebtObject::setColor(const QColor &color)
{
    ManagedPaymentSourceObject::setColor(color);
    updateValueForKeys(
        {QStringLiteral("percentageOfTotalAsImageData"), QStringLiteral("percentageOfTotalIncomeAsImageData"),
         QStringLiteral("percentageOfCashOutputAsImageData"), QStringLiteral("percentageOfAvailableCredit"),
         QStringLiteral("percentageOfTotalCredit")});
}

std::optional<Decimal> ManagedDebtObject::freeRate() const
{
    ManagedLineItem *first = firstEnvelope();
    ManagedRateObject *rate = first ? first->firstRate() : nullptr;
    return rate ? std::optional<Decimal>(rate->apr()) : std::nullopt;
}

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

bool ManagedDebtObject::validateIsRevolving(QVariant &value, Error *error)
{
    if (value.toBool()) {
        // Filled in as the debt is turned revolving; a save of one already revolving changes nothing.
        if (isRevolving())
            return true;
        if (!creditLimit())
            setCreditLimit(Decimal());
        if (!purchaseEnvelope())
            setPurchaseEnvelope(primaryLineItem());
        return true;
    }
    const qsizetype paid = expensesPaid().size();
    if (paid == 0)
        return true;
    return refuse(QStringLiteral("%1 must remain revolving:\n%2 expenses paid with it").arg(name()).arg(paid),
                  this, error);
}

bool ManagedDebtObject::validateCreditLimit(QVariant &value, Error *) const
{
    if (!value.isValid() && isRevolving())
        value = QVariant::fromValue(Decimal());
    return true;
}

bool ManagedDebtObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    if (key == RepeatRuleKey.name() && !validateRepeatRule(value, error))
        return false;
    if (key == IsRevolvingKey.name() && !validateIsRevolving(value, error))
        return false;
    if (key == CreditLimitKey.name())
        validateCreditLimit(value, error);
    return ManagedPaymentSourceObject::validateValue(value, key, error);
}

QVariant ManagedDebtObject::value(const QString &key) const
{
    const auto money = [](const Decimal &amount) { return QVariant::fromValue(amount); };
    if (key == QLatin1String("balance"))
        return money(balance());
    if (key == EscrowAmountKey.name())
        return money(escrowAmount()); // nothing owed, no escrow due
    if (key == QLatin1String("minimumFee"))
        return money(minimumFee());
    if (key == QLatin1String("interestAndFee"))
        return money(interestAndFee());
    if (key == QLatin1String("availableCredit"))
        return money(availableCredit());
    if (key == QLatin1String("dolpScore"))
        return money(dolpScore());
    if (key == QLatin1String("isComplex"))
        return isComplex();
    if (key == LineItemsKey) {
        QVariantList items;
        for (ManagedLineItem *item : sortedEnvelopes())
            items.append(QVariant::fromValue(static_cast<ManagedObject *>(item)));
        return items;
    }
    if (key == QLatin1String("percentageOfTotalAsImageData"))
        return percentageOfTotalAsImageData();
    if (key == QLatin1String("percentageOfTotalIncomeAsImageData"))
        return percentageOfTotalIncomeAsImageData();
    if (key == QLatin1String("percentageOfCashOutputAsImageData"))
        return percentageOfCashOutputAsImageData();
    if (key == QLatin1String("percentageOfAvailableCredit"))
        return percentageOfAvailableCredit();
    if (key == QLatin1String("percentageOfTotalCredit"))
        return percentageOfTotalCredit();
    if (key == QLatin1String("freeRate"))
        return freeRate() ? money(*freeRate()) : QVariant();
    if (key == QLatin1String("freeMonthlyFee"))
        return freeMonthlyFee() ? money(*freeMonthlyFee()) : QVariant();
    if (key == QLatin1String("percentageOfTotalToolTip"))
        return percentageOfTotalToolTip();
    if (key == QLatin1String("percentageOfTotalIncomeToolTip"))
        return percentageOfTotalIncomeToolTip();
    if (key == QLatin1String("percentageOfCashOutputToolTip"))
        return percentageOfCashOutputToolTip();
    if (key == QLatin1String("percentageOfAvailableCreditToolTip"))
        return percentageOfAvailableCreditToolTip();
    if (key == QLatin1String("percentageOfTotalCreditToolTip"))
        return percentageOfTotalCreditToolTip();
    return ManagedPaymentSourceObject::value(key);
}

void ManagedDebtObject::setValue(const QVariant &value, const QString &key)
{
    if (key == NameKey.name())
        setName(value.toString());
    else if (key == RepeatRuleKey.name())
        setRepeatRule(value.toInt());
    else if (key == NextDateKey.name())
        setNextDate(value.toDate());
    else if (key == IsRevolvingKey.name())
        setIsRevolving(value.toBool());
    else if (key == AnnualFeeKey.name())
        setAnnualFee(value.isValid() ? value.value<Decimal>() : Decimal());
    else if (key == QLatin1String("freeRate"))
        setFreeRate(value.isValid() ? value.value<Decimal>() : Decimal());
    else if (key == QLatin1String("freeMonthlyFee"))
        setFreeMonthlyFee(value.isValid() ? value.value<Decimal>() : Decimal());
    else
        ManagedPaymentSourceObject::setValue(value, key);
}

bool ManagedDebtObject::canBeArchivedWithReason(QString *reason) const
{
    QString refusal;
    const Decimal owed = balance();
    if (owed.isPositive()) {
        refusal = QStringLiteral("Cannot archive %1: Outstanding balance of %2 must be paid off first")
                      .arg(name(), money(owed));
    } else {
        for (ManagedObject *expense : expensesPaid())
            if (auto *paid = dynamic_cast<ManagedCorvalenObject *>(expense); paid && !paid->archived()) {
                refusal =
                    QStringLiteral("Cannot archive %1: Please clear associated expenses first").arg(name());
                break;
            }
    }
    if (refusal.isEmpty())
        return true;
    if (reason)
        *reason = refusal;
    return false;
}

bool ManagedDebtObject::canBeUnarchivedWithReason(QString *reason) const
{
    ManagedAccountObject *payer = account();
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
    if (!isRevolving() && balance().isZero())
        return true;
    return ManagedPaymentSourceObject::shouldBeArchived();
}
