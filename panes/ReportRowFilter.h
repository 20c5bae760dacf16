#pragma once

#include "finance/plans/ReportRow.h"

#include <QList>
#include <QVariantMap>

// The row choices of the scenario pane applied to a run's rows: which events and funding sources
// are switched off, and whether only rows with an overpayment are kept. The choices only hide
// rows, so changing them never runs the plan again.
class ReportRowFilter
{
public:
    // `included` is the metadata's includedReportRows, `rowLevel` its rowLevelFiltration.
    ReportRowFilter(const QVariantMap &included, const QVariantMap &rowLevel);

    bool shows(const ReportRow &row) const;
    // The indexes of the rows shown, in order.
    QList<qsizetype> visibleRows(const ReportRows &rows) const;

private:
    bool accountsPass(const ReportRow &row) const;
    bool eventPasses(const ReportRow &row) const;

    QHash<QString, QHash<QString, bool>> m_events;
    QHash<QString, bool> m_sources;
    bool m_hasSources = false;
    bool m_overpaymentsOnly = false;
};
