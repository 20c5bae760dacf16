#include "platform/store/ManagedObject.h"

#include "platform/CborArchive.h"
#include "platform/Exception.h"
#include "platform/store/ObjectContextPrivate.h"
#include "platform/store/UndefinedKeyException.h"

#include <QSet>
#include <QTimeZone>

namespace {

using Type = AttributeDescription::Type;

[[noreturn]] void badValue(const EntityDescription *entity, const AttributeDescription *attribute,
                           const QVariant &value)
{
    throw Exception(QStringLiteral("NSInvalidArgumentException"),
                    QStringLiteral("Unacceptable type of value for attribute %1.%2 (%3): %4")
                        .arg(entity->name(), attribute->name, AttributeDescription::typeName(attribute->type),
                             QString::fromLatin1(value.metaType().name())));
}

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
        if (isIntegral(value))
            return QVariant::fromValue<qint64>(value.toLongLong());
        break;
    case Type::Boolean:
        if (type == QMetaType::fromType<bool>())
            return value;
        if (isIntegral(value))
            return QVariant(value.toLongLong() != 0);
        break;
    case Type::Decimal:
        if (type == QMetaType::fromType<Decimal>())
            return value;
        if (isIntegral(value))
            return QVariant::fromValue(Decimal(int64_t(value.toLongLong())));
        if (type == QMetaType::fromType<QString>()) {
            if (std::optional<Decimal> parsed = Decimal::fromString(value.toString()))
                return QVariant::fromValue(*parsed);
        }
        break;
    case Type::Date:
        if (type == QMetaType::fromType<QDate>())
            return value;
        if (type == QMetaType::fromType<QDateTime>())
            return QVariant(value.toDateTime().toUTC().date());
        break;
    case Type::DateTime:
        if (type == QMetaType::fromType<QDateTime>())
            return value;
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
        return value;
    }
    badValue(entity, attribute, value);
}

bool sameMembers(const QList<ManagedObject *> &a, const QList<ManagedObject *> &b)
{
    if (a.size() != b.size())
        return false;
    if (a == b)
        return true;
    const QSet<ManagedObject *> sa(a.cbegin(), a.cend());
    for (ManagedObject *object : b) {
        if (!sa.contains(object))
            return false;
    }
    return true;
}

QVariant listValue(const QList<ManagedObject *> &objects)
{
    QVariantList list;
    list.reserve(objects.size());
    for (ManagedObject *object : objects)
        list.append(QVariant::fromValue(object));
    return list;
}

QList<ManagedObject *> objectsOf(const QVariant &value)
{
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

const OrderedObjectSet &emptySet()
{
    static const OrderedObjectSet empty;
    return empty;
}

} // namespace

ManagedObject::ManagedObject() = default;

ManagedObject::~ManagedObject()
{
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
    m_values.resize(entity->attributes().size());
    m_relationships.assign(entity->relationships().size(), nullptr);
}

bool ManagedObject::isInserted() const
{
    return m_state & StateInserted;
}

bool ManagedObject::isUpdated() const
{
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
    const QSet<ManagedObject *> keep(wanted.cbegin(), wanted.cend());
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
        return next ? next->valueForKeyPath(rest) : QVariant();
    }
    if (head.metaType() == QMetaType::fromType<QVariantList>()) {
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
    return head.isValid() ? valueForUndefinedKey(rest) : QVariant();
}

