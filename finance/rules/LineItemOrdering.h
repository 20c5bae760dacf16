#pragma once

#include "platform/Decimal.h"

// The five orders a debt offers for its line items (payments go to them in this order, sunsets
// run in it): 0 and 1 by the interest of the next due date, lowest or highest first; 2 and 3 by
// balance, lowest or highest first; 4 by the line items' own order, which also breaks every tie.
// The stored debt and the run's value debt sort by this one rule.
class LineItemOrdering
{
public:
    // The stored setting as an order (a debt without one takes 0): out of range is 4.
    static int normalized(int stored) { return stored < 0 || stored > 4 ? 4 : stored; }

    // Whether a goes before b. The accessors are asked only for what the order compares.
    template <class Item, class Interest, class Balance, class Order>
    static bool before(int ordering, const Item &a, const Item &b, Interest interest, Balance balance,
                       Order order)
    {
        switch (ordering) {
        case 0:
        case 1: {
            const Decimal ia = interest(a);
            const Decimal ib = interest(b);
            if (ia != ib)
                return ordering == 0 ? ia < ib : ia > ib;
            break;
        }
        case 2:
        case 3: {
            const Decimal ba = balance(a);
            const Decimal bb = balance(b);
            if (ba != bb)
                return ordering == 2 ? ba < bb : ba > bb;
            break;
        }
        default:
            break;
        }
        return order(a) < order(b);
    }
};
