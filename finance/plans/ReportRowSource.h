#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Read access to the rows one run returned, in the order it returned them. The run keeps its rows
// in its own compact form; the chart series, the result cache and the plan saver only read them
// through this, one key at a time. A key a row does not have reads as an invalid value.
class ReportRowSource
{
public:
    virtual ~ReportRowSource() = default;

    virtual qsizetype rowCount() const = 0;
    virtual QVariant rowValue(qsizetype row, const QString &key) const = 0;
    // Every key the row has, with its value: what the cache archives.
    virtual QVariantMap rowDictionary(qsizetype row) const = 0;
};

// Rows held as plain dictionaries: those read back from the cache, and small hand-made runs.
class DictionaryRowSource : public ReportRowSource
{
public:
    DictionaryRowSource() = default;
    explicit DictionaryRowSource(QList<QVariantMap> rows) : m_rows(std::move(rows)) {}

    qsizetype rowCount() const override { return m_rows.size(); }
    QVariant rowValue(qsizetype row, const QString &key) const override { return m_rows.at(row).value(key); }
    QVariantMap rowDictionary(qsizetype row) const override { return m_rows.at(row); }

    const QList<QVariantMap> &rows() const { return m_rows; }

private:
    QList<QVariantMap> m_rows;
};
