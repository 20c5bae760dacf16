/*
 * Answers questions about all debts of a context and about how one debt appears in a list. The
 * context methods build on a single retrieval and differ in which debts they let through before
 * adding up. Row colour and tooltip share the same tests for an exceeded limit and for a due date
 * that falls before the next income. The percentage methods hand the debt to DebtShares, which
 * does the work.
 */
#include "finance/ManagedDebtObject.h"

#include "finance/DebtShares.h"
#include "finance/ManagedAccountObject.h"
#include "foundation/DataModel.h"
#include "foundation/colors/ColorPalette.h"
#include "foundation/repeat/RepeatTitles.h"
#include "platform/CurrencyFormatter.h"
#include "platform/store/ObjectContext.h"

namespace {

// Stands in for the next income date when a debt has no account. Such a debt, if unarchived and
// with a valid due date before 4001, counts as due before the next income.
const QDate DistantFuture(4001, 1, 1);

QString money(const Decimal &amount)
{
    return CurrencyFormatter::shared().format(amount);
}

} // namespace

// ---- the debts of one context ----

QList<ManagedDebtObject *> ManagedDebtObject::allDebtsInContext(ObjectContext *context)
{
    // A null context gives an empty list, so the totals built on it come out as zero.
    QList<ManagedDebtObject *> debts;
    if (!context)
        return debts;
    for (ManagedObject *object : retrieveEntitiesNamed(DataModel::Debt, *context))
        if (auto *debt = dynamic_cast<ManagedDebtObject *>(object))
            debts.append(debt);
    return debts;
}

// Leaves out archived debts and those with a zero or negative balance, so an overpaid debt does
// not reduce the context's total.
QList<ManagedDebtObject *> ManagedDebtObject::outstandingDebtsInContext(ObjectContext *context)
{
    QList<ManagedDebtObject *> outstanding;
    for (ManagedDebtObject *debt : allDebtsInContext(context))
        if (!debt->archived() && debt->balance().isPositive())
            outstanding.append(debt);
    return outstanding;
}

// Adds up whatever it is given, without filtering. Balances of 500 and -20 give 480 here, while
// totalDebtInContext drops the second and gives 500.
Decimal ManagedDebtObject::totalDebtInArray(const QList<ManagedDebtObject *> &debts)
{
    Decimal sum;
    for (ManagedDebtObject *debt : debts)
        sum += debt->balance();
    return sum;
}

Decimal ManagedDebtObject::totalDebtInContext(ObjectContext *context)
{
    return totalDebtInArray(outstandingDebtsInContext(context));
}

Decimal ManagedDebtObject::totalAvailableCreditInArray(const QList<ManagedDebtObject *> &debts)
{
    Decimal sum;
    for (ManagedDebtObject *debt : debts)
        sum += debt->availableCredit();
    return sum;
}

// Uses all debts and not just the outstanding ones, because a card with nothing owed still has
// credit to offer. Archived debts are passed along too.
Decimal ManagedDebtObject::totalAvailableCreditInContext(ObjectContext *context)
{
    return totalAvailableCreditInArray(allDebtsInContext(context));
}

Decimal ManagedDebtObject::totalYearlyMinimumFeesInContext(ObjectContext *context)
{
    Decimal sum;
    for (ManagedDebtObject *debt : allDebtsInContext(context))
        sum += debt->yearlyMinimumFees();
    return sum;
}

// Holds plain values instead of object pointers, so the result can be read without touching the
// debts again. Archived debts are included.
QVariantList ManagedDebtObject::debtSnapshotInContext(ObjectContext *context)
{
    QVariantList snapshot;
    for (ManagedDebtObject *debt : allDebtsInContext(context))
        snapshot.append(QVariantMap{{QStringLiteral("name"), debt->name()},
                                    {QStringLiteral("balance"), QVariant::fromValue(debt->balance())},
                                    {QStringLiteral("color"), debt->color()}});
    return snapshot;
}

// ---- lists ----

QDate ManagedDebtObject::nextIncomeDateForAccount() const
{
    ManagedAccountObject *payer = account();
    return payer ? nextDateForAccount(DataModel::Income, payer, context()) : DistantFuture;
}

