/*
 * Turns the rows selected in the ledger's outline into an export file. selectionOf() reduces the
 * rows to distinct payment sources and envelopes. exportToFile() then either passes that selection
 * to the QIF writer or has tabText() build text from the transactions that exportPredicate()
 * matches. The class keeps no state, so each call depends only on its arguments.
 */
#include "panes/ledger/LedgerExport.h"

#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/MoneyProxy.h"
#include "foundation/ScheduledItemExport.h"
#include "panes/ViewController.h"
#include "panes/ledger/LedgerQifExport.h"

namespace {

// Skips null and keeps the order of first appearance, so selecting an account and one of its
// envelopes lists that envelope once.
template <class T> void appendOnce(QList<T *> &list, T *item)
{
    if (item && !list.contains(item))
        list.append(item);
}

} // namespace

LedgerExport::Selection LedgerExport::selectionOf(const QList<MoneyProxy *> &selectedNodes)
{
    Selection selection;
    for (MoneyProxy *node : selectedNodes) {
        if (!node)
            continue;
        // Envelope rows add their payment source too, so the two lists need not be of equal
        // length.
        appendOnce(selection.paymentSources, node->paymentSource());
        if (node->isType(QStringLiteral("paymentSource"))) {
            for (ManagedEnvelopeObject *envelope : node->envelopes())
                appendOnce(selection.envelopes, envelope);
        } else {
            appendOnce(selection.envelopes, dynamic_cast<ManagedEnvelopeObject *>(node->proxiedObject()));
        }
    }
    return selection;
}

QStringList LedgerExport::encodingTitles()
{
    return ViewController::exportOptions() << QStringLiteral("QIF file");
}

QStringList LedgerExport::transactionTitles()
{
    return {QStringLiteral("Applied transactions"), QStringLiteral("Planned transactions")};
}

Predicate LedgerExport::exportPredicate(const QList<ManagedEnvelopeObject *> &envelopes, int transactions)
{
    // Without envelopes the export must match nothing, so this case is settled before any
    // comparison is built.
    if (envelopes.isEmpty())
        return Predicate::falsePredicate();
    QVariantList objects;
    for (ManagedEnvelopeObject *envelope : envelopes)
        objects.append(QVariant::fromValue(static_cast<ManagedObject *>(envelope)));
    using Op = Predicate::Operator;
    // Either end is enough: a transfer between a selected and an unselected envelope is exported.
    // The parentheses make the future flag apply to both ends.
    return (Predicate::compare(ManagedTransactionObject::EnvelopeKey.name(), Op::In, objects) ||
            Predicate::compare(ManagedTransactionObject::DestinationEnvelopeKey.name(), Op::In, objects)) &&
           Predicate::compare(ManagedTransactionObject::FutureKey.name(), Op::Equal, transactions != Applied);
}

QString LedgerExport::tabText(ObjectContext *context, const Selection &selection, int transactions,
                              int include)
{
    QString text;
    const Predicate predicate = exportPredicate(selection.envelopes, transactions);
    // Anything other than GovernedItems counts as asking for the user entered data.
    for (const QString &entity : exportableEntities())
        text += ScheduledItemExport::allExportStringForEntity(entity, context, include != GovernedItems,
                                                              predicate);
    return text;
}

bool LedgerExport::exportToFile(const QString &path, ObjectContext *context, const Selection &selection,
                                int encoding, int transactions, int include, Error *error)
{
    // QIF takes the selection alone; the transaction and include choices have no effect on it.
    if (encoding == Qif)
        return LedgerQifExport::writeFile(path, LedgerQifExport::qifText(selection), error);
    // Encodings other than QIF and AsciiText are written as UTF-8.
    return ViewController::writeText(path, tabText(context, selection, transactions, include),
                                     encoding == AsciiText ? ViewController::Ascii : ViewController::Utf8,
                                     error);
}

int LedgerExport::transactionsForEncoding(int encoding, int transactions)
{
    return encoding == Qif ? int(Applied) : transactions;
}

// QIF with planned transactions becomes AsciiText, while other pairs keep their encoding. Use this
// after the transaction choice changes, and transactionsForEncoding() after the encoding does, so
// the newer choice wins.
int LedgerExport::encodingForTransactions(int encoding, int transactions)
{
    return encoding == Qif && transactions != Applied ? int(AsciiText) : encoding;
}

QString LedgerExport::fileSuffix(int encoding)
{
    return encoding == Qif ? QStringLiteral("qif") : QStringLiteral("txt");
}
