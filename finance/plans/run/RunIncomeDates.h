#pragma once

#include "finance/plans/run/RunSchedule.h"

#include <QHash>
#include <QList>
#include <vector>

class RunAccount;

// Where money comes into each account of a value run (its incomes and transfers in, archived ones
// included), for the items that move their due dates back to the pay day before them.
class RunIncomeDates
{
public:
    // The pay days one item has met during a run, per source. Each search then walks only the
    // occurrences it has not met yet, however long the run.
    class Memo
    {
    public:
        void clear() { m_seen.clear(); }
        QList<QDate> &datesOf(const RunSchedule *source) { return m_seen[source]; }

    private:
        QHash<const RunSchedule *, QList<QDate>> m_seen;
    };

    // Neither is owned; both outlive the household's runs.
    void addIncome(const RunAccount *into, RunSchedule *source) { m_incomes.push_back({into, source}); }
    void addTransferIn(const RunAccount *into, RunSchedule *source)
    {
        m_transfersIn.push_back({into, source});
    }

    // The last day on or before `date` that money comes into the account; `date` itself when none
    // does. Without a memo every search starts afresh from what each source met itself.
    QDate lastIncomeDateBefore(const RunAccount *account, const QDate &date, Memo *memo) const;
    // At set-up: the item's next occurrence moves to the pay day before it, and so will each
    // later one. `whenWalked` as RunSchedule::setMapping.
    void mapToIncome(RunSchedule &item, const RunAccount *payer, Memo *memo, bool whenWalked) const;

private:
    struct Source
    {
        const RunAccount *into;
        RunSchedule *schedule;
    };
    static QDate lastOccurrenceBefore(const QDate &date, const std::vector<Source> &sources,
                                      const RunAccount *account, Memo *memo);

    std::vector<Source> m_incomes;
    std::vector<Source> m_transfersIn;
};
