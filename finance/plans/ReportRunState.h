#pragma once

#include "finance/plans/EventOptions.h"
#include "finance/plans/Report.h"
#include "finance/plans/ReportHousehold.h"
#include "finance/plans/RowTextSharing.h"
#include "platform/Exception.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// What one run keeps from event to event; shared by the files that make up the run.
struct Report::RunState
{
    // What a shortfall was, to tell a recovery that brought the same one back.
    struct ShortfallKey
    {
        QString kind;
        const ReportItem *item = nullptr;
        QDate date;
        Decimal amount;
        bool operator==(const ShortfallKey &) const = default;
    };

    // An item's place in the event order, read once per sort: date, rank, then debt position.
    struct EventKey
    {
        qint64 day;
        int rank;
        qsizetype position; // a debt's place in the plan's order, another item's place by name
        ReportItem *item;
    };

    int plan = 0;
    QVariantMap options;
    // What every event starts from, read from the options once at set-up.
    EventOptions eventDefaults;
    QDate endDate;
    StatusTarget *status = nullptr;
    bool alerts = true;

    std::unique_ptr<ReportHousehold> owned;
    ReportHousehold *household = nullptr;

    QList<ReportItem *> items;
    ReportRows rows;
    QSet<ReportItem *> firstPass;
    QList<ReportAccount *> receiving;
    QList<ReportAccount *> nonReceiving;
    int negativeCount = 0;
    // Holds a null placeholder until the payoff.
    QSet<ReportItem *> windDown;
    bool windingDown = false;
    qsizetype rowsAtPayoff = 0;
    int visibleRows = 0;
    QDate limitDate;
    bool errorSet = false;
    bool cancelled = false;

    RunningTotals totals;
    RowTextSharing sharing; // the kept rows' labels, shared across the run
    ShortfallRecovery recovery;
    std::vector<std::pair<const ReportItem *, qsizetype>> debtPositions;
    std::vector<EventKey> sortKeys;
    std::vector<std::pair<const ReportItem *, qsizetype>> namePositions;
    bool debtOrderStale = true;
    bool fullSortNeeded = false;
    QDate day; // of the events being run; the debts' ranking was taken as it began

    // The last status posted, and when.
    QDate statusDay;
    bool statusPosted = false;
    std::chrono::steady_clock::time_point statusPostedAt;

    // The shortfall the last recovery answered, and a copy of its exception for the error that
    // ends the run when the recovery turns out to change nothing.
    std::optional<ShortfallKey> lastShortfall;
    ReportItem *pendingItem = nullptr;
    std::optional<Exception> pendingException;
};
