#pragma once

#include <QStringList>

class ObjectContext;

// The household's own rules, checked once a document's rows are loaded: values the model never
// stores (a transaction type 99, a repeat count below zero), budgets without their account or two
// primary budgets in one, and links that run in a circle. What has one meaning only is repaired
// (a cleared flag of -9 already counts as cleared, so it becomes 1) and reported; anything else is
// a fault, and a document with a fault is refused rather than opened with wrong money.
class LoadedDocumentCheck
{
public:
    struct Result
    {
        QStringList faults;  // each says what is wrong with which object
        QStringList repairs; // each says what was changed
    };
    // Changes nothing when it finds a fault; repairs go in with undo registration off.
    static Result check(ObjectContext &context);
};
