#pragma once

#include "finance/BalanceSummary.h"
#include "platform/Observable.h"
#include "platform/store/KeyTable.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QStringList>
#include <optional>

class BalanceKeeper;
class Error;
class ManagedCorvalenObject;
class ManagedEnvelopeObject;
class ManagedPaymentSourceObject;
class ManagedTransactionObject;

// The row object of the accounts-and-debts outlines: stands for one envelope or payment source,
// answers the eighteen balance keys from its cached summaries and re-announces all of them when
// the object changes, so every bound cell redraws from one notice. Owned by the stored object it
// stands for and never outlives it; main context and main thread only.
class MoneyProxy : public Observable, public Observer
{
public:
    static inline const QString ForceChildrenKey = QStringLiteral("forceChildren");
    static inline const QString EnvelopesByProxyKey = QStringLiteral("envelopesByProxy");

    MoneyProxy();
    ~MoneyProxy() override;

    ManagedCorvalenObject *proxiedObject() const { return m_object; }
    // Stops observing the previous object first; `balances` are the object's own.
    void setProxiedObject(ManagedCorvalenObject *object, BalanceKeeper *balances);
    bool forceChildren() const { return m_forceChildren; }
    void setForceChildren(bool force);

    static const QStringList &observationKeys();
    static const QStringList &filteredBalanceKeys();
    static const QStringList &unfilteredBalanceKeys();

    void startObservingProxiedObject(ManagedCorvalenObject *object);
    void stopObserving();
    // Clean-up and deletion in one undo group.
    void deleteProxiedObject();

    // Sent by the object after it recomputed one of its summaries.
    void balanceKeysChanged(bool filtered);
    void observeValueForKeyPath(const QString &keyPath, Observable *object,
                                const ValueChange &change) override;

    virtual bool canRemove() const { return false; }
    virtual bool canAdd() const { return false; }
    virtual bool canHaveTransactions() const { return true; }
    bool ofBankAccount() const;
    virtual bool canSetMaximum() const { return false; }
    virtual bool canEditFunds() const { return false; }
    virtual bool canSetBalance() const { return false; }
    virtual bool isType(const QString &type) const { return false; }
    bool isArchivableObject() const;
    bool isArchivedObject() const;
    bool canBeArchivedWithReason(QString *reason) const;
    bool canBeUnarchivedWithReason(QString *reason) const;
    virtual ManagedPaymentSourceObject *paymentSource() const;
    virtual int classRank() const { return 0; }

    bool archived() const;
    void setArchived(bool archived);
    bool autoArchive() const;
    void setAutoArchive(bool autoArchive);
    int order() const;
    void setOrder(int order);
    QString name() const;
    void setName(const QString &name); // a missing name is ignored
    QString tooltip() const;
    std::optional<QColor> rowColorAtIndex(int row, bool inOutlineView) const;

    std::optional<Decimal> adjustingBalance() const;
    // Nothing when the balance is already the one asked for, or none can be made yet.
    void setAdjustingBalance(const std::optional<Decimal> &balance);
    static bool validateAdjustingBalance(QVariant &value, Error *error);
    virtual std::optional<Decimal> maximum() const { return std::nullopt; }
    virtual void setMaximum(const std::optional<Decimal> &maximum) {}
    virtual bool validateMaximum(QVariant &value, Error *error) { return true; }
    virtual QDate reconciliationDate() const { return {}; }
    virtual void setReconciliationDate(const QDate &date) {}
    virtual std::optional<int> capType() const { return std::nullopt; }
    virtual void setCapType(int capType) {}
    // The children rows; nullopt for a leaf.
    virtual std::optional<QList<MoneyProxy *>> envelopesByProxy() const { return std::nullopt; }
    virtual QList<ManagedEnvelopeObject *> envelopes() const;
    virtual QList<ManagedTransactionObject *> associatedTransactions() const = 0;
    virtual void addAssociatedTransactionsObject(ManagedTransactionObject *transaction);
    virtual void removeAssociatedTransactionsObject(ManagedTransactionObject *transaction);

    // A balance key of either view; nullopt for an unknown key or when no summary can be made.
    std::optional<Decimal> balanceForKey(const QString &proxyKey) const;
    // The keys other than the balance keys that bindings read by name.
    static const KeyTable<MoneyProxy> &keyTable();
    // Every key above by name, for bindings: a balance key from its summary, the others from the
    // table; nothing for any other key.
    QVariant value(const QString &key) const;
    QVariant observedValueForKeyPath(const QString &keyPath) const override;

protected:
    virtual void cleanupProxiedObject() = 0;
    bool documentIsRefreshingPlan() const;

private:
    SharedBalanceSummary filteredSummary() const;
    SharedBalanceSummary unfilteredSummary() const;
    std::optional<Decimal> proxiedAuditedBalance() const;

    ManagedCorvalenObject *m_object = nullptr;
    BalanceKeeper *m_balances = nullptr;
    bool m_forceChildren = false;
};
