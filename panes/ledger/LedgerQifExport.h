#pragma once

#include "panes/ledger/LedgerExport.h"

#include <QString>

class Error;

// The QIF file of the ledger's selection, for other finance software. Each account, debt, category
// (envelope) and transaction writes its own record; this puts them in the order readers expect:
// first every account with the categories it holds, then every account again with each category
// followed by that category's applied transactions. A transaction is filed under the envelope it
// comes from, so a transfer between two selected budgets is written once.
class LedgerQifExport
{
public:
    static QString qifText(const LedgerExport::Selection &selection);
    // ASCII only, written atomically: a name with other characters writes nothing and says so.
    static bool writeFile(const QString &path, const QString &text, Error *error);

private:
    // The selected envelopes of the payment source, by their order in it.
    static QList<ManagedEnvelopeObject *> envelopesOf(const ManagedPaymentSourceObject *source,
                                                      const LedgerExport::Selection &selection);
};
