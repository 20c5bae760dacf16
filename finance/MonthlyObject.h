#pragma once

#include "foundation/ActionObject.h"
#include "platform/store/KeyTable.h"

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <optional>

class ManagedTransactionObject;

// Incomes and expenses: a fixed amount per occurrence, with what the lists show about it (yearly
// amount, share of its kind with a small pie, the amount falling due soon) and the export cells
// both kinds share.
class MonthlyObject : public ActionObject
{
public:
    static inline const PropertyKey AmountKey{"amount"};
    static inline const PropertyKey AmountToEndOfMonthKey{"amountToEndOfMonth"};
    static inline const QString SnapshotDurationKey = QStringLiteral("snapshotDuration");
    static constexpr int DefaultSnapshotDuration = 30;
    static inline const QString InactiveEventTooltip = QStringLiteral("This event is inactive");

    // The text a pie carries and the point size it is drawn at.
    struct PieLabel
    {
        QString text;
        int pointSize = 0;
    };

    MonthlyObject();
    ~MonthlyObject() override;

    Decimal amount() const { return decimalOf(AmountKey); }
    // Incomes also spread the change over their funding sources.
    virtual void setAmount(const Decimal &amount);
    // The upcoming amount. Derived, kept in memory only and never undone; recomputed after loads.
    Decimal amountToEndOfMonth() const { return m_amountToEndOfMonth; }

    Decimal amountOnDate(const QDate &) const { return amount(); }
    Decimal transactionAmount() const override { return amount(); }
    // The amount times the occurrences per year, the latter through single precision; not rounded.
    Decimal yearlyAmount() const;
    // What falls due from today through `limit`; nothing for an item not yet set up.
    std::optional<Decimal> amountUntil(const QDate &limit) const;
    // What falls due from today through the end of this calendar year.
    std::optional<Decimal> amountRemainingThisYear() const;
    void refreshUpcomingAmount() override;

    // The item's share of the yearly amounts of all items of its kind, archived ones included.
    double percentageOfTotal() const;
    QString percentageOfTotalToolTip() const;
    // A pie of that share as PNG data, its slice placed after those of the items listed before it.
    QByteArray percentageOfTotalAsImageData() const;
    virtual PieLabel pieWidgetString() const;
    // The balance of what the item pays into or out of.
    virtual Decimal getBalance();

    // The name of the account (an expense: the payment source) it belongs to.
    QString accountName() const override;
    // Grey, and told as inactive, while the amount is 0.
    QColor activeColor() const override;
    QString tooltip() const override;
    bool canBeUnarchivedWithReason(QString *reason) const override;

    // The most recent applied transaction it created with the largest or smallest amount.
    ManagedTransactionObject *maxTransaction() const
    {
        return transactionWithAmountFilter(QStringLiteral("max"));
    }
    ManagedTransactionObject *minTransaction() const
    {
        return transactionWithAmountFilter(QStringLiteral("min"));
    }
    ManagedTransactionObject *transactionWithAmountFilter(const QString &op) const;

    QStringList exportHeaders() const override;
    QStringList exportColumns() const override;

    // Keys whose change alters the dates or the amount, so the upcoming amount follows them.
    static const QStringList &refreshKeys();
    // What the yearly amount and the share are made of, for observers of those derived keys.
    static const QStringList &importantKeys() { return refreshKeys(); }
    static QStringList keyPathsForValuesAffectingYearlyAmount() { return importantKeys(); }
    static QStringList keyPathsForValuesAffectingPercentageOfTotal() { return importantKeys(); }
    static QStringList keyPathsForValuesAffectingPercentageOfTotalAsImageData()
    {
        return {"percentageOfTotal"};
    }
    static QStringList keyPathsForValuesAffectingPercentageOfTotalToolTip() { return {"percentageOfTotal"}; }
    static QStringList keyPathsForValuesAffectingActiveColor() { return {AmountKey.name()}; }
    static Decimal yearlyTotalInContext(ObjectContext *context, const QString &entityName);

    // The keys answered and set here rather than stored as they are.
    static const KeyTable<MonthlyObject> &keyTable();
    void setValue(const QVariant &value, const QString &key) override;
    QVariant value(const QString &key) const override;
    void observeValueForKeyPath(const QString &keyPath, Observable *object,
                                const ValueChange &change) override;

protected:
    void setUpFetched() override;
    // The one advance-sheet row of a due occurrence, in the kind's colour and direction.
    AdvancingRows advancingRowWithDateInfo(const DateInfo &dateInfo, const QColor &color, bool credit);
    // Which of its created transactions count as its history: the applied ones.
    virtual bool isCurrentTransaction(const ManagedTransactionObject &transaction) const;
    // The colour changed, however it was set: the pies drawn in it must be drawn again.
    virtual void colorChanged();

    // The yearly amounts of its kind in list order, and where this item stands among them.
    QList<float> yearlyAmountsOfKind(qsizetype *ownIndex) const;
    // The sum of the amounts listed before this item's, and its own; false when it is not listed.
    bool yearlyAmountBeforeAndOwn(float *before, float *own) const;
    // A pie of own / total whose slice starts where those before it end; empty for a total of at
    // most 0.01 or a share of 0.
    QByteArray pieImageData(float own, float before, float total, const PieLabel &label) const;

private:
    void setAmountToEndOfMonth(const Decimal &amount);

    // Kept beside the stored values: a change of it must never count as an edit of the document.
    Decimal m_amountToEndOfMonth;
    // Lets a refresh posted after a load find out that the object has gone meanwhile.
    std::shared_ptr<char> m_lifeToken = std::make_shared<char>(0);
};
