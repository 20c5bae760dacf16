/*
 * Collects report values under string keys: the typed overloads turn a missing value into an
 * invalid QVariant, and the QVariant overload decides whether anything is stored.
 */
#include "finance/ReportRowBuilder.h"

namespace {
const QString UnmappedEventDateKey = QStringLiteral("unmappedEventDate");
}

ReportRowBuilder &ReportRowBuilder::set(const QString &key, const QVariant &value)
{
    if (value.isValid())
        m_row.insert(key, value);
    return *this;
}

ReportRowBuilder &ReportRowBuilder::set(const QString &key, const QString &text)
{
    // A QVariant holding a null string is still valid, so null is turned into no value here; an
    // empty but non-null text keeps its key.
    return set(key, text.isNull() ? QVariant() : QVariant(text));
}

ReportRowBuilder &ReportRowBuilder::set(const QString &key, const std::optional<Decimal> &amount)
{
    return set(key, amount ? QVariant::fromValue(*amount) : QVariant());
}

ReportRowBuilder &ReportRowBuilder::set(const QString &key, const QDate &date)
{
    return set(key, date.isValid() ? QVariant(date) : QVariant());
}

ReportRowBuilder &ReportRowBuilder::unmappedEventDateFrom(const QVariantMap &options)
{
    return set(UnmappedEventDateKey, options.value(UnmappedEventDateKey));
}
