#pragma once

#include "foundation/PropertyKey.h"
#include "platform/store/KeyTable.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/SortDescriptor.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <memory>
#include <optional>

class DocumentServices;

// The base of every stored entity class. The traits (ordered, named, archivable) come from the
// entity's properties, not from the class, so one base serves every entity.
class ManagedCorvalenObject : public ManagedObject
{
public:
    static inline const PropertyKey NameKey{"name"};
    static inline const PropertyKey OrderKey{"order"};
    static inline const PropertyKey ArchivedKey{"archived"};
    static inline const PropertyKey AutoArchiveKey{"autoArchive"};

    // Copy options and their defaults.
    static inline const QString IncludeTransientOption = QStringLiteral("includeTransient");   // YES
    static inline const QString IncludeUpdatesOption = QStringLiteral("includeUpdates");       // YES
    static inline const QString IncludeAllOption = QStringLiteral("includeAll");               // NO
    static inline const QString CopyAttributesOption = QStringLiteral("copyAttributes");       // all
    static inline const QString CopyRelationshipsOption = QStringLiteral("copyRelationships"); // all
    static inline const QString MissingCounterpartReason =
        QStringLiteral("Whle trying to copy relationships - could not find related object");

    using InsertedObjectMapping = QHash<ObjectId, ObjectId>;

    ManagedCorvalenObject() = default;
    // Tells the observer first, so it never holds on to a dead part.
    ~ManagedCorvalenObject() override;

    // Looked up on every use: a document can close while its objects live on in a scratch copy.
    DocumentServices *document() const;
    bool inReportObjectContext() const;

    virtual void prepForROC() {}
    virtual QString qifString() const { return {}; }

    // At most one stored object observes this one (an owner watching its part).
    ManagedCorvalenObject *observer() const { return m_observer; }
    void setObserver(ManagedCorvalenObject *observer);
    virtual void startObserving(ManagedCorvalenObject *object);
    virtual void stopObserving(ManagedCorvalenObject *object);

    // Sent by whoever creates the object; subclasses add their default parts and settings.
    virtual void setDefaultOrder();
    void createOrder();
    virtual int suggestOrder() const;
    virtual QString defaultName() const;

    // The archive colour of that row for an archived object; nothing otherwise.
    virtual std::optional<QColor> rowColorAtIndex(int row, bool inOutlineView) const;
    virtual QString tooltip() const { return {}; }

    virtual bool canBeArchivedWithReason(QString *reason) const;
    virtual bool canBeUnarchivedWithReason(QString *reason) const;
    bool isArchivableObject() const;
    bool isOrderedObject() const;
    bool isNamedObject() const;
    bool isArchivedObject() const;
    virtual void setArchived(bool archived);

    QString name() const;
    void setName(const QString &name);
    int order() const;
    virtual void setOrder(int order);
    bool archived() const;
    bool autoArchive() const;
    void setAutoArchive(bool autoArchive);

    void addObject(ManagedObject *object, const QString &toManyKey);
    void removeObject(ManagedObject *object, const QString &toManyKey);
    template <class T> static QList<T *> unarchivedObjectsInArray(const QList<T *> &objects);
    template <class T>
    static QList<T *> &unarchivedObjectsInArray(const QList<T *> &objects, QList<T *> &target);

    // Ascending by order; built once per thread.
    static const QList<SortDescriptor> &descriptorToSortInOrder();

    // Bringing changes of a counterpart in another context of the same file into this object.
    void copyAttributesFromObject(const ManagedObject &source, const QVariantMap &options = {});
    void copyRelationshipsFromObject(const ManagedObject &source, const InsertedObjectMapping &mapping,
                                     const QVariantMap &options = {});

    // Setting `archived` by key runs setArchived, as any other way of archiving does.
    static const KeyTable<ManagedCorvalenObject> &keyTable();
    void setValue(const QVariant &value, const QString &key) override;
    QVariant valueForUndefinedKey(const QString &key) const override;
    // Fills a missing value with the model default before the ordinary checks.
    bool validateValue(QVariant &value, const QString &key, Error *error) override;

protected:
    // One more than the highest order among the siblings, this object left out; 0 without siblings.
    int nextOrderAmong(const QList<ManagedObject *> &siblings) const;

    int attributeIndex(const PropertyKey &key) const { return key.attribute(entity()); }
    int relationshipIndex(const PropertyKey &key) const { return key.relationship(entity()); }

    Decimal decimalOf(const PropertyKey &key) const { return decimalValue(attributeIndex(key)); }
    std::optional<Decimal> optionalDecimalOf(const PropertyKey &key) const;
    QDate dateOf(const PropertyKey &key) const { return dateValue(attributeIndex(key)); }
    int intOf(const PropertyKey &key) const { return intValue(attributeIndex(key)); }
    bool boolOf(const PropertyKey &key) const { return boolValue(attributeIndex(key)); }
    QString stringOf(const PropertyKey &key) const { return stringValue(attributeIndex(key)); }
    QByteArray dataOf(const PropertyKey &key) const { return dataValue(attributeIndex(key)); }
    bool isMissing(const PropertyKey &key) const { return isNull(attributeIndex(key)); }

    void setAttribute(const PropertyKey &key, const QVariant &value)
    {
        setAttributeValue(attributeIndex(key), value);
    }
    void setDecimal(const PropertyKey &key, const Decimal &value)
    {
        setAttribute(key, QVariant::fromValue(value));
    }
    void setOptionalDecimal(const PropertyKey &key, const std::optional<Decimal> &value);
    void setDate(const PropertyKey &key, const QDate &value);
    void setInt(const PropertyKey &key, int value) { setAttribute(key, QVariant::fromValue(qint64(value))); }
    void setBool(const PropertyKey &key, bool value) { setAttribute(key, QVariant(value)); }
    void setString(const PropertyKey &key, const QString &value);
    // For load-time fix-ups: no undo, no notices, not a change to save.
    void setPrimitive(const PropertyKey &key, const QVariant &value)
    {
        setPrimitiveAttributeValue(attributeIndex(key), value);
    }

    template <class T> T *toOneOf(const PropertyKey &key) const
    {
        return dynamic_cast<T *>(toOne(relationshipIndex(key)));
    }
    void setToOneOf(const PropertyKey &key, ManagedObject *target)
    {
        setToOne(relationshipIndex(key), target);
    }
    template <class T> QList<T *> toManyOf(const PropertyKey &key) const
    {
        QList<T *> result;
        for (ManagedObject *object : toMany(relationshipIndex(key)))
            if (T *typed = dynamic_cast<T *>(object))
                result.append(typed);
        return result;
    }

private:
    ManagedCorvalenObject *m_observer = nullptr;
    // The parts this object observes, so that its going away cuts their link too.
    std::unique_ptr<QSet<ManagedCorvalenObject *>> m_observedParts;
};

template <class T> QList<T *> ManagedCorvalenObject::unarchivedObjectsInArray(const QList<T *> &objects)
{
    QList<T *> result;
    return unarchivedObjectsInArray(objects, result);
}

template <class T>
QList<T *> &ManagedCorvalenObject::unarchivedObjectsInArray(const QList<T *> &objects, QList<T *> &target)
{
    for (T *object : objects)
        if (!object->isArchivedObject())
            target.append(object);
    return target;
}
