#pragma once

#include "platform/Decimal.h"
#include "platform/Error.h"
#include "platform/Observable.h"
#include "platform/store/AttributeValues.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ObjectId.h"
#include "platform/store/OrderedObjectSet.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class ObjectContext;

// The base of every stored object. Values live in a copy-on-write block by attribute index
// (AttributeValues), relationships in a vector by relationship index (a to-one is a pointer, a
// to-many an OrderedObjectSet). The context owns its objects: never delete one yourself.
//
// Values as QVariant: attributes hold the type of their kind (QString, qint64, bool, Decimal,
// QDate, QDateTime, QByteArray, double, any QVariant for Transformable), an invalid QVariant for a
// missing value. A to-one answers QVariant::fromValue<ManagedObject *>(p) (null pointer when
// empty); a to-many answers a QVariantList of ManagedObject * in the set's order.
//
// Setting through setValue / setAttributeValue / setToOne / addObjectToMany announces the change
// to observers, registers its undo with the context, keeps inverses consistent on both sides and
// marks the object updated. The primitive forms do none of that.
//
// A stored object is also an Observer, so owners can watch their parts (observeObject).
class ManagedObject : public Observable, public Observer
{
public:
    ManagedObject();
    ~ManagedObject() override;

    const EntityDescription *entity() const { return m_entity; }
    ObjectContext *context() const { return m_context; }
    ObjectId objectId() const { return m_id; }

    bool isInserted() const;
    bool isUpdated() const; // has changes against the last saved (or merged) state
    bool isDeleted() const;
    bool hasChanges() const { return isInserted() || isUpdated() || isDeleted(); }

    // ---- keyed access; subclasses may answer computed keys by overriding these ----
    virtual QVariant value(const QString &key) const;
    virtual void setValue(const QVariant &value, const QString &key);
    // Reached by value()/setValue() for a key the entity lacks; throws UndefinedKeyException.
    virtual QVariant valueForUndefinedKey(const QString &key) const;
    virtual void setValueForUndefinedKey(const QVariant &value, const QString &key);
    // Dotted paths; a to-many step turns the rest of the path into a list (flattened, in order).
    QVariant valueForKeyPath(const QString &keyPath) const;
    void setValueForKeyPath(const QVariant &value, const QString &keyPath);

    // No undo, no notices, no inverse upkeep, no change tracking: for setters and loaders.
    QVariant primitiveValue(const QString &key) const;
    void setPrimitiveValue(const QVariant &value, const QString &key);

    // ---- fast access by index (take indexes once from the EntityDescription) ----
    const QVariant &attributeValue(int index) const { return m_values[size_t(index)]; }
    void setAttributeValue(int index, const QVariant &value); // with notices, undo and tracking
    const QVariant &primitiveAttributeValue(int index) const { return m_values[size_t(index)]; }
    void setPrimitiveAttributeValue(int index, const QVariant &value);
    bool isNull(int index) const { return !m_values[size_t(index)].isValid(); }
    Decimal decimalValue(int index) const; // missing gives 0
    QDate dateValue(int index) const;      // missing gives a null QDate
    QDateTime dateTimeValue(int index) const;
    int intValue(int index) const; // missing gives 0
    int64_t int64Value(int index) const;
    bool boolValue(int index) const;
    double doubleValue(int index) const;
    QString stringValue(int index) const;
    QByteArray dataValue(int index) const;

    ManagedObject *toOne(int relationshipIndex) const;
    const OrderedObjectSet &toMany(int relationshipIndex) const; // an empty set when none
    void setToOne(int relationshipIndex, ManagedObject *target);
    void addObjectToMany(int relationshipIndex, ManagedObject *object);
    void removeObjectFromMany(int relationshipIndex, ManagedObject *object);
    void addObjectToMany(ManagedObject *object, const QString &key);
    void removeObjectFromMany(ManagedObject *object, const QString &key);
    // Tracked for saving and with the inverse kept, but without undo or notices (for copies).
    void setPrimitiveToOne(int relationshipIndex, ManagedObject *target);

    // ---- change tracking ----
    // Keys whose values differ from the last saved state, with their current values.
    QVariantMap changedValues() const;
    // The last saved values of the given keys (all keys when empty).
    QVariantMap committedValues(const QStringList &keys = {}) const;
    QVariant committedValue(int attributeIndex) const;
    bool hasChangedKey(const QString &key) const;
    // Whether anything the file keeps of this object differs from it: a stored attribute, a
    // to-one or a many-to-many. Transient values and the to-many side of a one-to-many (kept in
    // the other side's rows) do not count, and nothing large is copied to find out.
    bool hasStoredChanges() const;

