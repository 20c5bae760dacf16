#pragma once

#include <QList>

class DocumentServices;
class ManagedCorvalenObject;

// The selection of the ledger's accounts-and-debts outline, as the ledger pane shows it: for each
// selected node, the envelope or payment source its balance proxy stands for. Transactions read it
// to sign their amount and colour their text. The ledger pane implements it and registers itself
// for its document; main thread only.
class LedgerSelection
{
public:
    virtual ~LedgerSelection() = default;
    virtual QList<ManagedCorvalenObject *> selectedProxiedObjects() const = 0;

    // The selection registered for the document, or null (no ledger pane, or a report context).
    static LedgerSelection *forDocument(const DocumentServices *document);
    // A null selection removes the entry. Registering does not take ownership.
    static void setForDocument(const DocumentServices *document, LedgerSelection *selection);
};
