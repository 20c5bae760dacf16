/*
 * Holds one object's attribute values and relationship pointers and routes reads and writes to
 * them. Keyed calls turn a name into an index and go on to the indexed methods. An ordinary
 * attribute write coerces the value, announces the change, registers its undo, takes a snapshot
 * and only then stores; primitive writes skip the undo and the key notifications. Validation
 * reports failures and queues altered values on the context, and restoreSnapshot() puts back the
 * state held before the changes.
 */
#include "platform/store/ManagedObject.h"

#include "platform/CborArchive.h"
#include "platform/Exception.h"
#include "platform/store/ObjectContextPrivate.h"
#include "platform/store/UndefinedKeyException.h"

#include <QSet>
#include <QTimeZone>

namespace {

using Type = AttributeDescription::Type;

// Being noreturn, it lets coerce() end in this call without a return value.
[[noreturn]] void badValue(const EntityDescription *entity, const AttributeDescription *attribute,
                           const QVariant &value)
{
    throw Exception(QStringLiteral("NSInvalidArgumentException"),
                    QStringLiteral("Unacceptable type of value for attribute %1.%2 (%3): %4")
                        .arg(entity->name(), attribute->name, AttributeDescription::typeName(attribute->type),
                             QString::fromLatin1(value.metaType().name())));
}

// Bool counts as integral, so true stored in an Integer attribute becomes 1. Floating-point values
// do not, so 3.0 offered to an Integer attribute is refused instead of rounded.
bool isIntegral(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Values are kept in one representation per type, so typed reads and comparisons stay cheap.
QVariant coerce(const EntityDescription *entity, const AttributeDescription *attribute, const QVariant &value)
{
    // An invalid variant means a missing value and passes for every type; whether the attribute
    // may stay empty is decided by validateValue().
    if (!value.isValid())
        return value;
    const QMetaType type = value.metaType();
    switch (attribute->type) {
    case Type::String:
        if (type == QMetaType::fromType<QString>())
            return value;
        break;
    case Type::Integer:
        if (type == QMetaType::fromType<qint64>())
            return value;
        // An int 7 becomes a qint64 7, so that later comparisons meet one type only.
        if (isIntegral(value))
            return QVariant::fromValue<qint64>(value.toLongLong());
        break;
    case Type::Boolean:
        if (type == QMetaType::fromType<bool>())
            return value;
        // Any nonzero number is true, so 2 is stored as true.
        if (isIntegral(value))
            return QVariant(value.toLongLong() != 0);
        break;
    case Type::Decimal:
        if (type == QMetaType::fromType<Decimal>())
            return value;
        if (isIntegral(value))
            return QVariant::fromValue(Decimal(int64_t(value.toLongLong())));
        // Text is accepted only if it parses completely as far as Decimal::fromString() is
        // concerned; otherwise it falls through to the exception.
        if (type == QMetaType::fromType<QString>()) {
            if (std::optional<Decimal> parsed = Decimal::fromString(value.toString()))
                return QVariant::fromValue(*parsed);
        }
        break;
    case Type::Date:
        if (type == QMetaType::fromType<QDate>())
            return value;
        // The day is taken in UTC: 00:30 at two hours ahead of UTC is 22:30 of the previous day,
        // and that earlier date is stored.
        if (type == QMetaType::fromType<QDateTime>())
            return QVariant(value.toDateTime().toUTC().date());
        break;
    case Type::DateTime:
        if (type == QMetaType::fromType<QDateTime>())
            return value;
        // Midnight UTC matches the conversion in the other direction, so a date turned into a
        // date-time and back is the same day.
        if (type == QMetaType::fromType<QDate>())
            return QVariant(value.toDate().startOfDay(Qt::UTC));
        break;
    case Type::Data:
        if (type == QMetaType::fromType<QByteArray>())
            return value;
        break;
    case Type::Double:
        if (type == QMetaType::fromType<double>())
            return value;
        if (isIntegral(value) || type == QMetaType::fromType<float>())
            return QVariant(value.toDouble());
        if (type == QMetaType::fromType<Decimal>())
            return QVariant(value.value<Decimal>().toDouble());
        break;
    case Type::Transformable:
        // Taken as it is; whether it can be archived is checked in validateValue().
        return value;
    }
    badValue(entity, attribute, value);
}

QList<ManagedObject *> objectsOf(const QVariant &value)
{
    // Accepts a typed object list, a single object or a general variant list. A null single
    // object, and list elements that hold no object, are left out, so a missing value gives an
    // empty list.
    QList<ManagedObject *> objects;
    if (!value.isValid())
        return objects;
    if (value.metaType() == QMetaType::fromType<QList<ManagedObject *>>())
        return value.value<QList<ManagedObject *>>();
    if (value.metaType() == QMetaType::fromType<ManagedObject *>()) {
        if (ManagedObject *object = value.value<ManagedObject *>())
            objects.append(object);
        return objects;
    }
    for (const QVariant &element : value.toList()) {
        if (ManagedObject *object = element.value<ManagedObject *>())
            objects.append(object);
    }
    return objects;
}

// Whether storing `incoming` over `held` would leave the slot as it is.
bool sameValue(const QVariant &held, const QVariant &incoming)
{
    // The type test is needed because QVariant compares numbers across types: int 1 and double 1.0
    // would otherwise count as the same stored value.
    return held.isValid() == incoming.isValid() && held.metaType() == incoming.metaType() && held == incoming;
}

const OrderedObjectSet &emptySet()
{
    // One shared instance lets toMany() return a reference even where no set was ever allocated.
    static const OrderedObjectSet empty;
    return empty;
}

} // namespace

QVariant ManagedObject::listValue(const QList<ManagedObject *> &objects)
{
    QVariantList list;
    list.reserve(objects.size());
    for (ManagedObject *object : objects)
        list.append(QVariant::fromValue(object));
    return list;
}

ManagedObject::ManagedObject() = default;

ManagedObject::~ManagedObject()
{
    // To-many slots own their set, while to-one slots merely point at another object and must not
    // be deleted. An object that was never attached has no slots, so its entity is not touched.
    for (size_t i = 0; i < m_relationships.size(); ++i) {
        if (m_entity->relationships()[i]->toMany)
            delete static_cast<OrderedObjectSet *>(m_relationships[i]);
    }
}

void ManagedObject::attach(ObjectContext *context, const EntityDescription *entity, ObjectId id)
{
    m_context = context;
    m_entity = entity;
    m_id = id;
    // All values start out missing; the model defaults come from applyDefaults().
    m_values = AttributeValues(entity->attributes().size());
    m_relationships.assign(entity->relationships().size(), nullptr);
}

void ManagedObject::attachCopy(ObjectContext *context, const ManagedObject &source)
{
    m_context = context;
    m_entity = source.m_entity;
    m_id = source.m_id;
    // Shares the source's block until either side writes.
    m_values = source.m_values;
    // The slots are sized but left empty. Copying the raw pointers would make two objects own the
    // same to-many set, and both destructors would delete it.
    m_relationships.assign(source.m_relationships.size(), nullptr);
}

bool ManagedObject::isInserted() const
{
    return m_state & StateInserted;
}

bool ManagedObject::isUpdated() const
{
    // Insertion and deletion take precedence: a new object that is edited before saving counts as
    // inserted, not updated.
    return (m_state & StateUpdated) && !(m_state & (StateInserted | StateDeleted));
}

bool ManagedObject::isDeleted() const
{
    return m_state & StateDeleted;
}

// ---- keyed access ----

QVariant ManagedObject::value(const QString &key) const
{
    const int attribute = m_entity->attributeIndex(key);
    if (attribute >= 0)
        return m_values[size_t(attribute)];
    const int relationship = m_entity->relationshipIndex(key);
    if (relationship >= 0) {
        if (m_entity->relationships()[size_t(relationship)]->toMany)
            return listValue(toMany(relationship).toList());
        // An empty to-one yields a valid variant holding a null pointer, not an invalid variant,
        // so callers have to test the pointer.
        return QVariant::fromValue(toOne(relationship));
    }
    return valueForUndefinedKey(key);
}

void ManagedObject::setValue(const QVariant &value, const QString &key)
{
    const int attribute = m_entity->attributeIndex(key);
    if (attribute >= 0)
        return setAttributeValue(attribute, value);
    const int relationship = m_entity->relationshipIndex(key);
    if (relationship < 0)
        return setValueForUndefinedKey(value, key);
    if (!m_entity->relationships()[size_t(relationship)]->toMany)
        return setToOne(relationship, value.value<ManagedObject *>());
    const QList<ManagedObject *> wanted = objectsOf(value);
    // The new contents are applied as a difference. With A, B, C held and C, D wanted, A and B are
    // removed, then C and D are both passed to addObjectToMany().
    const QSet<ManagedObject *> keep(wanted.cbegin(), wanted.cend());
    // A separate list, because the removals change the set while the loop runs.
    const QList<ManagedObject *> current = toMany(relationship).toList();
    for (ManagedObject *object : current) {
        if (!keep.contains(object))
            removeObjectFromMany(relationship, object);
    }
    for (ManagedObject *object : wanted)
        addObjectToMany(relationship, object);
}

QVariant ManagedObject::valueForUndefinedKey(const QString &key) const
{
    throw UndefinedKeyException(m_entity ? m_entity->name() : QStringLiteral("(none)"), key);
}

void ManagedObject::setValueForUndefinedKey(const QVariant &, const QString &key)
{
    throw UndefinedKeyException(m_entity ? m_entity->name() : QStringLiteral("(none)"), key);
}

QVariant ManagedObject::valueForKeyPath(const QString &keyPath) const
{
    // Splits at the first dot and lets the next object resolve the rest, so "a.b.c" reads "a" here
    // and passes on "b.c". The word SELF stands for this object.
    const qsizetype dot = keyPath.indexOf(u'.');
    const QString first = dot < 0 ? keyPath : keyPath.left(dot);
    const QVariant head = first == QLatin1String("SELF")
                              ? QVariant::fromValue(const_cast<ManagedObject *>(this))
                              : value(first);
    if (dot < 0)
        return head;
    const QString rest = keyPath.mid(dot + 1);
    if (head.metaType() == QMetaType::fromType<ManagedObject *>()) {
        const ManagedObject *next = head.value<ManagedObject *>();
        // A null link ends the path with a missing value instead of an error.
        return next ? next->valueForKeyPath(rest) : QVariant();
    }
    if (head.metaType() == QMetaType::fromType<QVariantList>()) {
        // The rest of the path is read from each element and lists are flattened: two elements
        // answering [1, 2] and [3] give [1, 2, 3]. A missing value stays in the result as an
        // invalid entry, but elements that are no objects are skipped.
        QVariantList flattened;
        for (const QVariant &element : head.toList()) {
            const ManagedObject *next = element.value<ManagedObject *>();
            if (!next)
                continue;
            const QVariant part = next->valueForKeyPath(rest);
            if (part.metaType() == QMetaType::fromType<QVariantList>())
                flattened.append(part.toList());
            else
                flattened.append(part);
        }
        return flattened;
    }
    // A plain value has no keys of its own, so going further into it is an undefined key, while
    // going further into a missing value is just missing.
    return head.isValid() ? valueForUndefinedKey(rest) : QVariant();
}

void ManagedObject::setValueForKeyPath(const QVariant &value, const QString &keyPath)
{
    // Splits at the last dot, unlike the read: for "a.b.c" it reads "a.b" and sets "c" there. If
    // the front part leads to no single object, such as a null link or a list, nothing is written.
    const qsizetype dot = keyPath.lastIndexOf(u'.');
    if (dot < 0)
        return setValue(value, keyPath);
    ManagedObject *target = valueForKeyPath(keyPath.left(dot)).value<ManagedObject *>();
    if (target)
        target->setValue(value, keyPath.mid(dot + 1));
}

QVariant ManagedObject::primitiveValue(const QString &key) const
{
    const int attribute = m_entity->attributeIndex(key);
    if (attribute >= 0)
        return m_values[size_t(attribute)];
    const int relationship = m_entity->relationshipIndex(key);
    // Throws directly instead of going through valueForUndefinedKey(), so the answer comes from
    // stored properties alone.
    if (relationship < 0)
        throw UndefinedKeyException(m_entity->name(), key);
    if (m_entity->relationships()[size_t(relationship)]->toMany)
        return listValue(toMany(relationship).toList());
    return QVariant::fromValue(toOne(relationship));
}

void ManagedObject::setPrimitiveValue(const QVariant &value, const QString &key)
{
    const int attribute = m_entity->attributeIndex(key);
    if (attribute >= 0)
        return setPrimitiveAttributeValue(attribute, value);
    const int relationship = m_entity->relationshipIndex(key);
    if (relationship < 0)
        throw UndefinedKeyException(m_entity->name(), key);
    // Replaces this side's pointers only: no inverse is updated here, no undo is registered and no
    // key notification is sent. The caller has to keep the other side in step.
    announceChangeToOwners(RelatedChange::Link, relationship);
    relatedObjectWillChange(nullptr, RelatedChange::Link, -1);
    // Must come before the slot changes, or the snapshot would hold the new links.
    ensureSnapshot();
    markUpdated();
    const size_t i = size_t(relationship);
    if (!m_entity->relationships()[i]->toMany) {
        m_relationships[i] = value.value<ManagedObject *>();
        return;
    }
    auto *set = static_cast<OrderedObjectSet *>(m_relationships[i]);
    // Sets are allocated on first use; until then toMany() answers with the shared empty set.
    if (!set)
        m_relationships[i] = set = new OrderedObjectSet;
    set->clear();
    for (ManagedObject *object : objectsOf(value))
        set->append(object);
}

// ---- by index ----

void ManagedObject::setAttributeValue(int index, const QVariant &value)
{
    const AttributeDescription *attribute = m_entity->attributes()[size_t(index)];
    // Coercing first means an unacceptable value throws before anyone is told of a change, and the
    // comparison below sees both values in the same representation.
    QVariant stored = coerce(m_entity, attribute, value);
    const QVariant &held = m_values[size_t(index)];
    // Storing an equal value leaves no undo step and does not mark the object updated.
    if (sameValue(held, stored))
        return;
    announceChangeToOwners(RelatedChange::Attribute, index);
    willChangeValueForKey(attribute->name);
    // The old value is copied into the action, since the reference would show the new one after
    // the store. Running the action comes back through this method, which registers the opposite
    // change and so provides the redo. It holds a bare pointer, so the object must outlive it.
    if (m_context)
        m_context->d->registerUndo([this, index, old = held] { setAttributeValue(index, old); });
    // Taken while the old value is still in its slot, which is what restoreSnapshot() relies on.
    ensureSnapshot();
    markUpdated();
    m_values.set(size_t(index), std::move(stored));
    didChangeValueForKey(attribute->name);
}

void ManagedObject::setPrimitiveAttributeValue(int index, const QVariant &value)
{
    // Coerces as setAttributeValue() does. For a registered object even an equal value goes on to
    // be announced and marks the object updated.
    QVariant stored = coerce(m_entity, m_entity->attributes()[size_t(index)], value);
    // An object not yet in its context (being loaded or copied) tracks no changes, so storing the
    // value it already holds changes nothing its owners could have counted.
    if (!(m_state & StateRegistered) && sameValue(m_values[size_t(index)], stored))
        return;
    announceChangeToOwners(RelatedChange::Attribute, index);
    ensureSnapshot();
    markUpdated();
    m_values.set(size_t(index), std::move(stored));
}

// The typed readers turn a missing value into the type's default, such as zero, false or empty
// text; use value() to tell missing from zero.
Decimal ManagedObject::decimalValue(int index) const
{
    const QVariant &v = m_values[size_t(index)];
    return v.isValid() ? v.value<Decimal>() : Decimal();
}

QDate ManagedObject::dateValue(int index) const
{
    return m_values[size_t(index)].toDate();
}

QDateTime ManagedObject::dateTimeValue(int index) const
{
    return m_values[size_t(index)].toDateTime();
}

int ManagedObject::intValue(int index) const
{
    // Keeps only what fits an int: 4294967297 comes back as 1. Use int64Value() for wider numbers.
    return int(m_values[size_t(index)].toLongLong());
}

int64_t ManagedObject::int64Value(int index) const
{
    return m_values[size_t(index)].toLongLong();
}

bool ManagedObject::boolValue(int index) const
{
    return m_values[size_t(index)].toBool();
}

double ManagedObject::doubleValue(int index) const
{
    return m_values[size_t(index)].toDouble();
}

QString ManagedObject::stringValue(int index) const
{
    return m_values[size_t(index)].toString();
}

QByteArray ManagedObject::dataValue(int index) const
{
    return m_values[size_t(index)].toByteArray();
}

ManagedObject *ManagedObject::toOne(int relationshipIndex) const
{
    // The slot is untyped and the cast is not checked, so the index must belong to a to-one
    // relationship; toMany() has the matching demand.
    return static_cast<ManagedObject *>(m_relationships[size_t(relationshipIndex)]);
}

const OrderedObjectSet &ManagedObject::toMany(int relationshipIndex) const
{
    const auto *set = static_cast<const OrderedObjectSet *>(m_relationships[size_t(relationshipIndex)]);
    return set ? *set : emptySet();
}

// ---- validation ----

bool ManagedObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    // A key that is neither attribute nor relationship passes as optional. So does a to-many
    // relationship, which may be empty whatever its declaration says.
    bool optional = true;
    if (const AttributeDescription *attribute = m_entity->attribute(key))
        optional = attribute->optional;
    else if (const RelationshipDescription *relationship = m_entity->relationship(key))
        optional = relationship->optional || relationship->toMany;
    if (const AttributeDescription *attribute = m_entity->attribute(key);
        attribute && attribute->type == Type::Transformable && !attribute->encode && value.isValid()) {
        Error archiveError;
        // A trial run whose bytes are thrown away; an empty result means the archive refused the
        // value. Attributes with their own encoder are not tried.
        if (CborArchive::encode({{QStringLiteral("v"), value}}, &archiveError).isEmpty()) {
            Error::errorByAppendingDictionary(
                {{Error::LocalizedDescriptionKey,
                  QStringLiteral("The %1 of %2 cannot be stored: %3")
                      .arg(key, m_entity->name(), archiveError.localizedDescription())},
                 {Error::ValidationObjectKey, QVariant::fromValue(this)}},
                error);
            return false;
        }
    }
    // Covers both forms of nothing: an invalid variant, and the null pointer that an empty to-one
    // produces.
    const bool missing = !value.isValid() || (value.metaType() == QMetaType::fromType<ManagedObject *>() &&
                                              !value.value<ManagedObject *>());
    if (optional || !missing)
        return true;
    Error::errorByAppendingDictionary(
        {{Error::LocalizedDescriptionKey,
          QStringLiteral("%1 needs a value for %2.").arg(m_entity->name(), key)},
         {Error::ValidationObjectKey, QVariant::fromValue(this)}},
        error);
    return false;
}

