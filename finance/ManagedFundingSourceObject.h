#pragma once

#include "foundation/ManagedCorvalenObject.h"
#include "platform/store/KeyTable.h"

#include <QDate>
#include <QHash>
#include <optional>

class ManagedBudgetObject;
class ManagedIncomeObject;
class ObjectContext;

// The part of each occurrence of an income that goes to one budget of its account. Its name is a
// unique identifier that report rows use as a lookup key. Editing one funding source takes the
// difference from, or gives it back to, the income's others, the primary budget's acting as the
// reservoir, so that together they keep adding up to the income.
class ManagedFundingSourceObject : public ManagedCorvalenObject
{
public:
    static inline const PropertyKey AmountKey{"amount"};
    static inline const PropertyKey EnvelopeKey{"envelope"};
    static inline const PropertyKey IncomeKey{"income"};

    static QString entityName();

    Decimal amount() const { return decimalOf(AmountKey); }
    // What an edit reaches: rebalances the income's other funding sources.
    void setAmount(const Decimal &amount) { setAmount(amount, true); }
    void setAmount(const Decimal &amount, bool automatically);
    ManagedBudgetObject *envelope() const;
    void setEnvelope(ManagedBudgetObject *budget);
    ManagedIncomeObject *income() const;
    void setIncome(ManagedIncomeObject *income);

    // The budget's place and whether it is the account's primary budget.
    int fundingOrder() const;
    bool primaryEnvelope() const;
    QString transactionEventName() const;

    // The shown name and the place follow the income and the budget.
    static QStringList keyPathsForValuesAffectingName() { return {IncomeKey.name(), EnvelopeKey.name()}; }
    static QStringList keyPathsForValuesAffectingOrder() { return {EnvelopeKey.name()}; }

    // Primary budget's first, then by budget order.
    static bool precedesInFundingOrder(const ManagedFundingSourceObject *a,
                                       const ManagedFundingSourceObject *b);
    static void sortInFundingOrder(QList<ManagedFundingSourceObject *> &sources);

    // Refuses a negative amount and one above the income's.
    bool validateAmount(QVariant &value, Error *error) const;
    bool validateValue(QVariant &value, const QString &key, Error *error) override;
    // The limits guard edits; a stored share the income has since moved past must not make the
    // whole document unsaveable.
    bool validateForInsert(Error *error) override;
    bool validateForUpdate(Error *error) override;
    // The funding source of that unique name; raises when there is none.
    static ManagedFundingSourceObject *retrieveEntity(const QString &entityName, const QString &name,
                                                      ObjectContext *context);

    // `amount` by key runs the rebalancing setter, as an edit in a list does.
    static const KeyTable<ManagedFundingSourceObject> &keyTable();
    void setValue(const QVariant &value, const QString &key) override;
    QVariant value(const QString &key) const override;

    void awakeFromInsert() override;

    // ---- within a run ----
    // What this funding gave its capped budget on a day, so that a re-run of the day after a
    // rollback gives the same without using the cap twice. Kept per funding source: a second
    // income on the same day is granted from what room is left, never the first one's figure.
    std::optional<Decimal> grantOnDate(const QDate &date) const;
    void recordGrant(const Decimal &amount, const QDate &date) { m_grants.insert(date, amount); }
    void clearGrants() { m_grants.clear(); }

private:
    void takeFromOthers(Decimal need);

    bool m_validatingForSave = false;
    QHash<QDate, Decimal> m_grants;
};