void ManagedObject::setValueForKeyPath(const QVariant &value, const QString &keyPath)
{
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
    announceChangeToOwners(RelatedChange::Link, relationship);
    relatedObjectWillChange(nullptr, RelatedChange::Link, -1);
    ensureSnapshot();
    markUpdated();
    const size_t i = size_t(relationship);
    if (!m_entity->relationships()[i]->toMany) {
        m_relationships[i] = value.value<ManagedObject *>();
        return;
    }
    auto *set = static_cast<OrderedObjectSet *>(m_relationships[i]);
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
    QVariant stored = coerce(m_entity, attribute, value);
    QVariant &slot = m_values[size_t(index)];
    if (slot.isValid() == stored.isValid() && slot == stored && slot.metaType() == stored.metaType())
        return;
    announceChangeToOwners(RelatedChange::Attribute, index);
    willChangeValueForKey(attribute->name);
    if (m_context)
        m_context->d->registerUndo([this, index, old = slot] { setAttributeValue(index, old); });
    ensureSnapshot();
    markUpdated();
    slot = std::move(stored);
    didChangeValueForKey(attribute->name);
}

void ManagedObject::setPrimitiveAttributeValue(int index, const QVariant &value)
{
    QVariant stored = coerce(m_entity, m_entity->attributes()[size_t(index)], value);
    announceChangeToOwners(RelatedChange::Attribute, index);
    ensureSnapshot();
    markUpdated();
    m_values[size_t(index)] = std::move(stored);
}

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
    return static_cast<ManagedObject *>(m_relationships[size_t(relationshipIndex)]);
}

const OrderedObjectSet &ManagedObject::toMany(int relationshipIndex) const
{
    const auto *set = static_cast<const OrderedObjectSet *>(m_relationships[size_t(relationshipIndex)]);
    return set ? *set : emptySet();
}

// ---- relationships with their inverses ----

void ManagedObject::beforeChange(const QString &key, int mode, std::function<void()> undo)
{
    if (mode & NoticeBit)
        willChangeValueForKey(key);
    if ((mode & UndoBit) && m_context)
        m_context->d->registerUndo(std::move(undo));
    if (mode & TrackBit) {
        ensureSnapshot();
        markUpdated();
    }
}

void ManagedObject::storeToOne(int index, ManagedObject *target, int mode)
{
    void *&slot = m_relationships[size_t(index)];
    if (slot == target)
        return;
    const QString &key = m_entity->relationships()[size_t(index)]->name;
    announceChangeToOwners(RelatedChange::Link, index);
    if (target)
        target->relatedObjectWillChange(this, RelatedChange::Link, -1);
    beforeChange(key, mode,
                 [this, index, old = static_cast<ManagedObject *>(slot)] { storeToOne(index, old, Full); });
    slot = target;
    if (mode & NoticeBit)
        didChangeValueForKey(key);
}

void ManagedObject::insertIntoMany(int index, ManagedObject *object, qsizetype at, int mode)
{
    auto *set = static_cast<OrderedObjectSet *>(m_relationships[size_t(index)]);
    if (!set)
        m_relationships[size_t(index)] = set = new OrderedObjectSet;
    if (set->contains(object))
        return;
    const QString &key = m_entity->relationships()[size_t(index)]->name;
    relatedObjectWillChange(object, RelatedChange::Link, -1);
    beforeChange(key, mode, [this, index, object] { takeFromMany(index, object, Full); });
    set->insert(at < 0 ? set->size() : at, object);
    if (mode & NoticeBit)
        didChangeValueForKey(key);
}

bool ManagedObject::takeFromMany(int index, ManagedObject *object, int mode)
{
    auto *set = static_cast<OrderedObjectSet *>(m_relationships[size_t(index)]);
    if (!set)
        return false;
    const qsizetype position = set->indexOf(object);
    if (position < 0)
        return false;
    const QString &key = m_entity->relationships()[size_t(index)]->name;
    relatedObjectWillChange(object, RelatedChange::Link, -1);
    beforeChange(key, mode,
                 [this, index, object, position] { insertIntoMany(index, object, position, Full); });
    set->remove(object);
    if (mode & NoticeBit)
        didChangeValueForKey(key);
    return true;
}

namespace {

// Detach `from` from `holder` on the inverse side of a relationship.
} // namespace

