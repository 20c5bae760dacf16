/*
 * Writes one transaction as text in two forms: a QIF record made of one-letter lines, and a row of
 * cells under fixed headers. Both read the envelope and the payment source that owns it, and cope
 * with either being absent. The QIF text folds line breaks in names and memos, because a break
 * inside a value would start a new field. The row form can come back empty to keep archived items
 * out of an export.
 */
#include "finance/TransactionRecord.h"

#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedSplitRecord.h"
#include "finance/ManagedTransactionObject.h"
#include "foundation/ActionObject.h"
#include "foundation/DocumentServices.h"
#include "foundation/ScheduledItemExport.h"
#include "platform/CurrencyFormatter.h"
#include "platform/QifDateFormatter.h"
#include "platform/ShortDateFormatter.h"

#include <QRegularExpression>

namespace {

QString oneLine(QString text)
{
    // The pair \r\n is tried before the single characters, so a Windows line end becomes one
    // space: "a\r\nb" gives "a b", not two spaces.
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|[\r\n]"));
    return text.replace(lineBreaks, QStringLiteral(" "));
}

bool showsArchivedItems(const ManagedTransactionObject &transaction)
{
    const DocumentServices *document = transaction.document();
    // A transaction without a document counts as one that hides archived items.
    return document && document->metadataValueForKey(QStringLiteral("archivedItemsFilter")).toInt() != 0;
}

} // namespace

QString TransactionRecord::qifField(const QString &text)
{
    return oneLine(text);
}

QString TransactionRecord::qifString(const ManagedTransactionObject &transaction)
{
    const ManagedEnvelopeObject *envelope = transaction.envelope();
    const ManagedPaymentSourceObject *owner = envelope ? envelope->paymentSource() : nullptr;
    const bool outgoing = transaction.outgoingEvent();
    // An outgoing amount of 25 is written as -25; the same outgoing flag goes to the splits below.
    const Decimal total = outgoing ? Decimal() - transaction.amount() : transaction.amount();
    const std::optional<int> check = transaction.checkNumber();

    QString record;
    record += QStringLiteral("!Type:%1\n").arg(owner && owner->isBankAccount() ? "Bank" : "CCard");
    record += QStringLiteral("D%1\n").arg(QifDateFormatter::format(transaction.date()));
    record += QStringLiteral("T%1\n").arg(total.toString());
    // Neither a missing check number nor 0 gets an N line.
    if (check && *check != 0)
        record += QStringLiteral("N%1\n").arg(*check);
    record += QStringLiteral("L%1/%2\n")
                  .arg(qifField(owner ? owner->name() : QString()),
                       qifField(envelope ? envelope->name() : QString()));
    // Split lines follow the sign of the total, so that they add up to it when read back.
    for (const ManagedSplitRecord *split : transaction.splits())
        record += split->qifString(outgoing);
    if (transaction.cleared() == ClearedState::Cleared)
        record += QStringLiteral("CX\n");
    if (!transaction.memo().isEmpty())
        record += QStringLiteral("M%1\n").arg(qifField(transaction.memo()));
    // The ^ line ends a QIF record, so this must stay the last piece added.
    record += QStringLiteral("P%1\n^\n").arg(qifField(transaction.name()));
    return record;
}

QStringList TransactionRecord::exportHeaders()
{
    // The order here must match the cells in exportColumns, nine in both, or values land under the
    // wrong headers.
    return {QStringLiteral("Cleared"),     QStringLiteral("Date"),           QStringLiteral("Check #"),
            QStringLiteral("Transaction"), QStringLiteral("Event"),          QStringLiteral("Funding Source"),
            QStringLiteral("Action"),      QStringLiteral("Target Account"), QStringLiteral("Amount")};
}

QStringList TransactionRecord::exportColumns(const ManagedTransactionObject &transaction)
{
    const ManagedEnvelopeObject *envelope = transaction.envelope();
    const ManagedPaymentSourceObject *owner = envelope ? envelope->paymentSource() : nullptr;
    // The empty list stands for no row and cannot be mistaken for a normal one, which has nine
    // cells. An archived destination alone does not hide the transaction.
    if (!showsArchivedItems(transaction) &&
        ((envelope && envelope->isArchivedObject()) || (owner && owner->isArchivedObject())))
        return {};
    const ActionObject *creator = transaction.creator();
    const ManagedEnvelopeObject *destination = transaction.destinationEnvelope();
    const std::optional<int> check = transaction.checkNumber();
    const QDate day = transaction.date();
    const QStringList cells{
        transaction.cleared() != ClearedState::NotCleared ? QStringLiteral("YES") : QString(),
        day.isValid() ? ShortDateFormatter::shared().format(day) : QString(),
        check ? QString::number(*check) : QString(),
        transaction.name(),
        creator ? creator->entityPlusName() : QString(),
        envelope ? envelope->combinedName() : QString(),
        transaction.typeName(),
        destination ? destination->combinedName() : QString(),
        CurrencyFormatter::shared().format(transaction.amount()),
    };
    QStringList row;
    for (const QString &text : cells)
        row.append(ScheduledItemExport::exportCell(text));
    return row;
}
