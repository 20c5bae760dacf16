/*
 * Looks up one code or one name in a single map that is read in both directions. A code goes
 * through TransactionTypes to become a map key, and a matching name comes back as the stored
 * integer. Input that matches nothing yields an invalid variant, which the list transformer relies
 * on to drop the element.
 */
#include "finance/TransactionTypeTransformer.h"

#include "finance/TransactionTypes.h"
#include "platform/ThreadCache.h"

const TransactionTypeTransformer &TransactionTypeTransformer::shared()
{
    static const TransactionTypeTransformer instance;
    return instance;
}

const QMap<TransactionType, QString> &TransactionTypeTransformer::transformationMap()
{
    return ThreadCache::object<QMap<TransactionType, QString>>(
        QStringLiteral("TransactionTypeTransformer"), QStringLiteral("transformationMap"), [] {
            return QMap<TransactionType, QString>{
                {TransactionType::Deposit, QStringLiteral("Deposit")},
                {TransactionType::Withdrawal, QStringLiteral("Withdrawal")},
                {TransactionType::Transfer, QStringLiteral("Transfer")},
                {TransactionType::Payment, QStringLiteral("Payment")},
                {TransactionType::Charge, QStringLiteral("Charge")},
                {TransactionType::Invalid, QStringLiteral("Invalid")},
                {TransactionType::Interest, QStringLiteral("Interest")},
                {TransactionType::CashbackBonus, QStringLiteral("Cashback bonus")},
            };
        });
}

QVariant TransactionTypeTransformer::transformedValue(const QVariant &code) const
{
    bool isNumber = false;
    const int value = code.toInt(&isNumber);
    // Text that is no number converts to 0, the code of Deposit, so without the flag it would be
    // shown as a deposit.
    if (!code.isValid() || !isNumber)
        return {};
    const auto &map = transformationMap();
    const auto found = map.constFind(TransactionTypes::fromStored(value));
    return found == map.constEnd() ? QVariant() : QVariant(*found);
}

QVariant TransactionTypeTransformer::reverseTransformedValue(const QVariant &name) const
{
    if (!name.isValid())
        return {};
    const QString text = name.toString();
    const auto &map = transformationMap();
    // The map is keyed by code, so a name needs a scan. The match is exact and case-sensitive, and
    // the names differ, so at most one entry fits.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.value() == text)
            return TransactionTypes::stored(it.key());
    }
    return {};
}