void ManagedObject::unlinkInverse(ManagedObject *holder, const RelationshipDescription *inverse,
                                  ManagedObject *from, int mode)
{
    if (!holder)
        return;
    if (inverse->toMany)
        holder->takeFromMany(inverse->index, from, mode);
    else if (holder->toOne(inverse->index) == from)
        holder->storeToOne(inverse->index, nullptr, mode);
}

void ManagedObject::linkToOne(int index, ManagedObject *target, int mode)
{
    const RelationshipDescription *relationship = m_entity->relationships()[size_t(index)];
    if (relationship->toMany)
        throw Exception(
            QStringLiteral("NSInvalidArgumentException"),
            QStringLiteral("%1.%2 is a to-many relationship").arg(m_entity->name(), relationship->name));
    checkDestination(relationship, target);
    ManagedObject *old = toOne(index);
    if (old == target)
        return;
    const RelationshipDescription *inverse = relationship->inverse;
    unlinkInverse(old, inverse, this, mode);
    if (target && !inverse->toMany) {
        // One-to-one: the target's former partner loses it.
        if (ManagedObject *former = target->toOne(inverse->index); former && former != this)
            former->storeToOne(index, nullptr, mode);
        target->storeToOne(inverse->index, this, mode);
    } else if (target) {
        target->insertIntoMany(inverse->index, this, -1, mode);
    }
    storeToOne(index, target, mode);
}

void ManagedObject::linkToMany(int index, ManagedObject *object, int mode)
{
    const RelationshipDescription *relationship = m_entity->relationships()[size_t(index)];
    if (!relationship->toMany)
        throw Exception(
            QStringLiteral("NSInvalidArgumentException"),
            QStringLiteral("%1.%2 is a to-one relationship").arg(m_entity->name(), relationship->name));
    checkDestination(relationship, object);
    if (!object || toMany(index).contains(object))
        return;
    const RelationshipDescription *inverse = relationship->inverse;
    if (inverse->toMany)
        object->insertIntoMany(inverse->index, this, -1, mode);
    else
        object->linkToOne(inverse->index, this, mode); // takes it out of its former owner's set too
    insertIntoMany(index, object, -1, mode);
}

void ManagedObject::unlinkToMany(int index, ManagedObject *object, int mode)
{
    const RelationshipDescription *relationship = m_entity->relationships()[size_t(index)];
    if (!object || !toMany(index).contains(object))
        return;
    const RelationshipDescription *inverse = relationship->inverse;
    if (!takeFromMany(index, object, mode))
        return;
    unlinkInverse(object, inverse, this, mode);
}

void ManagedObject::checkDestination(const RelationshipDescription *relationship,
                                     const ManagedObject *target) const
{
    if (!target)
        return;
    if (!target->m_entity->isKindOf(relationship->destination) || target->m_context != m_context)
        throw Exception(
            QStringLiteral("NSInvalidArgumentException"),
            QStringLiteral("%1.%2 cannot hold an object of %3 from %4 context")
                .arg(m_entity->name(), relationship->name, target->m_entity->name(),
                     target->m_context == m_context ? QStringLiteral("this") : QStringLiteral("another")));
}

void ManagedObject::setToOne(int relationshipIndex, ManagedObject *target)
{
    linkToOne(relationshipIndex, target, Full);
}

void ManagedObject::addObjectToMany(int relationshipIndex, ManagedObject *object)
{
    linkToMany(relationshipIndex, object, Full);
}

void ManagedObject::removeObjectFromMany(int relationshipIndex, ManagedObject *object)
{
    unlinkToMany(relationshipIndex, object, Full);
}

void ManagedObject::addObjectToMany(ManagedObject *object, const QString &key)
{
    const int index = m_entity->relationshipIndex(key);
    if (index < 0)
        throw UndefinedKeyException(m_entity->name(), key);
    addObjectToMany(index, object);
}

void ManagedObject::removeObjectFromMany(ManagedObject *object, const QString &key)
{
    const int index = m_entity->relationshipIndex(key);
    if (index < 0)
        throw UndefinedKeyException(m_entity->name(), key);
    removeObjectFromMany(index, object);
}

