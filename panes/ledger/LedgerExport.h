#pragma once

#include "platform/store/Predicate.h"

#include <QList>
#include <QString>
#include <QStringList>

class Error;
class ManagedEnvelopeObject;
class ManagedPaymentSourceObject;
class MoneyProxy;
class ObjectContext;

// What the ledger exports: the transactions of the envelopes selected in its outline, applied or
// planned, as tab-separated text or (applied only) as a QIF file. The choices of the export panel
// keep each other consistent here, so the panel and its tests share one set of rules.
class LedgerExport
{
public:
    enum Encoding { AsciiText = 0, Utf8Text = 1, Qif = 2 };
    enum Transactions { Applied = 0, Planned = 1 };
    enum Include { GovernedItems = 0, UserEnteredData = 1 };

    // The outline's selection as an export sees it: every envelope of a selected account or debt
    // and each selected envelope, and the payment source of every selected row; each once, in the
    // order of the selection.
    struct Selection
    {
        QList<ManagedPaymentSourceObject *> paymentSources;
        QList<ManagedEnvelopeObject *> envelopes;
        bool isEmpty() const { return envelopes.isEmpty(); }
    };
    static Selection selectionOf(const QList<MoneyProxy *> &selectedNodes);

    static QStringList exportableEntities() { return {QStringLiteral("Transaction")}; }
    static QStringList encodingTitles();
    static QStringList transactionTitles();

    // The transactions touching the envelopes, as source or destination, with the future flag of
    // the choice; none at all without envelopes.
    static Predicate exportPredicate(const QList<ManagedEnvelopeObject *> &envelopes, int transactions);

    // The tab-separated text: the section title (when all user entered data is asked for), the
    // column titles, then one line per transaction in date order.
    static QString tabText(ObjectContext *context, const Selection &selection, int transactions, int include);

    // Writes the chosen format atomically; nothing is written when it fails (ASCII text or QIF
    // holding other characters, a folder that cannot be written), and *error says why.
    static bool exportToFile(const QString &path, ObjectContext *context, const Selection &selection,
                             int encoding, int transactions, int include, Error *error);

    // The panel's rules: QIF holds only applied transactions, so choosing it resets the
    // transaction choice, and choosing planned ones while QIF is chosen falls back to ASCII text.
    static int transactionsForEncoding(int encoding, int transactions);
    static int encodingForTransactions(int encoding, int transactions);
    // The file type the save panel proposes for the encoding.
    static QString fileSuffix(int encoding);
};
