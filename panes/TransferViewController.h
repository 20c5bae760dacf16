#pragma once

#include "panes/ListPaneController.h"

// The scheduled transfers between bank accounts. A transfer needs two accounts, so adding is
// offered only while at least two unarchived bank accounts exist.
class TransferViewController : public ListPaneController
{
    Q_OBJECT
public:
    static inline const QString TwoAccountsRequired =
        QStringLiteral("At least two bank accounts required to create a transfer");

    explicit TransferViewController(CorvalenDocument &document);
    ~TransferViewController() override;

    void activateView() override;
    // Null while a transfer can be added, else why not.
    QString addButtonToolTip() const;
    // Enables the add button and sets its tooltip from the account lists.
    void refreshAddButton();

    QAbstractItemView *transfersTableView() const;
    ArrayController *fromAccountsController() const { return m_fromAccounts.get(); }
    ArrayController *toAccountsController() const { return m_toAccounts.get(); }

private:
    void chooseAccount(ManagedObject *transfer, const QModelIndex &cell, bool source);

    std::unique_ptr<ArrayController> m_fromAccounts;
    std::unique_ptr<ArrayController> m_toAccounts;
};