void ManagedObject::setPrimitiveToOne(int relationshipIndex, ManagedObject *target)
{
    // Tracked for saving, but no undo and no notices: the copy into a scratch context uses it.
    linkToOne(relationshipIndex, target, TrackBit);
}

// ---- change tracking ----

void ManagedObject::ensureSnapshot()
{
    if (m_snapshot || (m_state & StateInserted) || !(m_state & StateRegistered))
        return;
    m_snapshot = std::make_unique<Snapshot>();
    m_snapshot->values = m_values;
    m_snapshot->relationships.resize(m_relationships.size());
    for (size_t i = 0; i < m_relationships.size(); ++i) {
        if (m_entity->relationships()[i]->toMany)
            m_snapshot->relationships[i] = toMany(int(i)).toList();
        else if (m_relationships[i])
            m_snapshot->relationships[i].append(static_cast<ManagedObject *>(m_relationships[i]));
    }
}

void ManagedObject::announceChangeToOwners(RelatedChange change, int propertyIndex)
{
    for (const RelationshipDescription *relationship : m_entity->relationships()) {
        if (relationship->toMany)
            continue;
        if (auto *owner = static_cast<ManagedObject *>(m_relationships[size_t(relationship->index)]))
            owner->relatedObjectWillChange(this, change, propertyIndex);
    }
}

void ManagedObject::markUpdated()
{
    if (m_context && (m_state & StateRegistered))
        m_context->d->noteUpdated(this);
}

QVariantMap ManagedObject::changedValues() const
{
    QVariantMap changes;
    const bool all = m_state & StateInserted;
    if (!all && !m_snapshot)
        return changes;
    for (const AttributeDescription *attribute : m_entity->attributes()) {
        const QVariant &now = m_values[size_t(attribute->index)];
        if (all ? now.isValid() : !(now == m_snapshot->values[size_t(attribute->index)]))
            changes.insert(attribute->name, now);
    }
    for (const RelationshipDescription *relationship : m_entity->relationships()) {
        const int i = relationship->index;
        QList<ManagedObject *> now;
        if (relationship->toMany)
            now = toMany(i).toList();
        else if (ManagedObject *one = toOne(i))
            now.append(one);
        const bool changed = all ? !now.isEmpty() : !sameMembers(now, m_snapshot->relationships[size_t(i)]);
        if (changed)
            changes.insert(relationship->name,
                           relationship->toMany ? listValue(now) : QVariant::fromValue(toOne(i)));
    }
    return changes;
}

bool ManagedObject::hasStoredChanges() const
{
    if (m_state & (StateInserted | StateDeleted))
        return true;
    if (!m_snapshot)
        return false;
    for (const AttributeDescription *attribute : m_entity->attributes()) {
        const size_t i = size_t(attribute->index);
        if (!attribute->transient && !(m_values[i] == m_snapshot->values[i]))
            return true;
    }
    for (const RelationshipDescription *relationship : m_entity->relationships()) {
        const int i = relationship->index;
        const QList<ManagedObject *> &then = m_snapshot->relationships[size_t(i)];
        if (!relationship->toMany) {
            if (toOne(i) != (then.isEmpty() ? nullptr : then.first()))
                return true;
        } else if (relationship->isManyToMany() && !sameMembers(toMany(i).toList(), then)) {
            return true;
        }
    }
    return false;
}

