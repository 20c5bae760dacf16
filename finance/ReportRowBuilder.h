#pragma once

#include "platform/Decimal.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariantMap>
#include <optional>

// One report row of a scheduled item's simulated event. A value that is missing leaves its key out
// of the row; the other keys stay.
class ReportRowBuilder
{
public:
    ReportRowBuilder &set(const QString &key, const QVariant &value);
    ReportRowBuilder &set(const QString &key, const QString &text);
    ReportRowBuilder &set(const QString &key, const std::optional<Decimal> &amount);
    ReportRowBuilder &set(const QString &key, const Decimal &amount)
    {
        return set(key, std::optional(amount));
    }
    ReportRowBuilder &set(const QString &key, const QDate &date);
    ReportRowBuilder &set(const QString &key, bool flag) { return set(key, QVariant(flag)); }
    ReportRowBuilder &set(const QString &key, const char *text) = delete;
    // The run's `unmappedEventDate`, when it gave one.
    ReportRowBuilder &unmappedEventDateFrom(const QVariantMap &options);

    const QVariantMap &row() const { return m_row; }

private:
    QVariantMap m_row;
};
