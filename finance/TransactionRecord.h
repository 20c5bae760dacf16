#pragma once

#include <QString>
#include <QStringList>

class ManagedTransactionObject;

// A transaction's QIF record (with its splits) and its row of the ledger's tab-separated export.
// The files around them are put together by the ledger pane.
class TransactionRecord
{
public:
    static QString qifString(const ManagedTransactionObject &transaction);
    // A QIF field on one line: a line break inside it would start a new field.
    static QString qifField(const QString &text);

    static QStringList exportHeaders();
    // Empty when the transaction is not exported.
    static QStringList exportColumns(const ManagedTransactionObject &transaction);
};
