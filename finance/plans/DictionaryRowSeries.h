#pragma once

#include "finance/plans/ReportRowSeries.h"

#include <QList>
#include <QVariantMap>

// Rows held as plain dictionaries: those read back from the cache, and small hand-made runs.
class DictionaryRowSeries : public ReportRowSeries
{
public:
    DictionaryRowSeries() = default;
    explicit DictionaryRowSeries(QList<QVariantMap> rows) : m_rows(std::move(rows)) {}

    qsizetype rowCount() const override { return m_rows.size(); }
    QVariant rowValue(qsizetype row, const QString &key) const override { return m_rows.at(row).value(key); }
    QVariantMap rowDictionary(qsizetype row) const override { return m_rows.at(row); }

    const QList<QVariantMap> &rows() const { return m_rows; }

private:
    QList<QVariantMap> m_rows;
};
