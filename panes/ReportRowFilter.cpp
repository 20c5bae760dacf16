/*
 * Decides which report rows stay visible. The constructor flattens nested maps of switches into
 * hashes, and shows() then tests one row against its accounts, its event and the overpayment
 * choice in turn. A name with no switch counts as switched on.
 */
#include "panes/ReportRowFilter.h"

ReportRowFilter::ReportRowFilter(const QVariantMap &included, const QVariantMap &rowLevel)
{
    // Read once into hashes: the filter runs over every row at every toggle.
    for (auto it = included.constBegin(); it != included.constEnd(); ++it) {
        QHash<QString, bool> switches;
        const QVariantMap map = it->toMap();
        for (auto e = map.constBegin(); e != map.constEnd(); ++e)
            switches.insert(e.key(), e->toBool());
        // This key holds account switches, not those of an event kind, so it is kept apart.
        // Without it m_hasSources stays false and accountsPass() lets rows through.
        if (it.key() == u"dna") {
            m_sources = switches;
            m_hasSources = true;
        } else {
            m_events.insert(it.key(), switches);
        }
    }
    m_overpaymentsOnly = rowLevel.value(QStringLiteral("overpaymentsOnly")).toBool();
}

bool ReportRowFilter::accountsPass(const ReportRow &row) const
{
    if (!m_hasSources)
        return true;
    const QStringList names = !row.associatedAccounts.isEmpty() ? row.associatedAccounts
                              : row.hasText(ReportRow::Text::Account)
                                  ? QStringList{row.text(ReportRow::Text::Account)}
                                  : QStringList();
    // One usable account is enough: with A switched off and B unlisted, a row naming both passes,
    // while a row naming A alone does not.
    for (const QString &name : names) {
        const auto found = m_sources.constFind(name);
        if (found == m_sources.constEnd() || *found)
            return true;
    }
    return false;
}

bool ReportRowFilter::eventPasses(const ReportRow &row) const
{
    const auto events = m_events.constFind(ReportRow::entityName(row.entity()));
    if (events == m_events.constEnd())
        return true;
    const auto found = events->constFind(row.text(ReportRow::Text::OriginalEvent));
    return found == events->constEnd() || *found;
}

bool ReportRowFilter::shows(const ReportRow &row) const
{
    // Tested ahead of the switches, so an out-of-money row shows even when its account or event is
    // off.
    if (row.flag(ReportRow::Flag::OutOfMoney))
        return true;
    if (!accountsPass(row) || !eventPasses(row))
        return false;
    if (m_overpaymentsOnly) {
        const std::optional<Decimal> overpayment = row.money(ReportRow::Money::Overpayment);
        // A missing amount and a zero one both hide the row.
        return overpayment && !overpayment->isZero();
    }
    return true;
}

QList<qsizetype> ReportRowFilter::visibleRows(const ReportRows &rows) const
{
    QList<qsizetype> shown;
    shown.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (shows(rows.at(i)))
            shown.append(i);
    return shown;
}
