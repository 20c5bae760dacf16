/*
 * Supplies the behaviour stored objects share: observer links, ordering and default names,
 * archiving, and access to values by key. Whether an object is ordered, named or archivable is
 * asked of its entity at run time, and typed getters and setters reach the store through an
 * attribute index. Observer links are kept on both sides, in the part's m_observer and in the
 * owner's m_observedParts, and setObserver is where the two are changed together. Writes by key go
 * through keyTable first, so that archiving by key takes the same path as a direct call to
 * setArchived.
 */
#include "foundation/ManagedCorvalenObject.h"

#include "foundation/ApplicationServices.h"
#include "foundation/ObjectCopier.h"
#include "foundation/colors/ColorPalette.h"
#include "platform/ThreadCache.h"
#include "platform/store/ObjectContext.h"

#include <typeinfo>

ManagedCorvalenObject::~ManagedCorvalenObject()
{
    if (m_observer)
        m_observer->stopObserving(this);
    // An override may decline (objects of a report context do); the link goes all the same.
    setObserver(nullptr);
    // The parts are unlinked directly, because setObserver would remove entries from this very set
    // while the loop walks it. Afterwards no part points at the destroyed owner.
    if (m_observedParts) {
        for (ManagedCorvalenObject *part : *m_observedParts)
            if (part->m_observer == this)
                part->m_observer = nullptr;
    }
}

DocumentServices *ManagedCorvalenObject::document() const
{
    ApplicationServices *services = ApplicationServices::shared();
    // Callers must expect null for an object without a context or in a report context, even while
    // a document is open.
    if (!services || !context() || inReportObjectContext())
        return nullptr;
    return services->documentForManagedObjectContext(context());
}

bool ManagedCorvalenObject::inReportObjectContext() const
{
    ApplicationServices *services = ApplicationServices::shared();
    return services && services->isReportObjectContext(context());
}

void ManagedCorvalenObject::setObserver(ManagedCorvalenObject *observer)
{
    if (m_observer == observer)
        return;
    // The old owner's set gives up this object before the new owner's set takes it, so an object
    // sits in one set at most.
    if (m_observer && m_observer->m_observedParts)
        m_observer->m_observedParts->remove(this);
    m_observer = observer;
    if (observer) {
        if (!observer->m_observedParts)
            observer->m_observedParts = std::make_unique<QSet<ManagedCorvalenObject *>>();
        observer->m_observedParts->insert(this);
    }
}

void ManagedCorvalenObject::startObserving(ManagedCorvalenObject *object)
{
    if (!object || object->observer() == this)
        return;
    // The previous observer is told through its virtual stopObserving, so an override can react.
    // If that override declines, setObserver below still moves the link.
    if (ManagedCorvalenObject *previous = object->observer())
        previous->stopObserving(object);
    object->setObserver(this);
}

void ManagedCorvalenObject::stopObserving(ManagedCorvalenObject *object)
{
    if (object && object->observer() == this)
        object->setObserver(nullptr);
}

void ManagedCorvalenObject::setDefaultOrder()
{
    createOrder();
}

void ManagedCorvalenObject::createOrder()
{
    if (!isOrderedObject())
        return;
    // The number in the name counts from one while the order counts from zero: order 2 with the
    // default name "Category" gives "New Category 3". A name already present is kept.
    const int order = suggestOrder();
    setOrder(order);
    if (isNamedObject() && name().isEmpty())
        setName(QStringLiteral("New %1 %2").arg(defaultName()).arg(order + 1));
}

int ManagedCorvalenObject::suggestOrder() const
{
    ObjectContext *objects = context();
    if (!objects)
        return 0;
    // The lock covers the fetch and also the reading of the last object's order.
    ObjectContext::Locker locker(*objects);
    const QList<ManagedObject *> all = objects->fetch(entity()->name(), {}, descriptorToSortInOrder());
    // One result or none gives 0 without looking at an order. With orders 0, 1 and 4 the ascending
    // fetch ends at 4 and the answer is 5, so gaps are not filled.
    if (all.size() <= 1)
        return 0;
    return all.last()->value(OrderKey).toInt() + 1;
}

int ManagedCorvalenObject::nextOrderAmong(const QList<ManagedObject *> &siblings) const
{
    // Starting from no value instead of 0 keeps negative orders right: a single sibling at -2
    // gives -1. Deleted siblings are passed over, so the order of a removed last item can be given
    // out again.
    std::optional<int> highest;
    for (ManagedObject *sibling : siblings) {
        auto *other = dynamic_cast<ManagedCorvalenObject *>(sibling);
        if (!other || other == this || other->isDeleted())
            continue;
        highest = std::max(highest.value_or(other->order()), other->order());
    }
    return highest ? *highest + 1 : 0;
}

QString ManagedCorvalenObject::defaultName() const
{
    return entity()->name();
}

std::optional<QColor> ManagedCorvalenObject::rowColorAtIndex(int row, bool inOutlineView) const
{
    if (isArchivedObject())
        return ColorPalette::archiveColorAtIndex(row);
    return std::nullopt;
}

bool ManagedCorvalenObject::canBeArchivedWithReason(QString *reason) const
{
    return true;
}

bool ManagedCorvalenObject::canBeUnarchivedWithReason(QString *reason) const
{
    return true;
}