bool ManagedDebtObject::dueBeforeNextIncome() const
{
    // A debt due on the very day of the next income counts as due before it.
    return !archived() && nextDate().isValid() && nextDate() <= nextIncomeDateForAccount();
}

QString ManagedDebtObject::tooltip() const
{
    // The exceeded limit is tested first, so it hides the due date message when both apply.
    if (isRevolving() && availableCredit().isNegative())
        return QStringLiteral("This debt is over its credit limit of %1")
            .arg(money(creditLimit().value_or(Decimal())));
    // The text about an inactive debt appears only when the due date test holds; other inactive
    // debts get the base class tooltip.
    if (dueBeforeNextIncome())
        return isActive() ? QStringLiteral("This debt will be due before you receive more income")
                          : QStringLiteral("This debt is not active");
    return ManagedPaymentSourceObject::tooltip();
}

std::optional<QColor> ManagedDebtObject::rowColorAtIndex(int row, bool inOutlineView) const
{
    // Archived rows are settled first, so they show neither the invalid nor the warning colour.
    // The tooltip has no such early exit.
    if (archived())
        return ManagedPaymentSourceObject::rowColorAtIndex(row, inOutlineView);
    if (isRevolving() && availableCredit().isNegative())
        return ColorPalette::invalidColorAtIndex(row);
    // An outline view skips the due date warning but still shows an exceeded limit.
    if (!inOutlineView && dueBeforeNextIncome())
        return ColorPalette::warningColorAtIndex(row);
    return ManagedPaymentSourceObject::rowColorAtIndex(row, inOutlineView);
}

QColor ManagedDebtObject::activeColor() const
{
    return recentAction() ? QColor(128, 0, 128) : ManagedPaymentSourceObject::activeColor();
}

// Pairs each title with its index, the same number that repeatRule holds and exportColumns uses to
// look the title up.
QVariantList ManagedDebtObject::repeatRules() const
{
    QVariantList rules;
    const QStringList titles = RepeatTitles::repeatRules(repeatRuleFields());
    for (int i = 0; i < titles.size(); ++i)
        rules.append(QVariantMap{{QStringLiteral("rule"), titles[i]}, {QStringLiteral("value"), i}});
    return rules;
}

// Empty when DebtShares has no share to give, so callers must tell that apart from a share of
// zero.
std::optional<double> ManagedDebtObject::percentageOfTotalDebt() const
{
    return DebtShares::ofTotalDebt(*this);
}

QString ManagedDebtObject::percentageOfTotalToolTip() const
{
    return DebtShares::ofTotalToolTip(*this);
}

QString ManagedDebtObject::percentageOfAvailableCreditToolTip() const
{
    return DebtShares::ofAvailableCreditToolTip(*this);
}

QString ManagedDebtObject::percentageOfTotalCreditToolTip() const
{
    return DebtShares::ofTotalCreditToolTip(*this);
}

QByteArray ManagedDebtObject::percentageOfTotalAsImageData() const
{
    return DebtShares::ofTotalAsImageData(*this);
}

QString ManagedDebtObject::percentageOfTotalIncomeToolTip() const
{
    return DebtShares::ofTotalIncomeToolTip(*this);
}

QString ManagedDebtObject::percentageOfCashOutputToolTip() const
{
    return DebtShares::ofCashOutputToolTip(*this);
}

QByteArray ManagedDebtObject::percentageOfTotalIncomeAsImageData() const
{
    return DebtShares::ofTotalIncomeAsImageData(*this);
}

QByteArray ManagedDebtObject::percentageOfCashOutputAsImageData() const
{
    return DebtShares::ofCashOutputAsImageData(*this);
}

// Returns bytes, as the image data methods do, and not a number like percentageOfTotalDebt.
QByteArray ManagedDebtObject::percentageOfAvailableCredit() const
{
    return DebtShares::ofAvailableCredit(*this);
}

QByteArray ManagedDebtObject::percentageOfTotalCredit() const
{
    return DebtShares::ofTotalCredit(*this);
}
