#pragma once

#include "foundation/AdvancingProxyDictionary.h"
#include "foundation/ExportableObject.h"
#include "foundation/RepeatDateObject.h"
#include "platform/Decimal.h"
#include "platform/store/FetchRequest.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <optional>

class ObjectContext;

// The base of every scheduled item: incomes, expenses, transfers, accounts and debts. It adds
// what a simulation run needs of each item (the event contract and the order of simultaneous
// events), the catch-up of missed occurrences, the shared fetch helpers, activity and automatic
// archiving, colours, name and link checks, and interest compounded over the item's own schedule.
class ActionObject : public RepeatDateObject, public ExportableObject
{
public:
    static inline const PropertyKey ColorDataKey{"colorData"};
    static inline const PropertyKey UrlKey{"url"};
    static inline const PropertyKey RecentActionKey{"recentAction"};
    static inline const PropertyKey LastAppliedDateKey{"lastAppliedDate"};
    static inline const PropertyKey CreatedTransactionsKey{"createdTransactions"};
    static inline const QString AccountKey = QStringLiteral("account");

    // Report rows as the simulation produces them.
    using ReportRows = QList<QVariantMap>;

    static QString entityName();

    QByteArray colorData() const { return dataOf(ColorDataKey); }
    // A colour written here directly is not seen by an object that has already decoded its own.
    void setColorData(const QByteArray &data)
    {
        setAttribute(ColorDataKey, data.isNull() ? QVariant() : QVariant(data));
    }
    QString url() const { return stringOf(UrlKey); }
    void setUrl(const QString &url) { setString(UrlKey, url); }
    bool recentAction() const { return boolOf(RecentActionKey); }
    void setRecentAction(bool recent) { setBool(RecentActionKey, recent); }
    QDate lastAppliedDate() const { return dateOf(LastAppliedDateKey); }
    void setLastAppliedDate(const QDate &date) { setDate(LastAppliedDateKey, date); }
    QList<ManagedObject *> createdTransactions() const;

    // ---- colours ----
    // Decoded from colorData once and kept; black when none is stored.
    QColor color() const;
    void setColor(const QColor &color);
    static QByteArray archivedColor(const QColor &color);
    static std::optional<QColor> colorFromArchive(const QByteArray &data);
    // A new place in the list gives an item without a colour the palette colour of that place.
    void setOrder(int order) override;

    // ---- the simulation contract ----
    // Moves the money of the occurrence on `date` and answers its report rows. `sortOrder` is the
    // plan number; raises the program's exceptions on a shortfall.
    virtual ReportRows performActionOnDate(const QDate &date, int sortOrder, const QVariantMap &options);
    // The date of the item's next event: where the occurrence was moved to, else the next date.
    QDate eventDate() const;
    // Negative when this item's event comes first: by event date, then class rank, then
    // sortSpecificallyAtObjectLevel.
    int sortForReportingPurposes(const ActionObject &other) const;
    // The tie-break on one day within one kind: by name.
    virtual int sortSpecificallyAtObjectLevel(const ActionObject &other) const;
    // Account 0, Income 1, Transfer 2, Expense 3, Debt 4; nothing for other entities.
    static std::optional<int> classRank(const QString &entityName);
    std::optional<int> classRank() const;
    // Answers "classRank" by key, so the ledger's sort by creator.classRank works through key paths.
    QVariant valueForUndefinedKey(const QString &key) const override;
    // Whether the item still takes part in a run.
    virtual bool isActive() const;
    // Whether the archive pass should archive it: it archives itself automatically and its rule
    // has ended.
    virtual bool shouldBeArchived() const;
    virtual QColor activeColor() const;
    QString tooltip() const override;

    virtual QString accountName() const;
    virtual QString eventName() const { return name(); }
    virtual QString transactionEventName() const { return name(); }
    QString entityPlusName() const;
    virtual Decimal transactionAmount() const { return Decimal(); }
    virtual QStringList associatedAccounts() const { return {accountName()}; }
    virtual bool canSetReportVisibility() const { return true; }
    // Every object of this item's entity in its context, this one included, in order.
    QList<ManagedObject *> retrieveOthersLikeMe() const;

    // Set after a rollback so that the saved balance history is cut at the next save.
    bool futureImperfect() const { return m_futureImperfect; }
    void setFutureImperfect(bool imperfect) { m_futureImperfect = imperfect; }

