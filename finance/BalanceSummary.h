#pragma once

#include "platform/Decimal.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

// The totals of one envelope's (or one payment source's) applied transactions: the balance split
// by cleared state and by sign, plus two day tables. Summaries are built once and then shared
// read-only by the caches and the proxies.
class BalanceSummary
{
public:
    static inline const QString BalanceKey = QStringLiteral("balance");
    static inline const QString ClearedBalanceKey = QStringLiteral("clearedBalance");
    static inline const QString UnclearedBalanceKey = QStringLiteral("unclearedBalance");
    static inline const QString CreditsKey = QStringLiteral("credits");
    static inline const QString ClearedCreditsKey = QStringLiteral("clearedCredits");
    static inline const QString UnclearedCreditsKey = QStringLiteral("unclearedCredits");
    static inline const QString DebitsKey = QStringLiteral("debits");
    static inline const QString ClearedDebitsKey = QStringLiteral("clearedDebits");
    static inline const QString UnclearedDebitsKey = QStringLiteral("unclearedDebits");
    static inline const QString DateDetailsKey = QStringLiteral("dateDetails");
    static inline const QString DateDeltaDetailsKey = QStringLiteral("dateDeltaDetails");

    using DayTable = QMap<QDate, Decimal>;

    // The nine decimal entries in the order above.
    static const QStringList &decimalKeys();

    // One counted change of a transaction on `date`. A change of 0 still marks the day, as a
    // recorded charge in a budget does.
    void addChange(const Decimal &change, const QDate &date, bool cleared);

    // A decimal entry by key; nullopt for an unknown key.
    std::optional<Decimal> decimalForKey(const QString &key) const;
    // Any entry by key (day tables as QVariantMap of ISO date text to Decimal); invalid when unknown.
    QVariant valueForKey(const QString &key) const;
    QVariantMap toVariantMap() const;

    // The payment source's summary over its envelopes' summaries. Decimal entries and the daily
    // changes add up. The balance of a day is the sum of every envelope's latest balance on or
    // before that day, so a day on which only one envelope moved still counts the others' money.
    static BalanceSummary combine(const QList<const BalanceSummary *> &parts);

    Decimal balance;
    Decimal clearedBalance;
    Decimal unclearedBalance;
    Decimal credits;
    Decimal clearedCredits;
    Decimal unclearedCredits;
    Decimal debits;
    Decimal clearedDebits;
    Decimal unclearedDebits;
    DayTable dateDetails;      // day -> running balance after that day's last counted transaction
    DayTable dateDeltaDetails; // day -> sum of that day's changes

private:
    Decimal *slot(const QString &key);
};

using SharedBalanceSummary = std::shared_ptr<const BalanceSummary>;