bool ManagedObject::validateProperties(Error *error)
{
    // A failure does not stop the loops, so the remaining properties are checked in the same pass.
    bool valid = true;
    for (const AttributeDescription *attribute : m_entity->attributes()) {
        // A copy, because validateValue() takes it by reference and may alter it.
        QVariant value = m_values[size_t(attribute->index)];
        if (!validateValue(value, attribute->name, error)) {
            valid = false;
            continue;
        }
        const QVariant &current = m_values[size_t(attribute->index)];
        // An altered value is queued on the context, coerced, rather than stored while validation
        // is still running. Without a context it is dropped.
        if (!(value.isValid() == current.isValid() && value == current) && m_context)
            m_context->d->replacements.push_back(
                {this, attribute->index, coerce(m_entity, attribute, value)});
    }
    for (const RelationshipDescription *relationship : m_entity->relationships()) {
        // Nothing to check here, since validateValue() treats a to-many as optional.
        if (relationship->toMany)
            continue;
        QVariant value = QVariant::fromValue(toOne(relationship->index));
        // The call stands before "&& valid" so that short-circuiting cannot skip it after an
        // earlier failure.
        valid = validateValue(value, relationship->name, error) && valid;
    }
    return valid;
}

bool ManagedObject::validateForInsert(Error *error)
{
    return validateProperties(error);
}