    // ---- compounding ----
    // The periodic interest on `principal` at the yearly percentage `rate` over this item's own
    // schedule, rounded to cents. `compounding` keys the cache only. Remembered per object.
    Decimal interestFromCompoundingPrincipal(const Decimal &principal, const std::optional<Decimal> &rate,
                                             int compounding);
    // The item's occurrences per year.
    // One period's interest on `principal` at the yearly percentage `rate`, rounded to cents: the
    // rule itself, which the cache above remembers.
    static Decimal periodicInterest(const Decimal &principal, const Decimal &rate, const Decimal &periods);
    Decimal multiplierForCompounding() const;
    const QHash<QString, Decimal> &compoundCache() const { return m_compoundCache; }
    void setCompoundCache(QHash<QString, Decimal> cache) { m_compoundCache = std::move(cache); }

    // ---- catch-up to today ----
    // The advancing rows of every occurrence from the next date up to and including today; the
    // item itself does not move.
    virtual AdvancingRows makeCurrent();
    // The rows of one occurrence.
    virtual AdvancingRows advancingCallbackWithDateInfo(const DateInfo &dateInfo);
    // Sent once before the catch-up walk.
    virtual void prepareToAdvance() {}
    static constexpr int MaximumCatchUpOccurrences = 367;
    static QString catchUpTitle();
    static QString catchUpMessage(const QString &eventName, const QString &dateText);

    // The earliest next date among that entity's items whose `accountKey` is the account; the
    // distant future when there is none.
    static QDate nextDateForAccount(const QString &entityName, const ManagedObject *account,
                                    ObjectContext *context, const QString &accountKey = AccountKey);
    // The latest occurrence on or before `date` among that entity's items for the account; `date`
    // itself when there is none.
    static QDate lastDateBefore(const QDate &date, const QString &entityName, const ManagedObject *account,
                                ObjectContext *context, const QString &accountKey = AccountKey);

    // ---- export ----
    QStringList exportHeaders() const override;
    QString exportSectionHeader() const override;
    QStringList exportColumns() const override;
    static QString allExportStringForEntity(const QString &entityName, ObjectContext *context,
                                            bool withSectionHeader, const Predicate &predicate = {});
    static QString allPrintStringForEntity(const QString &entityName, ObjectContext *context,
                                           const Predicate &predicate = {});

    // ---- validation ----
    // Names are unique within an entity; a link gets a web scheme when it has none.
    bool validateName(QVariant &value, Error *error) const;
    static bool validateUrl(QVariant &value, Error *error);
    bool validateValue(QVariant &value, const QString &key, Error *error) override;

    // ---- what depends on what, for observers ----
    static QStringList keyPathsForValuesAffectingRepeatRules();
    static QStringList keyPathsForValuesAffectingAllDaysInMonth();
    static QStringList keyPathsForValuesAffectingActiveColor();

    // ---- fetch helpers: every fetch of the model that is not a template ----
    // The thread's cached request for the entity in that context, sorted by order; null without a
    // context.
    static std::shared_ptr<const FetchRequest> entityFetchRequestForEntity(const QString &entityName,
                                                                           ObjectContext *context);
    static QList<ManagedObject *> retrieveAllFromContext(ObjectContext *context);
    static QList<ManagedObject *> retrieveEntitiesNamed(const QString &entityName, ObjectContext *context);
    static QList<ManagedObject *> retrieveEntitiesNamed(const QString &entityName, ObjectContext &context)
    {
        return retrieveEntitiesNamed(entityName, &context);
    }
    static QList<ManagedObject *> retrieveEntitiesNamed(const QString &entityName, ObjectContext *context,
                                                        const Predicate &predicate);
    static QList<ManagedObject *> retrieveEntitiesNamed(const QString &entityName, ObjectContext *context,
                                                        const Predicate &predicate,
                                                        const QList<SortDescriptor> &sortDescriptors);
    // Under the context's lock. A failed fetch raises an "NSException" after unlocking.
    static QList<ManagedObject *> retrieveEntitiesUsingFetchRequest(const FetchRequest *request,
                                                                    ObjectContext *context);
    // "name == $NAME", built once per thread.
    static const Predicate &entityNamePredicate();
    // The first object in order of that entity with that name; raises "Cannot find %1 named %2"
    // when there is none. Null without a context.
    static ManagedObject *retrieveEntity(const QString &entityName, const QString &name,
                                         ObjectContext *context);

    void awakeFromInsert() override;

    static QString uniqueNameMessage(const QString &entityName, const QString &name);
    static inline const QString InactiveTooltip = QStringLiteral("This object is inactive");
    static inline const QString ArchivedInactiveTooltip =
        QStringLiteral("This object is archived and inactive");

protected:
    void setUpFetched() override;

private:
    mutable std::optional<QColor> m_color;
    QHash<QString, Decimal> m_compoundCache;
    bool m_futureImperfect = false;
};
