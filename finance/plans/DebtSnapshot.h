#pragma once

#include "finance/plans/PackedDecimal.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantList>
#include <memory>

// Every debt's balance at one report row. Names and colours are the run's and shared. The
// snapshots of one run keep their balances together in one history: a snapshot that differs from
// the one before in a few debts stores only those, with a full copy now and then, so a long run
// with many debts stays small and any snapshot still reads back whole at little cost.
//
// A history grows on the thread of the run that makes it; its snapshots are read elsewhere only
// once that run has returned its rows.
class DebtSnapshot
{
public:
    struct Debt
    {
        QString name;
        QColor color;
    };
    struct Layout
    {
        Decimal startingTotalDebt;
        QList<Debt> debts;
    };

    // `balances` follows the layout's debts; `previous` (may be null) is the snapshot before.
    // Balances equal to the previous ones give back the previous snapshot.
    static std::shared_ptr<const DebtSnapshot> make(std::shared_ptr<const Layout> layout,
                                                    const QList<Decimal> &balances,
                                                    const std::shared_ptr<const DebtSnapshot> &previous);

    const Decimal &startingTotalDebt() const;
    qsizetype size() const;
    const QString &name(qsizetype i) const;
    const QColor &color(qsizetype i) const;
    Decimal balance(qsizetype i) const;
    // Every balance at once, cheaper than asking one by one.
    QList<Decimal> balances() const;

    // The table form: the starting total debt, then {name, balance, color} per debt.
    QVariantList toVariantList() const;

    struct History;
    DebtSnapshot(std::shared_ptr<History> history, uint32_t entry)
        : m_history(std::move(history)), m_entry(entry)
    {
    }

private:
    std::shared_ptr<History> m_history;
    uint32_t m_entry = 0;
};
