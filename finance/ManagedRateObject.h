#pragma once

#include "finance/rules/RatePeriod.h"
#include "foundation/CalculatedObject.h"
#include "platform/store/KeyTable.h"

#include <QList>

class ManagedDebtObject;
class ManagedLineItem;

// A dated period of a line item: an interest rate (entity Rate) or a minimum-payment rule
// (entity MinimumPayment). Both share the keys; the entity tells them apart.
class ManagedRateObject : public CalculatedObject
{
public:
    static inline const QString NeverRepeatingMessage =
        QStringLiteral("Debts that never repeat must be paid off in full at their first occurrence. "
                       "Please set the minimum payment to the debt's balance.");

    bool isInterestRate() const;
    bool isMinimumPayment() const;

    ManagedLineItem *envelope() const;
    void setEnvelope(ManagedLineItem *lineItem);
    // The line item's debt; null while the period or its line item is unattached.
    ManagedDebtObject *debt() const;

    // What one payment period of the debt adds (a rate) or asks for (a minimum), for `amount` of
    // principal with interest still to be added. The date has already chosen the period.
    Decimal interestAndFeeForAmount(const Decimal &amount, const QDate &date,
                                    const Decimal &pendingInterest = Decimal()) const;

    // The period's values, for a run to charge by without reading the store.
    RatePeriod ratePeriod() const;
    // The debt's next due date: a period of each kind must be in force from then on.
    QDate ownerStartDate() const;
    // The line item's unarchived periods of this kind, by start date.
    QList<CalculatedObject *> othersLikeMe() const;
    // The day after the latest other period of this kind, or the debt's next date for the first.
    void setStartDateToNextAvailable();
    // Periods have no order: a newly added one only takes the next free start date.
    void setDefaultOrder() override;

    bool isComplex() const;
    // How messages refer to a period, which stores no name.
    QString name() const;

    bool canBeArchivedWithReason(QString *reason) const override;
    void setArchived(bool archived) override;

    bool validateMonthlyFee(QVariant &value, Error *error) const;
    bool validateApr(QVariant &value, Error *error) const;
    bool validateValue(QVariant &value, const QString &key, Error *error) override;
    // A period answers its name from its kind; every other key goes to the calculated object.
    static const KeyTable<ManagedRateObject> &keyTable();
    QVariant value(const QString &key) const override;

    void awakeFromFetch() override;

    // The first unarchived period of `periods` moves back to `day` when it starts later, so the
    // debt's next payment is always covered.
    static void coverFromDay(const QList<ManagedRateObject *> &periods, const QDate &day);

private:
    Decimal chargeFor(const Decimal &amount, const Decimal &pendingInterest, const Decimal &apr,
                      const Decimal &fixed) const;
    // A never-repeating debt is paid once: the minimum must clear the whole balance.
    bool coversNeverRepeatingDebt(const Decimal &apr, const Decimal &fixed, Error *error) const;
    QList<ManagedRateObject *> periodsOfMyKind() const;
};
