#pragma once

#include <QDate>

class ObjectContext;

// The household of the demo document: two bank accounts with budgets, two cards and two loans
// (one card with a promotional rate), incomes that fund the budgets, the monthly bills and a
// savings transfer, so that every pane has something real to show. Built in a new document's
// context, whose seed account becomes the checking account.
class DemoHousehold
{
public:
    static void build(ObjectContext &context, const QDate &today);
};