QVariantMap ManagedObject::committedValues(const QStringList &keys) const
{
    QVariantMap values;
    if (m_state & StateInserted)
        return values;
    for (const AttributeDescription *attribute : m_entity->attributes()) {
        if (keys.isEmpty() || keys.contains(attribute->name))
            values.insert(attribute->name, committedValue(attribute->index));
    }
    for (const RelationshipDescription *relationship : m_entity->relationships()) {
        if (!keys.isEmpty() && !keys.contains(relationship->name))
            continue;
        QList<ManagedObject *> then;
        if (m_snapshot)
            then = m_snapshot->relationships[size_t(relationship->index)];
        else if (relationship->toMany)
            then = toMany(relationship->index).toList();
        else if (ManagedObject *one = toOne(relationship->index))
            then.append(one);
        values.insert(relationship->name, relationship->toMany
                                              ? listValue(then)
                                              : QVariant::fromValue(then.isEmpty() ? nullptr : then.first()));
    }
    return values;
}

QVariant ManagedObject::committedValue(int attributeIndex) const
{
    if (m_state & StateInserted)
        return {};
    return m_snapshot ? m_snapshot->values[size_t(attributeIndex)] : m_values[size_t(attributeIndex)];
}

bool ManagedObject::hasChangedKey(const QString &key) const
{
    if (m_state & StateInserted)
        return true;
    if (!m_snapshot)
        return false;
    const int attribute = m_entity->attributeIndex(key);
    if (attribute >= 0)
        return !(m_values[size_t(attribute)] == m_snapshot->values[size_t(attribute)]);
    const int relationship = m_entity->relationshipIndex(key);
    if (relationship < 0)
        return false;
    QList<ManagedObject *> now;
    if (m_entity->relationships()[size_t(relationship)]->toMany)
        now = toMany(relationship).toList();
    else if (ManagedObject *one = toOne(relationship))
        now.append(one);
    return !sameMembers(now, m_snapshot->relationships[size_t(relationship)]);
}

// ---- validation ----

bool ManagedObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    bool optional = true;
    if (const AttributeDescription *attribute = m_entity->attribute(key))
        optional = attribute->optional;
    else if (const RelationshipDescription *relationship = m_entity->relationship(key))
        optional = relationship->optional || relationship->toMany;
    if (const AttributeDescription *attribute = m_entity->attribute(key);
        attribute && attribute->type == Type::Transformable && !attribute->encode && value.isValid()) {
        Error archiveError;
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
    bool valid = true;
    for (const AttributeDescription *attribute : m_entity->attributes()) {
        QVariant value = m_values[size_t(attribute->index)];
        if (!validateValue(value, attribute->name, error)) {
            valid = false;
            continue;
        }
        const QVariant &current = m_values[size_t(attribute->index)];
        if (!(value.isValid() == current.isValid() && value == current) && m_context)
            m_context->d->replacements.push_back(
                {this, attribute->index, coerce(m_entity, attribute, value)});
    }
    for (const RelationshipDescription *relationship : m_entity->relationships()) {
        if (relationship->toMany)
            continue;
        QVariant value = QVariant::fromValue(toOne(relationship->index));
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
        if (!transientOnly || attribute->transient)
            m_values[size_t(attribute->index)] = coerce(m_entity, attribute, attribute->defaultValue);
    }
}

void ManagedObject::restoreSnapshot()
{
    if (!m_snapshot)
        return;
    std::unique_ptr<Snapshot> snapshot = std::move(m_snapshot);
    announceChangeToOwners(RelatedChange::State);
    relatedObjectWillChange(nullptr, RelatedChange::State, -1);
    for (const AttributeDescription *attribute : m_entity->attributes()) {
        const size_t i = size_t(attribute->index);
        if (m_values[i].isValid() == snapshot->values[i].isValid() && m_values[i] == snapshot->values[i])
            continue;
        willChangeValueForKey(attribute->name);
        m_values[i] = snapshot->values[i];
        didChangeValueForKey(attribute->name);
    }
    for (const RelationshipDescription *relationship : m_entity->relationships()) {
        const size_t i = size_t(relationship->index);
        const QList<ManagedObject *> &then = snapshot->relationships[i];
        willChangeValueForKey(relationship->name);
        if (relationship->toMany) {
            auto *set = static_cast<OrderedObjectSet *>(m_relationships[i]);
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
