#pragma once

#include "finance/plans/ReportRow.h"

#include <QDate>
#include <QVariantMap>
#include <optional>

// The store of earlier runs' results that a run may answer from and writes after a clean run.
class RunResultCache
{
public:
    struct Result
    {
        ReportRows rows;
        QDate outtaDebtOnDate;
        std::optional<Decimal> totalInterestPaid;
    };

    virtual ~RunResultCache() = default;
    virtual std::optional<Result> cachedResult(int plan, const QVariantMap &options,
                                               const QDate &endDate) = 0;
    virtual void storeResult(int plan, const QVariantMap &options, const QDate &endDate,
                             const Result &result) = 0;
};
