#pragma once

#include "finance/plans/PackedDecimal.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantList>
#include <array>
#include <memory>
#include <vector>

// Every debt's balance at one report row. Names and colours are the run's and shared; balances
// sit in blocks of eight that a new snapshot shares with the previous one where nothing changed,
// so a long run with many debts stays small.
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

    // `balances` follows the layout's debts; `previous` (may be null) lends its unchanged blocks.
    static std::shared_ptr<const DebtSnapshot>
    make(std::shared_ptr<const Layout> layout, const QList<Decimal> &balances, const DebtSnapshot *previous);

    const Decimal &startingTotalDebt() const { return m_layout->startingTotalDebt; }
    qsizetype size() const { return m_layout->debts.size(); }
    const QString &name(qsizetype i) const { return m_layout->debts.at(i).name; }
    const QColor &color(qsizetype i) const { return m_layout->debts.at(i).color; }
    Decimal balance(qsizetype i) const;

    // The table form: the starting total debt, then {name, balance, color} per debt.
    QVariantList toVariantList() const;

private:
    static constexpr int BlockSize = 8;
    struct Block
    {
        std::array<PackedDecimal, BlockSize> values{};
        std::vector<Decimal> overflow;
        bool sameAs(const Block &other) const;
    };

    std::shared_ptr<const Layout> m_layout;
    std::vector<std::shared_ptr<const Block>> m_blocks;
};
