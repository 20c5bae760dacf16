/*
 * Carries a document's run results between the form the runs use and the form ReportCache stores,
 * in both directions. A missing day is an invalid QDate on the runs' side and an empty optional on
 * the store's, so dates are converted on the way in and out. On loading, each stored map becomes a
 * ReportRow, and a single SnapshotReader follows the rows in stored order so that neighbours can
 * share a debt layout and balances.
 */
#include "finance/plans/ReportCacheForDocument.h"

#include "finance/plans/CompactRowSeries.h"
#include "finance/plans/ReportCache.h"

#include <memory>

namespace {

std::optional<QDate> dayOrNone(const QDate &day)
{
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

// Rebuilds the rows' debt snapshots from their table form. Consecutive rows of a run share one
// layout and lend each other unchanged balances, as the run's own snapshots do.
class SnapshotReader
{
public:
    // Expects the starting total debt first, as a Decimal, then one map per debt with its name,
    // color and balance. An empty list, or another type in first place, yields null and leaves the
    // remembered layout and snapshot for the next row.
    std::shared_ptr<const DebtSnapshot> read(const QVariant &stored)
    {
        const QVariantList list = stored.toList();
        if (list.isEmpty() || list.first().metaType() != QMetaType::fromType<Decimal>())
            return nullptr;
        DebtSnapshot::Layout layout{list.first().value<Decimal>(), {}};
        QList<Decimal> balances;
        for (qsizetype i = 1; i < list.size(); ++i) {
            const QVariantMap debt = list.at(i).toMap();
            layout.debts.append({debt.value(QStringLiteral("name")).toString(),
                                 debt.value(QStringLiteral("color")).value<QColor>()});
            balances.append(debt.value(QStringLiteral("balance")).value<Decimal>());
        }
        if (!m_layout || !sameLayout(*m_layout, layout)) {
            m_layout = std::make_shared<const DebtSnapshot::Layout>(std::move(layout));
            // The previous snapshot belongs to the old layout, so it must not lend balances to
            // rows of the new one.
            m_previous.reset();
        }
        m_previous = DebtSnapshot::make(m_layout, balances, m_previous);
        return m_previous;
    }

private:
    static bool sameLayout(const DebtSnapshot::Layout &a, const DebtSnapshot::Layout &b)
    {
        if (a.startingTotalDebt != b.startingTotalDebt || a.debts.size() != b.debts.size())
            return false;
        for (qsizetype i = 0; i < a.debts.size(); ++i)
            if (a.debts[i].name != b.debts[i].name || a.debts[i].color != b.debts[i].color)
                return false;
        return true;
    }

    std::shared_ptr<const DebtSnapshot::Layout> m_layout;
    std::shared_ptr<const DebtSnapshot> m_previous;
};

} // namespace

std::optional<RunResultCache::Result>
ReportCacheForDocument::cachedResult(int plan, const QVariantMap &options, const QDate &endDate)
{
    std::optional<ReportCache::Result> stored =
        ReportCache::cachedResult(m_document, plan, options, dayOrNone(endDate));
    if (!stored)
        return std::nullopt;
    Result result{{}, stored->outtaDebtOnDate.value_or(QDate()), stored->totalInterestPaid};
    result.rows.reserve(stored->rows.size());
    SnapshotReader snapshots;
    for (const QVariantMap &kept : stored->rows) {
        ReportRow row = ReportRow::fromVariantMap(kept);
        // The table form is read only when fromVariantMap() has not already supplied a snapshot.
        if (!row.debtSnapshot())
            row.setDebtSnapshot(snapshots.read(kept.value(QStringLiteral("debtSnapshot"))));
        result.rows.append(std::move(row));
    }
    return result;
}

// The figures' own row list stays empty because the rows travel separately, as the
// CompactRowSeries.
void ReportCacheForDocument::storeResult(int plan, const QVariantMap &options, const QDate &endDate,
                                         const Result &result)
{
    // A record that cannot be written only means the next run simulates.
    ReportCache::storeResult(m_document, plan, options, dayOrNone(endDate), CompactRowSeries(result.rows),
                             {{}, dayOrNone(result.outtaDebtOnDate), result.totalInterestPaid});
}
