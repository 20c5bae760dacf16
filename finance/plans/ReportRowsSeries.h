/*
 * Adapts a list of ReportRow to the key-by-key reading interface, passing each request on to the
 * row asked for.
 */
#pragma once

#include "finance/plans/ReportRow.h"
#include "finance/plans/ReportRowSeries.h"

// A run's own rows, read in place.
class ReportRowsSeries : public ReportRowSeries
{
public:
    explicit ReportRowsSeries(const ReportRows &rows) : m_rows(rows) {}

    qsizetype rowCount() const override { return m_rows.size(); }
    QVariant rowValue(qsizetype row, const QString &key) const override { return m_rows.at(row).value(key); }
    QVariantMap rowDictionary(qsizetype row) const override { return m_rows.at(row).toVariantMap(); }

private:
    // Not owned or copied: the list must outlive this object.
    const ReportRows &m_rows;
};
