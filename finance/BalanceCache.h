#pragma once

#include "finance/BalanceSummary.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

class Predicate;

// The balance summaries kept by an envelope or a payment source: one without a filter and one per
// ledger filter text used. Derived data only: never stored, never registered for undo. Entries
// are replaced, never removed, and there is one per filter text, so the table stays small.
class BalanceCache
{
public:
    // What stands for "no filter" among the keys.
    static inline const QString NoFilterKey = QStringLiteral("<null>");

    // The predicate's format text, or NoFilterKey for none.
    static QString hashKeyForPredicate(const Predicate *filter);

    SharedBalanceSummary entry(const Predicate *filter) const;
    SharedBalanceSummary unfiltered() const { return m_unfiltered; }
    void store(const Predicate *filter, SharedBalanceSummary summary);
    bool isEmpty() const { return !m_unfiltered && m_filtered.isEmpty(); }
    void clear();

    // Key text -> QVariant of SharedBalanceSummary; cheap, for observers of the whole cache.
    QVariantMap asVariantMap() const;

private:
    SharedBalanceSummary m_unfiltered; // kept apart so that no predicate text can collide with it
    QHash<QString, SharedBalanceSummary> m_filtered;
};

Q_DECLARE_METATYPE(SharedBalanceSummary)
