#pragma once

#include "finance/IncomeDateMapping.h"
#include "finance/MonthlyObject.h"

class ManagedPaymentSourceObject;

// A recurring amount paid from a bank account or charged to a debt. In a run its due date may move
// back to the last income into the account that pays it.
class ManagedExpenseObject : public MonthlyObject
{
public:
    static inline const PropertyKey PaymentSourceKey{"paymentSource"};
    static inline const QString EarlyDueTooltip =
        QStringLiteral("This expense will be due before you receive more income");
    static inline const QString NotActiveTooltip = QStringLiteral("This expense is not active");

    static QString entityName();
    QString exportSectionHeader() const override { return QStringLiteral("Expenses"); }
    static Decimal yearlyTotalInContext(ObjectContext *context)
    {
        return MonthlyObject::yearlyTotalInContext(context, entityName());
    }

    // An expense's yearly amount and shares do not depend on where in its rule it stands.
    static const QStringList &importantKeys();
    static QStringList keyPathsForValuesAffectingYearlyAmount() { return importantKeys(); }
    static QStringList keyPathsForValuesAffectingPercentageOfTotal() { return importantKeys(); }
    static QStringList keyPathsForValuesAffectingPercentageOfTotalIncomeAsImageData()
    {
        return importantKeys();
    }
    static QStringList keyPathsForValuesAffectingPercentageOfTotalCashOutputAsImageData()
    {
        return importantKeys();
    }
    static QStringList keyPathsForValuesAffectingPercentageOfTotalIncomeToolTip()
    {
        return {"percentageOfTotalIncomeAsImageData"};
    }
    static QStringList keyPathsForValuesAffectingPercentageOfTotalCashOutputToolTip()
    {
        return {"percentageOfTotalCashOutputAsImageData"};
    }

    ManagedPaymentSourceObject *paymentSource() const;
    void setPaymentSource(ManagedPaymentSourceObject *source);
    bool paidFromBankAccount() const;

    // Order and name, then the default account when no payment source is chosen yet.
    void setDefaultOrder() override;
    void setDefaultAccount();

    PieLabel pieWidgetString() const override { return {QStringLiteral("of expenses"), 7}; }
    // Its share of all income and of everything that leaves the household in a year.
    QString percentageOfTotalIncomeToolTip() const;
    QByteArray percentageOfTotalIncomeAsImageData() const;
    QString percentageOfTotalCashOutputToolTip() const;
    QByteArray percentageOfTotalCashOutputAsImageData() const;

    // Warns while it falls due before money next comes into what pays it.
    std::optional<QColor> rowColorAtIndex(int row, bool inOutlineView) const override;
    QString tooltip() const override;
    // Purple just after the advance sheet applied it.
    QColor activeColor() const override;
    // Red, money going out.
    AdvancingRows advancingCallbackWithDateInfo(const DateInfo &dateInfo) override;

    // ---- in a run ----
    Decimal getBalance() override;
    // Pays from the account or charges the debt; the payment source raises on a shortfall.
    ReportRows performActionOnDate(const QDate &date, int sortOrder, const QVariantMap &options) override;
    // Run set-up and later occurrences, moved to an income date when asked.
    void initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options = {}) override;
    DateInfoPtr dateAfter(const QDate &date, qint32 dayIndex, quint32 repeatTimes,
                          const QVariantMap &options = {}) override;

    // The name opens the picture window when it is the secret one.
    void setName(const QString &name);
    // An expense has no account or debt of its own: both keys answer its payment source.
    static const KeyTable<ManagedExpenseObject> &keyTable();
    QVariant value(const QString &key) const override;
    void setValue(const QVariant &value, const QString &key) override;
    bool validateValue(QVariant &value, const QString &key, Error *error) override;

protected:
    void colorChanged() override;

private:
    bool dueBeforeNextIncome() const;

    // The income days met so far in the run, so each mapping walks only what is new.
    IncomeDateMapping::Memo m_incomeDates;
    // The yearly amounts of everything that leaves the household: expenses and debt minimums.
    float yearlyCashOutput() const;
};
