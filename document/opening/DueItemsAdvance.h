#pragma once

#include "foundation/AdvancingProxyDictionary.h"

#include <QString>

class DocumentServices;
class ObjectContext;

// What came due while the document was closed: the occurrences of the recurring items, or the
// payment plan's transactions dated today or earlier, as rows the user reviews before they reach
// the ledger. Collecting changes nothing; applying books one occurrence (all rows of one item and
// day) at a time, so a refused one is rolled back whole and offered again at the next opening.
class DueItemsAdvance
{
public:
    struct Failure
    {
        QString title;
        QString message;
        bool isNull() const { return title.isEmpty(); }
    };

    // The rows sorted by date (rows of one day keep their order), zero amounts left out.
    static AdvancingRows collectRows(DocumentServices &document, ObjectContext &context, bool hasPaymentPlan,
                                     const QList<ManagedObject *> &plannedTransactions);
    // Applies the authorized rows in order and stops at the first refused occurrence; the
    // occurrences before it stay applied.
    static Failure applyRows(const AdvancingRows &rows, ObjectContext &context);

private:
    static void applyPlannedRow(const AdvancingProxyDictionary &row);
    static void applyOccurrence(const AdvancingRows &unit, ObjectContext &context);
    static Failure failureFor(const QString &kind, const AdvancingProxyDictionary &row);
};
