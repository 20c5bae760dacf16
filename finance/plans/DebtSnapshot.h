#pragma once

#include "finance/plans/PackedDecimal.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantList>
#include <array>
#include <memory>
#include <vector>

// Every debt's balance at one report row. Names and colours are the run's and shared. A snapshot
// that differs from the previous one in a debt or two keeps only those balances and refers back
// to it, with a full copy every few steps, so a long run with many debts stays small.
class DebtSnapshot : public std::enable_shared_from_this<DebtSnapshot>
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
    static std::shared_ptr<const DebtSnapshot> make(std::shared_ptr<const Layout> layout,
                                                    const QList<Decimal> &balances,
                                                    const std::shared_ptr<const DebtSnapshot> &previous);
    // The same with the previous snapshot by address; every snapshot is owned by a shared pointer.
    static std::shared_ptr<const DebtSnapshot>
    make(std::shared_ptr<const Layout> layout, const QList<Decimal> &balances, const DebtSnapshot *previous)
    {
        return make(std::move(layout), balances, previous ? previous->shared_from_this() : nullptr);
    }

    const Decimal &startingTotalDebt() const { return m_layout->startingTotalDebt; }
    qsizetype size() const { return m_layout->debts.size(); }
    const QString &name(qsizetype i) const { return m_layout->debts.at(i).name; }
    const QColor &color(qsizetype i) const { return m_layout->debts.at(i).color; }
    Decimal balance(qsizetype i) const;

    // The table form: the starting total debt, then {name, balance, color} per debt.
    QVariantList toVariantList() const;

private:
    static constexpr int MaxChanges = 2;
    static constexpr int MaxDepth = 16;
    struct Full
    {
        std::vector<PackedDecimal> values;
        std::vector<Decimal> overflow;
    };
    struct Change
    {
        uint32_t index;
        PackedDecimal value;
    };

    static std::shared_ptr<const DebtSnapshot> full(std::shared_ptr<const Layout> layout,
                                                    const QList<Decimal> &balances);
    // The stored form of debt i, for comparing; nothing when it does not pack.
    const PackedDecimal *packedAt(qsizetype i) const;

    std::shared_ptr<const Layout> m_layout;
    std::shared_ptr<const DebtSnapshot> m_base; // null for a full copy
    std::unique_ptr<Full> m_full;
    std::array<Change, MaxChanges> m_changes{};
    uint8_t m_changeCount = 0;
    uint8_t m_depth = 0;
};
