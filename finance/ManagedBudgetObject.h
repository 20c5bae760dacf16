#pragma once

#include "finance/ManagedEnvelopeObject.h"

#include <QHash>
#include <functional>
#include <optional>

class ManagedAccountObject;
class ManagedDebtObject;
class ManagedFundingSourceObject;

// A named share of a bank account's money, funded from incomes. Every account has one primary
// budget from which the simulation pays; the others may be capped at a maximum and hand money on
// by ledger transfers and payments.
class ManagedBudgetObject : public ManagedEnvelopeObject
{
public:
    static inline const PropertyKey BalanceKey{"balance"};
    static inline const PropertyKey MaximumKey{"maximum"};
    static inline const PropertyKey CapTypeKey{"capType"};
    static inline const PropertyKey PrimaryEnvelopeKey{"primaryEnvelope"};
    static inline const PropertyKey AccountKey{"account"};
    static inline const PropertyKey FundingSourcesKey{"fundingSources"};

    static QString entityName();
    static QString exportSectionHeader() { return QStringLiteral("Budgets"); }

    // The balance earlier versions stored; only the open-time audit reads it.
    std::optional<Decimal> storedBalance() const { return optionalDecimalOf(BalanceKey); }
    std::optional<Decimal> maximum() const override { return optionalDecimalOf(MaximumKey); }
    void setMaximum(const std::optional<Decimal> &maximum) override
    {
        setOptionalDecimal(MaximumKey, maximum);
    }
    // 1: simulated funding stops at the maximum.
    int capType() const override { return intOf(CapTypeKey); }
    void setCapType(int capType) override { setInt(CapTypeKey, capType); }
    bool primaryEnvelope() const { return boolOf(PrimaryEnvelopeKey); }
    void setPrimaryEnvelope(bool primary) { setBool(PrimaryEnvelopeKey, primary); }

    ManagedAccountObject *account() const;
    void setAccount(ManagedAccountObject *account);
    QList<ManagedFundingSourceObject *> fundingSources() const;

    ManagedPaymentSourceObject *paymentSource() const override;
    QString paymentSourceKey() const override { return AccountKey.name(); }

    void awakeFromFetch() override;

    // ---- settings and names ----
    bool canSetMaximum() const override { return !primaryEnvelope(); }
    bool canRemove() const override;
    bool ofBankAccount() const override { return true; }
    bool shouldAllowDeposit() const override { return true; }
    bool shouldAllowWithdrawal() const override;
    bool validTransactionType(TransactionType type) const override;
    TransactionType defaultTransactionType() const override;
    QString combinedName() const override;
    QString longName() const override { return combinedName(); }
    QString targetName() const override { return combinedName(); }
    // What the account's minimum balance leaves this budget to keep, given the other budgets.
    Decimal minimumBalance();
    std::optional<QColor> rowColorAtIndex(int row, bool inOutlineView) const override;
    void setName(const QString &name);
    bool validateName(QVariant &value, Error *error);
    bool validateValue(QVariant &value, const QString &key, Error *error) override;
    // Setting the name by key goes through setName; "balance" answers the ledger's balance.
    static const KeyTable<ManagedBudgetObject> &keyTable();
    QVariant value(const QString &key) const override;
    void setValue(const QVariant &value, const QString &key) override;

    // ---- the ledger ----
    SharedBalanceSummary
    auditedBalanceForTransactions(const QList<ManagedTransactionObject *> &transactions) override;
    // A budget's figures are one change per transaction: its ledger is kept incrementally.
    bool countsEachTransaction() const override { return true; }
    std::optional<BalanceLedger::Change> ledgerChangeOf(const ManagedTransactionObject *t) const override;
    void transfer(const Decimal &amount, ManagedBudgetObject *target, const QDate &date);
    void pay(const Decimal &amount, ManagedDebtObject *debt, const QDate &date);
    void setBalanceFromProxy(const std::optional<Decimal> &balance, const QDate &date, const QString &name,
                             ClearedState cleared) override;
    using ManagedEnvelopeObject::setBalanceFromProxy;
    bool canDeltaFunds(const Decimal &change, Error *error, std::optional<Decimal> *correction) override;
    using ManagedEnvelopeObject::canDeltaFunds;

    // ---- archiving ----
    bool canBeArchivedWithReason(QString *reason) const override;
    bool canBeUnarchivedWithReason(QString *reason) const override;
    void setArchived(bool archived) override;

    // ---- simulation ----
    void initializeForReport(int sortOrder, const QVariantMap &options);
    std::optional<Decimal> cappedAmountOnDate(const QDate &date) const;
    void capAmount(const Decimal &amount, const QDate &date);
    // A transfer into this budget may not take it past its maximum: the amount is cut to the room
    // left, with a sheet saying so; false, after a sheet, when there is no room at all.
    using SheetPresenter = std::function<void(const QString &title, const QString &message)>;
    bool fitTransferUnderMaximum(Decimal &amount, const SheetPresenter &showSheet);

    std::optional<Decimal> lastAvailableFunds() const { return m_lastAvailableFunds; }
    void setLastAvailableFunds(const std::optional<Decimal> &funds) { m_lastAvailableFunds = funds; }

private:
    // A new applied transaction of this budget; null when the funds check refused it.
    ManagedTransactionObject *createTransaction(TransactionType type, ManagedEnvelopeObject *destination,
                                                const QString &name, const Decimal &amount, const QDate &date,
                                                ClearedState cleared, Error *error);
    void reportLedgerError(const Error &error, bool created, const QString &failureTitle) const;
    void showSheet(const QString &title, const QString &message) const;

    std::optional<Decimal> m_lastAvailableFunds;
    QHash<QDate, Decimal> m_cappedAmountOnDate;
};
