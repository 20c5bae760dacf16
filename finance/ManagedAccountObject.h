#pragma once

#include "finance/ManagedPaymentSourceObject.h"

#include <QHash>
#include <QMap>
#include <QStringList>

class ManagedBudgetObject;
class ManagedDebtObject;
class ManagedIncomeObject;
class ManagedTransferObject;

// A bank account: its budgets hold its money, it receives incomes and pays debts and expenses.
class ManagedAccountObject : public ManagedPaymentSourceObject
{
public:
    static inline const PropertyKey LiquidKey{"liquid"};
    static inline const PropertyKey AprKey{"apr"};
    static inline const PropertyKey OverdraftAprKey{"overdraftAPR"};
    static inline const PropertyKey AprCompoundingKey{"aprCompounding"};
    static inline const PropertyKey AnnualFeeKey{"annualFee"};
    static inline const PropertyKey MinimumBalanceKey{"minimumBalance"};
    static inline const PropertyKey IncomesKey{"incomes"};
    static inline const PropertyKey DebtsKey{"debts"};
    static inline const PropertyKey TransfersFromKey{"transfersFrom"};
    static inline const PropertyKey TransfersToKey{"transfersTo"};
    static inline const PropertyKey SecondaryFundingKey{"secondaryFunding"};
    static inline const QString PrimaryBudgetName = QStringLiteral("Debts and Expenses");

    static QString entityName();
    // The sum of the balances of every unarchived account.
    static Decimal totalFundsInContext(ObjectContext *context);
    static int negativeAccountBalancesForAccounts(const QList<ManagedAccountObject *> &accounts);
    // The first account in order that is liquid and not archived; null when none.
    static ManagedAccountObject *defaultAccountInContext(ObjectContext *context);

    bool liquid() const { return boolOf(LiquidKey); }
    void setLiquid(bool liquid) { setBool(LiquidKey, liquid); }
    Decimal apr() const { return decimalOf(AprKey); }
    void setApr(const Decimal &apr) { setDecimal(AprKey, apr); }
    Decimal overdraftApr() const { return decimalOf(OverdraftAprKey); }
    void setOverdraftApr(const Decimal &apr) { setDecimal(OverdraftAprKey, apr); }
    // 0 monthly, 1 annually, 2 daily, 3 continuously.
    int aprCompounding() const { return intOf(AprCompoundingKey); }
    void setAprCompounding(int choice) { setInt(AprCompoundingKey, choice); }
    Decimal annualFee() const { return decimalOf(AnnualFeeKey); }
    void setAnnualFee(const Decimal &fee) { setDecimal(AnnualFeeKey, fee); }
    Decimal minimumBalance() const { return decimalOf(MinimumBalanceKey); }
    void setMinimumBalance(const Decimal &balance) { setDecimal(MinimumBalanceKey, balance); }

    QList<ManagedBudgetObject *> envelopes() const;
    ManagedBudgetObject *primaryBudget() const;
    QList<ManagedIncomeObject *> incomes() const;
    QList<ManagedDebtObject *> debts() const;
    QList<ManagedTransferObject *> transfersFrom() const;
    QList<ManagedTransferObject *> transfersTo() const;
    ManagedAccountObject *secondaryFunding() const;
    void setSecondaryFunding(ManagedAccountObject *account);

    // Order, name, the first day of next month as next date, and the primary budget.
    void setDefaultOrder() override;
    // Adds the primary budget "Debts and Expenses" when the account has none; true when added.
    bool addDefaultEnvelope();
    bool ensurePrimaryBudget();

    // ---- payment source ----
    bool isBankAccount() const override { return true; }
    QString defaultName() const override { return QStringLiteral("Bank Account"); }
    // The primary budget; null without budgets or while the account is being deleted. An account
    // with budgets but none primary is damaged: DebtBudgetException.
    ManagedEnvelopeObject *primaryEnvelope() const override;
    QList<ManagedBudgetObject *> sortedEnvelopes() const;
    bool usingLedger() const;
    Decimal outstandingDebt() const;

