#pragma once

#include "platform/Observable.h"

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class DocumentServices;
class ManagedObject;

// One row of the advance sheet: a due occurrence (or one effect of it) that the user may move to
// another day or withhold before it becomes a ledger transaction. The item fills the row; the
// document adds itself and the authorize and editable flags.
class AdvancingProxyDictionary : public Observable
{
public:
    // Written by the item.
    static inline const QString ObjectKey = QStringLiteral("object"); // ManagedObject *
    static inline const QString DateKey = QStringLiteral("date");     // QDate
    static inline const QString AccountKey = QStringLiteral("account");
    static inline const QString AmountKey = QStringLiteral("amount"); // Decimal
    static inline const QString EventKey = QStringLiteral("event");
    static inline const QString ColorKey = QStringLiteral("color"); // QColor
    static inline const QString CreditKey = QStringLiteral("credit");
    static inline const QString DebtOnlyKey = QStringLiteral("debtOnly");
    static inline const QString DebtCreditKey = QStringLiteral("debtCredit");
    // Written by the document.
    static inline const QString DocumentKey = QStringLiteral("document"); // DocumentServices *
    static inline const QString AuthorizeKey = QStringLiteral("authorize");
    static inline const QString EditableKey = QStringLiteral("editable");

    explicit AdvancingProxyDictionary(QVariantMap dictionary = {}) : m_dictionary(std::move(dictionary)) {}
    static std::shared_ptr<AdvancingProxyDictionary> proxyDictionaryWithDictionary(QVariantMap dictionary);

    const QVariantMap &dictionary() const { return m_dictionary; }
    void setDictionary(QVariantMap dictionary) { m_dictionary = std::move(dictionary); }

    QVariant objectForKey(const QString &key) const { return m_dictionary.value(key); }
    QVariant value(const QString &key) const { return m_dictionary.value(key); }
    void setObject(const QVariant &value, const QString &key) { setValue(value, key, true); }
    // With cascade, a new date or authorization also goes to the document's other rows of the same
    // owner that were on the same day, so one occurrence is never half moved or half withheld.
    void setValue(const QVariant &value, const QString &key, bool cascade = true);

    ManagedObject *object() const;
    DocumentServices *document() const;
    QDate date() const { return value(DateKey).toDate(); }

    // Whose occurrence the row belongs to: a planned transaction's creator, a debt line item's
    // debt, otherwise the row's object itself.
    ManagedObject *owner() const;

    QVariant observedValueForKeyPath(const QString &keyPath) const override { return value(keyPath); }

private:
    QVariantMap m_dictionary;
};

using AdvancingRows = QList<std::shared_ptr<AdvancingProxyDictionary>>;

Q_DECLARE_OPAQUE_POINTER(DocumentServices *)
Q_DECLARE_METATYPE(DocumentServices *)
