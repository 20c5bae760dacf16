#pragma once

#include "finance/MonthlyObject.h"

class ManagedAccountObject;
class ManagedBudgetObject;
class ManagedFundingSourceObject;

// A recurring amount paid into one bank account and shared among its budgets: one funding source
// per budget, the primary budget's holding whatever the others do not take.
class ManagedIncomeObject : public MonthlyObject
{
public:
    static inline const PropertyKey AccountKey{"account"};
    static inline const PropertyKey FundingSourcesKey{"fundingSources"};

    static QString entityName();
    QString exportSectionHeader() const override { return QStringLiteral("Income"); }
    static Decimal yearlyTotalInContext(ObjectContext *context)
    {
        return MonthlyObject::yearlyTotalInContext(context, entityName());
    }

    ManagedAccountObject *account() const;
    // The link alone, as loading and copying set it.
    void setAccount(ManagedAccountObject *account);
    // What choosing another account means to the user, and what an edit by key reaches: the old
    // account's funding sources go and the new account's budgets get fresh ones, the whole amount
    // landing on its primary budget.
    void moveToAccount(ManagedAccountObject *account);
    QList<ManagedFundingSourceObject *> fundingSources() const;
    // A raise goes to the primary budget; a cut comes from it first, then from the others in order.
    void setAmount(const Decimal &amount) override;

    // The primary budget's funding source; null when there is none.
    ManagedFundingSourceObject *defaultFundingSource() const;
    QList<ManagedFundingSourceObject *> sortedFundingSources() const;
    ManagedFundingSourceObject *fundingSourceForEnvelope(const ManagedBudgetObject *budget) const;
    void addFundingSourceForEnvelope(ManagedBudgetObject *budget);
    void removeFundingSourceForEnvelope(ManagedBudgetObject *budget);
    void addFundingSourcesForAccount(ManagedAccountObject *account);
    void removeFundingSourcesForAccount(ManagedAccountObject *account);

    // ---- in a run ----
    Decimal getBalance() override;
    void depositFundsOnDate(const QDate &date);
    // The deposit row, then a funding row for each other budget it funds (capped budgets no
    // further than their room), then the primary budget's reserve row when another was funded.
    ReportRows performActionOnDate(const QDate &date, int sortOrder, const QVariantMap &options) override;
    void initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options = {}) override;

    // The income's own row, then one per budget it funds.
    QList<QStringList> exportRows() const override;
    // Green, money coming in.
    AdvancingRows advancingCallbackWithDateInfo(const DateInfo &dateInfo) override;

    PieLabel pieWidgetString() const override { return {QStringLiteral("of income"), 8}; }

    // Order and name, then the default account.
    void setDefaultOrder() override;
    static const KeyTable<ManagedIncomeObject> &keyTable();
    void setValue(const QVariant &value, const QString &key) override;

protected:
    // Only applied deposits make up an income's history.
    bool isCurrentTransaction(const ManagedTransactionObject &transaction) const override;

private:
    // What a funding source gives its budget on the day, after the budget's cap; adds what the cap
    // refused to `surplus`.
    Decimal grantedFunding(ManagedFundingSourceObject *source, const QDate &date, Decimal *surplus) const;
    QVariantMap fundingRow(ManagedFundingSourceObject *source, const Decimal &amount, const QDate &date,
                           const QVariantMap &options);
};