bool ManagedObject::validateForUpdate(Error *error)
{
    return validateProperties(error);
}

bool ManagedObject::validateForDelete(Error *error)
{
    bool valid = true;
    for (const RelationshipDescription *relationship : m_entity->relationships()) {
        if (relationship->deleteRule != RelationshipDescription::DeleteRule::Deny)
            continue;
        // Only objects not themselves deleted block the deletion, so an owner can go together with
        // everything it holds.
        bool holds = false;
        if (relationship->toMany) {
            for (ManagedObject *object : toMany(relationship->index))
                holds = holds || !object->isDeleted();
        } else if (ManagedObject *object = toOne(relationship->index)) {
            holds = !object->isDeleted();
        }
        if (!holds)
            continue;
        valid = false;
        Error::errorByAppendingDictionary(
            {{Error::LocalizedDescriptionKey,
              QStringLiteral("%1 cannot be deleted while its %2 still holds objects.")
                  .arg(m_entity->name(), relationship->name)},
             {Error::ValidationObjectKey, QVariant::fromValue(this)}},
            error);
    }
    return valid;
}

QVariant ManagedObject::observedValueForKeyPath(const QString &keyPath) const
{
    return valueForKeyPath(keyPath);
}

void ManagedObject::applyDefaults(bool transientOnly)
{
    for (const AttributeDescription *attribute : m_entity->attributes()) {
        if (transientOnly && !attribute->transient)
            continue;
        QVariant value = coerce(m_entity, attribute, attribute->defaultValue);
        // Comparing first avoids a needless write, which would give this object its own copy of a
        // block it shares. The store is direct, with no undo, snapshot or notification.
        if (!sameValue(m_values[size_t(attribute->index)], value))
            m_values.set(size_t(attribute->index), std::move(value));
    }
}

