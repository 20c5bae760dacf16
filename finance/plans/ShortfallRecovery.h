#pragma once

#include "finance/plans/EventOptions.h"
#include "finance/plans/ReportRow.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QVariantMap>
#include <optional>

class ReportItem;

// The tables that steer a run's re-runs after a shortfall: logged overpayments per account,
// amounts to pay instead on given dates, payments that may not be cut back, and days on which
// every item pays only its minimum. They live for one run and are never cleared during it.
class ShortfallRecovery
{
public:
    struct LogEntry
    {
        ReportItem *item = nullptr;
        QString event;
        Decimal overpayment;
        Decimal debtPayment;
        Decimal amount; // the payment with its fees, as the row gave it
        QDate date;
    };
    // A payment a recovery changed, with the amount it had before.
    struct Override
    {
        QString event;
        QDate date;
        Decimal previousAmount;
    };

    void reset();

    // The per-event options: what every event of the run starts from, with the amount to pay,
    // whether it may be cut back, and the item's date before mapping.
    EventOptions eventOptions(const ReportItem &item, const QDate &date,
                              const EventOptions &runDefaults) const;

    void logOverpayment(ReportItem *item, const ReportRow &row);
    const QList<LogEntry> log(const QString &account) const { return m_log.value(account); }

    // Frees the shortfall (plus the account's obligations before its next income, `items` being
    // the run's event list with the failing item first) by cutting back logged overpayments,
    // newest first. Answers the date to roll back to, or nothing when the log is empty.
    std::optional<QDate> recoverFromOutOfMoney(const QList<ReportItem *> &items, const Decimal &shortfall,
                                               const QDate &failureDate);
    // Raises the newest kept payment of the debt by the overcharge and fixes it. Answers the
    // date to roll back to, or nothing when the debt has no payment row yet.
    std::optional<QDate> recoverFromOverLimit(const ReportRows &rows, const QString &debtName,
                                              const Decimal &overcharge);

    // A rollback forgets the overpayments it undoes: the re-run logs them again.
    void dropLogEntriesFrom(const QDate &date);

    // The payments the last recovery changed; a re-run that leaves one of them as it was made
    // no progress.
    const QList<Override> &pendingOverrides() const { return m_pending; }
    // Checks a re-run row against the pending overrides: true when it is one of them and its
    // amount did not change.
    bool rowLeftUnchanged(const ReportRow &row);

    bool isMinimumOnly(const QDate &date) const { return m_minimumOnly.contains(date); }
    std::optional<Decimal> overrideFor(const QDate &date, const QString &event) const;

private:
    void setOverride(const QDate &date, const QString &event, const Decimal &amount, const Decimal &previous);

    QHash<QString, QList<LogEntry>> m_log;
    QHash<QDate, QHash<QString, Decimal>> m_overrides;
    QHash<QDate, QSet<QString>> m_cannotBeReduced;
    QHash<QDate, QSet<QString>> m_forced;
    QSet<QDate> m_minimumOnly;
    QList<Override> m_pending;
};
