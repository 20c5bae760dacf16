#pragma once

#include "finance/plans/ReportItem.h"
#include "finance/plans/RowTextSharing.h"

class ActionObject;

// A stored scheduled item as the run sees it: its simulation contract, and by key the few values
// the shortfall recovery reads (a key the item does not have counts as zero).
class ActionObjectItem : public ReportItem
{
public:
    // The kind is read once: the item's entity never changes.
    explicit ActionObjectItem(ActionObject *object);

    ActionObject *object() const { return m_object; }

    Kind kind() const override { return m_kind; }
    QString name() const override;
    QString eventName() const override;
    QString accountName() const override;
    QDate eventDate() const override;
    QDate nextDate() const override;
    bool isActive() const override;
    void initializeForReport(int plan, const QVariantMap &options) override;
    QList<ReportRow> performActionOnDate(const QDate &date, int plan, const EventOptions &options) override;
    void advanceToNextDate() override;
    void rollbackToBeforeDate(const QDate &date) override;

    Decimal obligation() const override;
    Decimal minimumFee() const override { return decimalFor(QStringLiteral("minimumFee")); }
    Decimal escrowAmount() const override { return decimalFor(QStringLiteral("escrowAmount")); }
    Decimal amount() const override { return decimalFor(QStringLiteral("amount")); }
    Decimal paymentSourceAvailableCredit() const override
    {
        return decimalFor(QStringLiteral("paymentSource.availableCredit"));
    }

    // The value under the key path, or zero when the item has none.
    Decimal decimalFor(const QString &keyPath) const;

protected:
    // The rows of one item share their repeated texts.
    void shareTexts(QList<ReportRow> &rows);

private:
    ActionObject *m_object;
    Kind m_kind;
    RowTextSharing m_sharing;
    // The stored objects read the run's options at every event and advance.
    QVariantMap m_runOptions;
};