// Coerces the defaults once, so that resetTransients() can apply the same list to many objects.
// The indexes fit objects of this entity and, as inherited attributes come first, of its
// sub-entities.
ManagedObject::TransientDefaults ManagedObject::transientDefaults(const EntityDescription *entity)
{
    TransientDefaults defaults;
    for (const AttributeDescription *attribute : entity->attributes())
        if (attribute->transient)
            defaults.emplace_back(size_t(attribute->index), coerce(entity, attribute, attribute->defaultValue));
    return defaults;
}

void ManagedObject::resetTransients(const TransientDefaults &defaults)
{
    // Equal values are skipped to keep a shared block shared.
    for (const auto &[index, value] : defaults)
        if (!sameValue(m_values[index], value))
            m_values.set(index, value);
}

void ManagedObject::restoreSnapshot()
{
    // Without a snapshot there is nothing to go back to.
    if (!m_snapshot)
        return;
    // Moved out first, so the object no longer has a snapshot while observers are being notified.
    std::unique_ptr<Snapshot> snapshot = std::move(m_snapshot);
    // Sent before the links change, to reach the owners the object is about to leave.
    announceChangeToOwners(RelatedChange::State);
    relatedObjectWillChange(nullptr, RelatedChange::State, -1);
    for (const AttributeDescription *attribute : m_entity->attributes()) {
        const size_t i = size_t(attribute->index);
        // Unchanged attributes are neither written nor notified; relationships below are notified
        // in every case.
        if (m_values[i].isValid() == snapshot->values[i].isValid() && m_values[i] == snapshot->values[i])
            continue;
        willChangeValueForKey(attribute->name);
        m_values.set(i, snapshot->values[i]);
        didChangeValueForKey(attribute->name);
    }
    for (const RelationshipDescription *relationship : m_entity->relationships()) {
        const size_t i = size_t(relationship->index);
        // A to-one is kept as a list as well, empty or with a single object.
        const QList<ManagedObject *> &then = snapshot->relationships[i];
        willChangeValueForKey(relationship->name);
        if (relationship->toMany) {
            auto *set = static_cast<OrderedObjectSet *>(m_relationships[i]);
            // A set that was never allocated stays that way if the snapshot has nothing for it.
            if (!set && !then.isEmpty())
                m_relationships[i] = set = new OrderedObjectSet;
            if (set)
                set->assignUnique(then);
        } else {
            m_relationships[i] = then.isEmpty() ? nullptr : then.first();
        }
        didChangeValueForKey(relationship->name);
    }
    // The owners it links to again learn it too.
    announceChangeToOwners(RelatedChange::State);
}
