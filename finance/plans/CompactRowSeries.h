#pragma once

#include "finance/plans/ReportRow.h"
#include "finance/plans/ReportRowSeries.h"

// A run's own rows, read in place from their compact form.
class CompactRowSeries : public ReportRowSeries
{
public:
    explicit CompactRowSeries(const ReportRows &rows) : m_rows(rows) {}

    qsizetype rowCount() const override { return m_rows.size(); }
    QVariant rowValue(qsizetype row, const QString &key) const override { return m_rows.at(row).value(key); }
    QVariantMap rowDictionary(qsizetype row) const override { return m_rows.at(row).toVariantMap(); }

private:
    const ReportRows &m_rows;
};