    // ---- lifecycle hooks ----
    virtual void awakeFromInsert() {}
    virtual void awakeFromFetch() {}
    // Instead of awakeFromFetch on an object copied into a report context, while the source (its
    // counterpart in the context copied, locked) is still at hand: derived state that the source
    // already holds may be taken from it rather than computed again.
    virtual void awakeFromCopy(const ManagedObject &source) { awakeFromFetch(); }

    // ---- owners of derived figures ----
    // What relatedObjectWillChange() is told about.
    enum class RelatedChange { Attribute, Link, State, Released };

    // ---- validation ----
    // Per key: may replace the value in the slot; returns false and chains a message onto *error
    // (Error::errorByAppendingMessage) when the value is refused. The base refuses a missing value
    // of a non-optional attribute or to-one.
    virtual bool validateValue(QVariant &value, const QString &key, Error *error);
    // Run validateValue over every property; replaced values are stored when the whole save passes.
    virtual bool validateForInsert(Error *error);
    virtual bool validateForUpdate(Error *error);
    // Refuses while a Deny relationship still holds objects.
    virtual bool validateForDelete(Error *error);

    QVariant observedValueForKeyPath(const QString &keyPath) const override;

protected:
    // Told before an object related to this one changes: one that points at this object with a
    // to-one (an attribute of it, one of its links, or its inserted or deleted state), or one that
    // joins or leaves one of this object's to-many relationships. Undo, rollback and merges pass
    // here too. An owner that keeps figures derived from its parts marks them stale. For an
    // Attribute change `propertyIndex` is the part's attribute; for a Link change it is the
    // part's to-one that changes while it still points here, and -1 when the object joins or
    // leaves this one (a to-many of this object, or a to-one of the object now set to this one).
    // A Released object is about to be freed and must be forgotten. A null object means anything
    // may have changed.
    virtual void relatedObjectWillChange(ManagedObject *object, RelatedChange change, int propertyIndex) {}

private:
    friend class ObjectContext;
    friend class SqliteStore;
    friend class StoreLoader;
    // The last saved values, kept only while the object has changes.
    struct Snapshot
    {
        AttributeValues values; // shared with the object's own until either is written
        std::vector<QList<ManagedObject *>> relationships; // a to-one as a list of at most one
    };
    enum : uint8_t { StateInserted = 1, StateDeleted = 2, StateRegistered = 4, StateUpdated = 8 };
    // How a low-level change is made: tracked for saving, registered for undo, announced.
    enum : int { Silent = 0, TrackBit = 1, UndoBit = 2, NoticeBit = 4, Full = 7 };

    // A to-many's members as the QVariantList that keyed reads answer.
    static QVariant listValue(const QList<ManagedObject *> &objects);
    void attach(ObjectContext *context, const EntityDescription *entity, ObjectId id);
    // Attaches a copy of `source`: its entity, id and values, no links yet.
    void attachCopy(ObjectContext *context, const ManagedObject &source);
    void ensureSnapshot();
    void markUpdated();
    // Tells the objects this one points at with a to-one that it is about to change.
    void announceChangeToOwners(RelatedChange change, int propertyIndex = -1);
    void beforeChange(const QString &key, int mode, std::function<void()> undo);
    void storeToOne(int index, ManagedObject *target, int mode);
    void insertIntoMany(int index, ManagedObject *object, qsizetype at, int mode);
    bool takeFromMany(int index, ManagedObject *object, int mode);
    void linkToOne(int index, ManagedObject *target, int mode);
    void linkToMany(int index, ManagedObject *object, int mode);
    void unlinkToMany(int index, ManagedObject *object, int mode);
    static void unlinkInverse(ManagedObject *holder, const RelationshipDescription *inverse,
                              ManagedObject *from, int mode);
    void checkDestination(const RelationshipDescription *relationship, const ManagedObject *target) const;
    bool validateProperties(Error *error);
    void applyDefaults(bool transientOnly);
    // The model defaults of an entity's transient attributes, in their stored form, taken once for
    // many objects of that entity (a report copy), and what puts them back in place.
    using TransientDefaults = std::vector<std::pair<size_t, QVariant>>;
    static TransientDefaults transientDefaults(const EntityDescription *entity);
    void resetTransients(const TransientDefaults &defaults);
    void restoreSnapshot();

    ObjectContext *m_context = nullptr;
    const EntityDescription *m_entity = nullptr;
    ObjectId m_id;
    AttributeValues m_values;
    std::vector<void *> m_relationships; // ManagedObject * or OrderedObjectSet *, by kind
    std::unique_ptr<Snapshot> m_snapshot;
    uint32_t m_slot = 0; // position in the context's list of its entity
    uint8_t m_state = 0;
};

Q_DECLARE_METATYPE(ManagedObject *)
