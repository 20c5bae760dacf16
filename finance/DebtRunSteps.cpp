/*
 * Charges purchases to a debt and builds the rows that show its interest and payment. A charge is
 * validated before the purchase envelope is touched. The rows come out as one interest row per
 * unarchived envelope, then a single payment row that depends on the total gathered from them.
 */
#include "finance/DebtRunSteps.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/rules/DebtTerms.h"

#include <QColor>

void DebtRunSteps::validateCharge(const ManagedDebtObject &debt, const Decimal &amount)
{
    DebtTerms::checkCharge(debt.name(), debt.isRevolving(), debt.availableCredit(),
                           debt.purchaseEnvelope() != nullptr, amount);
}

void DebtRunSteps::charge(ManagedDebtObject &debt, const Decimal &amount, const QDate &date)
{
    // The check is told whether a purchase envelope exists, and it has to come first because the
    // pointer is used below without a test.
    validateCharge(debt, amount);
    ManagedLineItem *purchases = debt.purchaseEnvelope();
    purchases->chargeAmount(amount, date);
    purchases->addCharge({amount, date, int(debt.billingPeriod().toInt64())});
}

AdvancingRows DebtRunSteps::advancingEntries(ManagedDebtObject &debt, const DateInfo &dateInfo)
{
    // A debt at zero or below gives no rows at all, not even a payment of 0.
    if (!debt.balance().isPositive())
        return {};
    const QList<ManagedLineItem *> items = debt.unarchivedSortedEnvelopes();
    const QColor red(Qt::red);
    AdvancingRows rows;
    Decimal owed;
    for (ManagedLineItem *item : items) {
        // Read once, so that the interest and the amount owed rest on the same figure.
        const Decimal balance = item->balance();
        const Decimal interest = item->interestOnDate(dateInfo.date, balance);
        owed += balance + interest;
        // With a single envelope the debt's own name is enough; several need the extended name to
        // tell their rows apart.
        const QString named = items.size() > 1 ? item->extendedName() : debt.name();
        // QVariant records the static pointer type, so the cast lets envelope rows and the debt's
        // row carry the same type under ObjectKey.
        rows << AdvancingProxyDictionary::proxyDictionaryWithDictionary(
            {{AdvancingProxyDictionary::ObjectKey, QVariant::fromValue(static_cast<ManagedObject *>(item))},
             {AdvancingProxyDictionary::DateKey, dateInfo.date},
             {AdvancingProxyDictionary::AccountKey, debt.name()},
             {AdvancingProxyDictionary::AmountKey, QVariant::fromValue(interest)},
             {AdvancingProxyDictionary::EventKey, QStringLiteral("Interest accrued for %1").arg(named)},
             {AdvancingProxyDictionary::ColorKey, red},
             {AdvancingProxyDictionary::CreditKey, true},
             {AdvancingProxyDictionary::DebtOnlyKey, true}});
    }
    const Decimal minimum = debt.minimumFee();
    const QString accountName = debt.account() ? debt.account()->name() : QString();
    // The payment is capped at balances plus interest. With balances of 200 and 100 and interest
    // of 2 and 1, 303 is owed and a minimum of 25 is paid as 25; if only 10 were owed, the row
    // would show 10.
    rows << AdvancingProxyDictionary::proxyDictionaryWithDictionary(
        {{AdvancingProxyDictionary::ObjectKey, QVariant::fromValue(static_cast<ManagedObject *>(&debt))},
         {AdvancingProxyDictionary::DateKey, dateInfo.date},
         {AdvancingProxyDictionary::AccountKey,
          QStringLiteral("%1 paid from %2").arg(debt.name(), accountName)},
         {AdvancingProxyDictionary::AmountKey, QVariant::fromValue(minimum < owed ? minimum : owed)},
         {AdvancingProxyDictionary::EventKey, QStringLiteral("Payment made for %1").arg(debt.name())},
         {AdvancingProxyDictionary::ColorKey, red},
         {AdvancingProxyDictionary::CreditKey, false},
         {AdvancingProxyDictionary::DebtCreditKey, true}});
    return rows;
}
