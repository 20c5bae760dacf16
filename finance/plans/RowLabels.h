#pragma once

#include <QList>
#include <QSharedData>
#include <QString>
#include <array>
#include <cstdint>

// What the rows of one item repeat from one event to the next: their texts, colours, the debt's
// order and colour, and the line items its interest is split by (the amounts stay in each row).
// Rows that are alike share one copy; a row that changes its own takes a copy first.
class RowLabels : public QSharedData
{
public:
    struct LineItem
    {
        QString name;
        QString lineItem;
        friend bool operator==(const LineItem &, const LineItem &) = default;
    };

    static constexpr size_t TextCount = 6;

    std::array<QString, TextCount> texts;
    QList<LineItem> lineItems;
    uint64_t colors = 0;
    uint32_t debtColor = 0;
    int32_t debtOrder = INT32_MIN;
    bool hasDebtColor = false;

    bool sameAs(const RowLabels &other) const
    {
        return colors == other.colors && debtColor == other.debtColor && debtOrder == other.debtOrder &&
               hasDebtColor == other.hasDebtColor && texts == other.texts && lineItems == other.lineItems;
    }
};
