/*
 * Builds the QIF text in two passes over the selected payment sources, both using envelopesOf so
 * that the envelopes come in the same order each time. With one source S holding envelopes A and B
 * the text runs S, A, B, then S, A, A's transactions, B, B's transactions. writeFile is separate,
 * so the text can be made without touching the disk.
 */
#include "panes/ledger/LedgerQifExport.h"

#include "finance/LedgerOrder.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "panes/ViewController.h"

#include <algorithm>

// An envelope whose payment source is not selected matches no source and is left out of the file.
// Equal orders fall back to the name, and envelopes equal in both keep the selection's order.
QList<ManagedEnvelopeObject *> LedgerQifExport::envelopesOf(const ManagedPaymentSourceObject *source,
                                                            const LedgerExport::Selection &selection)
{
    QList<ManagedEnvelopeObject *> envelopes;
    for (ManagedEnvelopeObject *envelope : selection.envelopes)
        if (envelope->paymentSource() == source)
            envelopes.append(envelope);
    std::stable_sort(envelopes.begin(), envelopes.end(),
                     [](const ManagedEnvelopeObject *a, const ManagedEnvelopeObject *b) {
                         if (a->order() != b->order())
                             return a->order() < b->order();
                         return a->name() < b->name();
                     });
    return envelopes;
}

QString LedgerQifExport::qifText(const LedgerExport::Selection &selection)
{
    QString text;
    for (ManagedPaymentSourceObject *source : selection.paymentSources) {
        text += source->qifString();
        for (ManagedEnvelopeObject *envelope : envelopesOf(source, selection))
            text += envelope->qifString();
    }
    for (ManagedPaymentSourceObject *source : selection.paymentSources) {
        text += source->qifString();
        for (ManagedEnvelopeObject *envelope : envelopesOf(source, selection)) {
            text += envelope->qifString();
            QList<ManagedTransactionObject *> applied;
            for (ManagedObject *object : envelope->transactions()) {
                auto *transaction = dynamic_cast<ManagedTransactionObject *>(object);
                // Planned transactions have not happened yet, and deleted ones may still be listed
                // by the envelope; neither belongs in the file.
                if (transaction && !transaction->future() && !transaction->isDeleted())
                    applied.append(transaction);
            }
            // Sorted after filtering, by the ledger's own order.
            LedgerOrder::sort(applied);
            for (const ManagedTransactionObject *transaction : std::as_const(applied))
                text += transaction->qifString();
        }
    }
    return text;
}

bool LedgerQifExport::writeFile(const QString &path, const QString &text, Error *error)
{
    return ViewController::writeText(path, text, ViewController::Ascii, error);
}
