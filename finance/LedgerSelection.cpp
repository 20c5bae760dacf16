#include "finance/LedgerSelection.h"

#include <QHash>

namespace {

// Touched on the main thread only, like the panes that register here.
QHash<const DocumentServices *, LedgerSelection *> &registry()
{
    static QHash<const DocumentServices *, LedgerSelection *> selections;
    return selections;
}

} // namespace

LedgerSelection *LedgerSelection::forDocument(const DocumentServices *document)
{
    return document ? registry().value(document) : nullptr;
}

void LedgerSelection::setForDocument(const DocumentServices *document, LedgerSelection *selection)
{
    if (!document)
        return;
    if (selection)
        registry().insert(document, selection);
    else
        registry().remove(document);
}