bool ManagedCorvalenObject::isArchivableObject() const
{
    return entity()->attribute(ArchivedKey) != nullptr;
}

bool ManagedCorvalenObject::isOrderedObject() const
{
    return entity()->hasProperty(OrderKey);
}

bool ManagedCorvalenObject::isNamedObject() const
{
    return entity()->hasProperty(NameKey);
}

bool ManagedCorvalenObject::isArchivedObject() const
{
    // The entity is asked first, because an entity without the attribute has no valid index for
    // archived() to read.
    return isArchivableObject() && archived();
}

void ManagedCorvalenObject::setArchived(bool archived)
{
    setBool(ArchivedKey, archived);
}

QString ManagedCorvalenObject::name() const
{
    return stringOf(NameKey);
}

void ManagedCorvalenObject::setName(const QString &name)
{
    setString(NameKey, name);
}

int ManagedCorvalenObject::order() const
{
    return intOf(OrderKey);
}

void ManagedCorvalenObject::setOrder(int order)
{
    setInt(OrderKey, order);
}

bool ManagedCorvalenObject::archived() const
{
    return boolOf(ArchivedKey);
}

bool ManagedCorvalenObject::autoArchive() const
{
    return boolOf(AutoArchiveKey);
}

void ManagedCorvalenObject::setAutoArchive(bool autoArchive)
{
    setBool(AutoArchiveKey, autoArchive);
}

void ManagedCorvalenObject::addObject(ManagedObject *object, const QString &toManyKey)
{
    addObjectToMany(object, toManyKey);
}

void ManagedCorvalenObject::removeObject(ManagedObject *object, const QString &toManyKey)
{
    removeObjectFromMany(object, toManyKey);
}

const QList<SortDescriptor> &ManagedCorvalenObject::descriptorToSortInOrder()
{
    return ThreadCache::object<QList<SortDescriptor>>(
        QStringLiteral("ManagedCorvalenObject"), QStringLiteral("descriptorToSortInOrder"),
        [] { return QList<SortDescriptor>{SortDescriptor(OrderKey.name(), true)}; });
}

void ManagedCorvalenObject::copyAttributesFromObject(const ManagedObject &source, const QVariantMap &options)
{
    ObjectCopier::copyAttributes(*this, source, options);
}

void ManagedCorvalenObject::copyRelationshipsFromObject(const ManagedObject &source,
                                                        const InsertedObjectMapping &mapping,
                                                        const QVariantMap &options)
{
    ObjectCopier::copyRelationships(*this, source, mapping, options);
}

const KeyTable<ManagedCorvalenObject> &ManagedCorvalenObject::keyTable()
{
    // The fallback names ManagedObject's setValue explicitly. This class's own setValue would find
    // the table entry again and recurse without end.
    static const KeyTable<ManagedCorvalenObject> table{
        {ArchivedKey.name(), nullptr,
         [](ManagedCorvalenObject &c, const QVariant &v) {
             // Only an item that can be archived runs the archiving; others store the flag.
             if (c.isArchivableObject())
                 c.setArchived(v.toBool());
             else
                 c.ManagedObject::setValue(v, ArchivedKey.name());
         },
         false},
    };
    return table;
}

void ManagedCorvalenObject::setValue(const QVariant &value, const QString &key)
{
    // The table answers true when it has handled the key; other keys take the ordinary path.
    if (!keyTable().write(*this, value, key))
        ManagedObject::setValue(value, key);
}

QVariant ManagedCorvalenObject::valueForUndefinedKey(const QString &key) const
{
    // A plain base object (an entity without a class of its own) answers its kind as its name.
    if (key == NameKey.name() && typeid(*this) == typeid(ManagedCorvalenObject))
        return QStringLiteral("ManagedCorvalenObject");
    return ManagedObject::valueForUndefinedKey(key);
}

bool ManagedCorvalenObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    // Only an invalid variant counts as missing. A 0 or an empty string is a value and is not
    // replaced by the default, and a key that is no attribute, such as a relationship, goes on
    // unchanged.
    if (!value.isValid()) {
        if (const AttributeDescription *attribute = entity()->attribute(key);
            attribute && attribute->defaultValue.isValid())
            value = attribute->defaultValue;
    }
    return ManagedObject::validateValue(value, key, error);
}

std::optional<Decimal> ManagedCorvalenObject::optionalDecimalOf(const PropertyKey &key) const
{
    // A stored zero comes back as 0; only a null attribute gives no value.
    if (isMissing(key))
        return std::nullopt;
    return decimalOf(key);
}

void ManagedCorvalenObject::setOptionalDecimal(const PropertyKey &key, const std::optional<Decimal> &value)
{
    setAttribute(key, value ? QVariant::fromValue(*value) : QVariant());
}

void ManagedCorvalenObject::setDate(const PropertyKey &key, const QDate &value)
{
    // An invalid date is stored as null, so clearing a date means passing QDate().
    setAttribute(key, value.isValid() ? QVariant(value) : QVariant());
}

void ManagedCorvalenObject::setString(const PropertyKey &key, const QString &value)
{
    // Null and empty differ here: QString() clears the attribute, while an empty but non-null
    // string is stored as text.
    setAttribute(key, value.isNull() ? QVariant() : QVariant(value));
}
