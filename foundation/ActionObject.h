#pragma once

#include "foundation/RepeatDateObject.h"

#include <QByteArray>
#include <QColor>

class ObjectContext;

// The base of every scheduled item: incomes, expenses, transfers, accounts and debts. Its
// simulation contract and advancing are added on top of these stored fields.
class ActionObject : public RepeatDateObject
{
public:
    static inline const PropertyKey ColorDataKey{"colorData"};
    static inline const PropertyKey UrlKey{"url"};
    static inline const PropertyKey RecentActionKey{"recentAction"};
    static inline const PropertyKey LastAppliedDateKey{"lastAppliedDate"};
    static inline const PropertyKey CreatedTransactionsKey{"createdTransactions"};

    static QString entityName();

    QByteArray colorData() const { return dataOf(ColorDataKey); }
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

    // The item's colour, archived in colorData; black when none is stored.
    QColor color() const;
    void setColor(const QColor &color);
    static QByteArray archivedColor(const QColor &color);
    static std::optional<QColor> colorFromArchive(const QByteArray &data);

    // A new place in the list gives an item without a colour the palette colour of that place.
    void setOrder(int order) override;

protected:
    void setUpFetched() override;

    // Every object of that entity (sub-entities included) in the context, ascending by order,
    // read under the context's lock.
    static QList<ManagedObject *> retrieveEntitiesNamed(const QString &entityName, ObjectContext &context);
};
