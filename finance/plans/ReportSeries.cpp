/*
 * Turns the rows of one run into month-by-month lists for a chart. The graph type picks the row
 * keys to read, and rows lacking one of those values are dropped before the walk. The rest are
 * walked once in date order: a change of month lengthens the lists by repeating their last value,
 * and each row then overwrites that last value with its own running figure. Per-event lists are
 * filed under the row's original event text and looked up by debt name at the end, so the two must
 * match.
 */
#include "finance/plans/ReportSeries.h"

#include "finance/plans/ReportRowSeries.h"
#include "foundation/DataModel.h"
#include "foundation/ManagedCorvalenObject.h"
#include "platform/CalendarDay.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/SortDescriptor.h"

#include <QDate>
#include <QHash>
#include <optional>

namespace {

const QString DateKey = QStringLiteral("date");
const QString IsDebtKey = QStringLiteral("isDebt");
const QString OriginalEventKey = QStringLiteral("originalEvent");

// Which row keys feed which series, per graph type. An empty key means the series stays at zero;
// `start` is what a per-event series begins with (empty: zero).
struct TypeKeys
{
    bool debtRowsOnly;
    QString total;
    QString perEvent;
    QString start;
    QString principal;
    QString interest;
};

TypeKeys keysFor(int type)
{
    switch (type) {
    case ReportSeries::Balances:
        return {true, "totalDebts", "finalBalance", "startBalance", {}, {}};
    case ReportSeries::Interest:
        return {true, "totalInterestToDate", "interestToDate", {}, {}, {}};
    case ReportSeries::InterestVersusPrincipal:
        return {
            true, "totalAmountToDate", {}, {}, "totalAmountTowardsPrincipalToDate", "totalInterestToDate"};
    // Bank balance lands here, as does a number that is no graph type: rows of all kinds count,
    // and the funds total serves as start value and running value alike.
    default:
        return {false, "totalFunds", "totalFunds", "totalFunds", {}, {}};
    }
}

// Gives nothing for a missing or null value, so the caller can tell it from a real zero. A value
// stored as another type is read through its text.
std::optional<Decimal> decimalOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    return Decimal::fromString(value.toString());
}

struct UsableRow
{
    QDate month;
    QString event;
    Decimal total, perEvent, start, principal, interest;
};

// A row that lacks a value its type reads (an error row has no running totals) is left out, so a
// run that ended in error still charts up to its last complete row.
std::optional<UsableRow> usableRow(const ReportRowSeries &rows, qsizetype index, const TypeKeys &keys)
{
    if (keys.debtRowsOnly && !rows.rowValue(index, IsDebtKey).toBool())
        return std::nullopt;
    const QDate date = rows.rowValue(index, DateKey).toDate();
    if (!date.isValid())
        return std::nullopt;
    // Dates become the first of their month, so 3 March and 28 March compare equal and stepping
    // with addMonths meets a later month exactly.
    UsableRow row{CalendarDay::firstOfMonth(date),
                  rows.rowValue(index, OriginalEventKey).toString(),
                  {},
                  {},
                  {},
                  {},
                  {}};
    const std::pair<const QString &, Decimal &> reads[] = {{keys.total, row.total},
                                                           {keys.perEvent, row.perEvent},
                                                           {keys.start, row.start},
                                                           {keys.principal, row.principal},
                                                           {keys.interest, row.interest}};
    for (const auto &[key, target] : reads) {
        // The field keeps its zero, and a key this type does not use cannot disqualify the row.
        if (key.isEmpty())
            continue;
        const std::optional<Decimal> value = decimalOf(rows.rowValue(index, key));
        if (!value)
            return std::nullopt;
        target = *value;
    }
    return row;
}

} // namespace

ReportSeries::OverTime ReportSeries::reportOverTimeFromReport(const ReportRowSeries &rows, int type,
                                                              bool justTotal,
                                                              const QList<ManagedObject *> &debts)
{
    const TypeKeys keys = keysFor(type);
    QList<UsableRow> used;
    for (qsizetype i = 0; i < rows.rowCount(); ++i)
        if (std::optional<UsableRow> row = usableRow(rows, i, keys))
            used.append(std::move(*row));

    QList<Decimal> total{Decimal()}, principal{Decimal()}, interest{Decimal()};
    QHash<QString, QList<Decimal>> perEvent;
    if (!keys.perEvent.isEmpty()) {
        // The start value comes from an event's first row and goes in before the walk. A debt
        // starting at 500 whose first row falls in the chart's third month therefore shows 500,
        // 500 and then that row's balance.
        for (const UsableRow &row : used)
            if (!perEvent.contains(row.event))
                perEvent.insert(row.event, {row.start});
    }

    QStringList debtNames;
    for (ManagedObject *debt : debts) {
        auto *stored = dynamic_cast<ManagedCorvalenObject *>(debt);
        debtNames.append(stored ? stored->name() : debt->value(QStringLiteral("name")).toString());
    }

    std::optional<QDate> currentMonth;
    for (const UsableRow &row : used) {
        if (currentMonth && *currentMonth != row.month) {
            // Adds one entry per month passed, the new month included. From January to April that
            // is three: February and March keep January's figure, and April's is overwritten
            // below.
            for (QDate month = currentMonth->addMonths(1); month <= row.month; month = month.addMonths(1)) {
                for (QList<Decimal> *series : {&total, &principal, &interest})
                    series->append(series->last());
                for (const QString &name : debtNames) {
                    auto found = perEvent.find(name);
                    if (found != perEvent.end())
                        found->append(found->last());
                }
            }
        }
        total.last() = row.total;
        principal.last() = row.principal;
        interest.last() = row.interest;
        if (!keys.perEvent.isEmpty())
            perEvent[row.event].last() = row.perEvent;
        currentMonth = row.month;
    }

    OverTime result;
    if (justTotal) {
        result.series = {total};
    } else if (type == InterestVersusPrincipal) {
        result.labels = {PrincipalLabel, InterestLabel};
        result.series = {principal, interest};
    } else {
        result.debts = debts;
        // A name without rows yields an empty list instead of being skipped, which keeps the later
        // series lined up with their debts.
        for (const QString &name : debtNames)
            result.series.append(perEvent.value(name));
    }
    return result;
}

QList<ManagedObject *> ReportSeries::debtsInContext(const ObjectContext &context)
{
    return context.fetch(DataModel::Debt, {}, {SortDescriptor(QStringLiteral("order"))});
}