    // ---- money movements (the report-mode balance in a simulation) ----
    void deposit(const Decimal &amount, const QDate &date);
    // Raises OutOfMoneyException, changing nothing, when the account would fall below its minimum.
    void withdraw(const Decimal &amount, const QDate &date);
    void processPayment(const Decimal &amount, const QDate &date) override { withdraw(amount, date); }
    void transfer(const Decimal &amount, ManagedAccountObject *other, const QDate &date);
    Decimal availableFunds();
    Decimal availableFundsForMinimumPayment(const Decimal &amount);
    // One period's interest at the present balance, by the rate for its sign.
    Decimal interest();
    Decimal monthlyFee() const;
    bool canSetReportVisibility() const override;
    QString accountName() const override { return name(); }
    QString eventName() const override { return QStringLiteral("Interest paid on %1").arg(name()); }

    // ---- the simulation contract ----
    void prepForROC() override;
    void initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options = {}) override;
    // The month's interest and fee; no row when neither moved the balance.
    ReportRows performActionOnDate(const QDate &date, int sortOrder, const QVariantMap &options) override;
    QDate advanceToNextDateWithOptions(const QVariantMap &options) override;
    QDate rollbackToLastDate() override;
    QDate rollbackToBeforeDate(const QDate &date) override;
    AdvancingRows advancingCallbackWithDateInfo(const DateInfo &dateInfo) override;
    // The last day on or before `date` on which money came in: an income, or a transfer in.
    QDate lastIncomeDateBefore(const QDate &date);

    // ---- balance history within one run ----
    void saveBalance(const std::optional<Decimal> &balance, const QDate &date);
    void restoreBalanceFromBeforeDate(const QDate &date);
    const QMap<QDate, Decimal> &balanceOnDate() const { return m_balanceOnDate; }
    void resetBalanceHistory();

    // ---- budgets ----
    void addEnvelopesObject(ManagedBudgetObject *budget);
    void removeEnvelopesObject(ManagedBudgetObject *budget);
    void addFundingSourcesForEnvelope(ManagedBudgetObject *budget);
    void removeFundingSourcesForEnvelope(ManagedBudgetObject *budget);
    void startObserving(ManagedCorvalenObject *object) override;
    void stopObserving(ManagedCorvalenObject *object) override;
    void observeValueForKeyPath(const QString &keyPath, Observable *object,
                                const ValueChange &change) override;

    // ---- archiving, naming, presentation ----
    bool canBeArchivedWithReason(QString *reason) const override;
    void setArchived(bool archived) override;
    void setName(const QString &name);
    QString tooltip() const override;
    std::optional<QColor> rowColorAtIndex(int row, bool inOutlineView) const override;
    bool validateSecondaryFunding(QVariant &value, Error *error);
    bool validateValue(QVariant &value, const QString &key, Error *error) override;
    // Setting the name by key goes through setName; "account" answers the account itself, as it
    // does for a budget.
    static const KeyTable<ManagedAccountObject> &keyTable();
    void setValue(const QVariant &value, const QString &key) override;
    QVariant value(const QString &key) const override;

    // ---- records ----
    QString qifString() const override;
    QStringList exportHeaders() const override;
    QString exportSectionHeader() const override { return QStringLiteral("Accounts"); }
    QStringList exportColumns() const override;
    QList<QStringList> exportRows() const override;

    void awakeFromFetch() override;

protected:
    void setUpFetched() override;

private:
    // The damaged case of an account with budgets but none primary: the unarchived budget with
    // the lowest order takes the role; true when one was promoted.
    bool promoteLowestBudget();
    void applyInterestAndFeeAndRecordInto(QVariantMap &row);
    // Nothing can be owed or earned: no interest on either side and no fee.
    bool cannotAccrue();

    QMap<QDate, Decimal> m_balanceOnDate;
    QHash<QString, Decimal> m_interestCache;
};
