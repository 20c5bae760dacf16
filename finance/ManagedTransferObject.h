#pragma once

#include "finance/IncomeDateMapping.h"
#include "finance/TransferRules.h"
#include "foundation/ActionObject.h"
#include "platform/store/KeyTable.h"

class ManagedAccountObject;

// A recurring move of money from one bank account to another. How much moves is decided afresh
// at every occurrence by one of eight rules, from the two accounts' balances of that day.
class ManagedTransferObject : public ActionObject
{
public:
    static inline const PropertyKey AmountKey{"amount"};
    static inline const PropertyKey OvertransferKey{"overtransfer"};
    static inline const PropertyKey FromAccountKey{"fromAccount"};
    static inline const PropertyKey ToAccountKey{"toAccount"};
    static inline const QString EarlyDueTooltip =
        QStringLiteral("This transfer will be due before you receive more income");
    static inline const QString NotActiveTooltip = QStringLiteral("This transfer is not active");

    static QString entityName();

    Decimal amount() const { return decimalOf(AmountKey); }
    void setAmount(const Decimal &amount) { setDecimal(AmountKey, amount); }
    // Which of the eight transfer rules applies, 0 to 7.
    int overtransfer() const { return intOf(OvertransferKey); }
    void setOvertransfer(int rule) { setInt(OvertransferKey, rule); }
    ManagedAccountObject *fromAccount() const;
    void setFromAccount(ManagedAccountObject *account);
    ManagedAccountObject *toAccount() const;
    void setToAccount(ManagedAccountObject *account);
    // The source: the account the transfer belongs to.
    ManagedAccountObject *account() const { return fromAccount(); }
    static QStringList keyPathsForValuesAffectingAccount() { return {FromAccountKey.name()}; }

    Decimal amountOnDate(const QDate &) const { return amount(); }
    Decimal transactionAmount() const override { return amount(); }
    QString transactionEventName() const override { return QStringLiteral("Transfer"); }
    QString accountName() const override;
    QStringList associatedAccounts() const override;
    static const QStringList &transferRules() { return TransferRules::titles(); }
    QString transferRule() const { return TransferRules::title(overtransfer()); }
    // What the transfer owes its source whatever the balances.
    Decimal minimumAmount() const { return TransferRules::minimumAmount(overtransfer(), amount()); }

    // Order and name, then the default account as the source.
    void setDefaultOrder() override;

    std::optional<QColor> rowColorAtIndex(int row, bool inOutlineView) const override;
    QString tooltip() const override;
    QColor activeColor() const override;

    QStringList exportHeaders() const override;
    QString exportSectionHeader() const override { return QStringLiteral("Transfers"); }
    QStringList exportColumns() const override;

    // ---- in a run ----
    // What the rule gives on the day from the two accounts' balances, lowered by the run's
    // per-event amount ("minimum" standing for minimumAmount).
    TransferRules::Outcome outcomeForOccurrence(const QVariantMap &options);
    // The source transfers to the destination; nothing moves between one account and itself.
    Decimal transferFunds(const Decimal &amount, const QDate &date);
    // A withdrawal row and a deposit row; the withdrawal may raise when the source runs short.
    ReportRows performActionOnDate(const QDate &date, int sortOrder, const QVariantMap &options) override;
    // The row offers what the rule would move from the accounts' balances of that day.
    AdvancingRows advancingCallbackWithDateInfo(const DateInfo &dateInfo) override;

    void initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options = {}) override;
    DateInfoPtr dateAfter(const QDate &date, qint32 dayIndex, quint32 repeatTimes,
                          const QVariantMap &options = {}) override;

    // Refuses a source and destination that are the same account.
    bool validateBankAccount(QVariant &value, const QString &key, Error *error) const;
    bool validateValue(QVariant &value, const QString &key, Error *error) override;
    bool canBeUnarchivedWithReason(QString *reason) const override;
    static const KeyTable<ManagedTransferObject> &keyTable();
    QVariant value(const QString &key) const override;

protected:
    void setUpFetched() override;

private:
    bool dueBeforeNextIncome() const;

    // The income days met so far in the run, so each mapping walks only what is new.
    IncomeDateMapping::Memo m_incomeDates;
    static Decimal balanceOnDay(ManagedAccountObject *account, const QDate &day);
};
