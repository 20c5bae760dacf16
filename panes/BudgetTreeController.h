#pragma once

#include "panes/TreeController.h"

class ManagedPaymentSourceObject;
class MoneyProxy;

// The ledger's outline of bank accounts and debts with their envelopes. Its nodes are the
// balance proxies of the accounts, debts and envelopes; bank accounts come before debts, each in
// their order. It adds a budget to the selected account (a debt's budget goes to the debt's bank
// account), never deletes an account's primary envelope, and answers two selection values for
// the pane's buttons.
class BudgetTreeController : public TreeController
{
    Q_OBJECT
public:
    BudgetTreeController(ObjectContext *context, PaneHost *document, QObject *parent = nullptr);

    static const QList<SortDescriptor> &defaultSortDescriptors();
    QList<SortDescriptor> classDefaultSortDescriptors() const override { return defaultSortDescriptors(); }

    // Every selected node belongs to one payment source.
    bool singlePaymentSourceSelected() const;
    // One node, or a selection holding an account, a debt or a primary envelope.
    bool primaryEnvelopeSelected() const;
    // Adds a budget to the selected node's bank account and starts editing its name; one undo
    // removes it. Returns the budget, or null with nothing selected.
    ManagedObject *addChild();

    static MoneyProxy *proxyOf(Node node);

signals:
    // The selection changed: re-read the two selection values.
    void selectionValuesChanged();

protected:
    QList<Node> rootNodes() const override;
    QList<Node> childNodes(Node node) const override;
    QVariant nodeValue(Node node, const QString &keyPath) const override;
    ManagedCorvalenObject *objectOfNode(Node node) const override;
    QStringList childrenKeys() const override;
    // Deletes the selected non-primary envelopes; accounts, debts and primary envelopes stay.
    void deleteConfirmed(const QList<ManagedObject *> &objects) override;

private:
    bool closing() const;
    ManagedPaymentSourceObject *paymentSourceOf(Node node) const;
};
