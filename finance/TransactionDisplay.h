#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class ManagedCorvalenObject;
class ManagedTransactionObject;

// How the ledger's lists show a transaction: its row colour, its text colour as seen from the
// outline's selection, and its tool tips.
class TransactionDisplay
{
public:
    static std::optional<QColor> rowColorAtIndex(const ManagedTransactionObject &transaction, int row);
    static std::optional<QColor> eventColor(const ManagedTransactionObject &transaction,
                                            const QList<ManagedCorvalenObject *> &selection);
    static QString tooltip(const ManagedTransactionObject &transaction);
    static QString paymentPlanApplyButtonToolTip(const ManagedTransactionObject &transaction);

    static QColor grayColor() { return QColor::fromRgbF(0.5f, 0.5f, 0.5f); }
    static QColor redColor() { return QColor::fromRgbF(1, 0, 0); }
    static QColor blackColor() { return QColor::fromRgbF(0, 0, 0); }
    static QColor orangeColor() { return QColor::fromRgbF(1, 0.5f, 0); }
};
