#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Read access to the rows one run returned, in the order it returned them. The run keeps its rows
// in its own compact form; the chart series, the result cache and the plan saver only read them
// through this, one key at a time. A key a row does not have reads as an invalid value.
class ReportRowSeries
{
public:
    virtual ~ReportRowSeries() = default;

    virtual qsizetype rowCount() const = 0;
    virtual QVariant rowValue(qsizetype row, const QString &key) const = 0;
    // Every key the row has, with its value: what the cache archives.
    virtual QVariantMap rowDictionary(qsizetype row) const = 0;
};
