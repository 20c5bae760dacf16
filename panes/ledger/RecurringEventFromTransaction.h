#pragma once

#include <QList>
#include <QString>

class ActionObject;
class ManagedTransactionObject;
class QMenu;
class QWidget;

// "Create recurring event" in the context menu of the ledger's transaction table: turns a one-off
// deposit, withdrawal or transfer between two accounts' primary envelopes into a recurring income,
// expense or transfer of the same amount and name. The transaction becomes the new item's first
// occurrence, already applied: the item starts at its next occurrence after the transaction's
// date, so the next opening never offers that day again.
class RecurringEventFromTransaction
{
public:
    static inline const QString MenuTitle = QStringLiteral("Contextual Menu");
    static inline const QString ItemTitle = QStringLiteral("Create recurring event");

    // Whether the transaction can be made recurring: no creator yet, a deposit, withdrawal or
    // transfer, from an envelope of the kind of payment source the new item needs.
    static bool canCreate(const ManagedTransactionObject *transaction);
    // The menu for the clicked transactions (one item each), or null when one of them offers
    // none. Choosing an item creates the recurring event; the caller owns the menu.
    static QMenu *contextMenu(const QList<ManagedTransactionObject *> &transactions, QWidget *parent);
    // In one undo step; null (nothing changed) when the transaction cannot be made recurring.
    static ActionObject *create(ManagedTransactionObject *transaction);
};
