/*
 * Rebuilds the object graph of a document from its tables and refuses the document at the first
 * thing that does not fit the model. The passes depend on their order: loadTables() creates the
 * objects with their attributes and merely notes their to-one links, resolveLinks() joins those
 * once the objects of every table exist, and loadJoinTables() adds the many-to-many members. A
 * failing pass sets the shared m_error through damaged() or unreadable() and returns false, which
 * load() hands on. Objects count as registered only after the passes and the fetch hooks have
 * succeeded.
 */
#include "platform/store/StoreLoader.h"

#include "platform/CborArchive.h"
#include "platform/Decimal.h"
#include "platform/Exception.h"
#include "platform/store/ObjectContextPrivate.h"
#include "platform/store/SqliteStore.h"
#include "platform/store/StoreSchema.h"

#include <QSet>
#include <sqlite3.h>

namespace {

using Type = AttributeDescription::Type;

// Names a row in error messages by entity and key, as in "Invoice 12".
QString rowName(const EntityDescription *entity, int64_t key)
{
    return QStringLiteral("%1 %2").arg(entity->name(), QString::number(key));
}

// Ends the sentence "the … of … is not …" in loadTables(). The switch has no default, so a
// compiler can warn when a new type is left out.
QString typeWord(Type type)
{
    switch (type) {
    case Type::Integer:
        return QStringLiteral("a whole number");
    case Type::Boolean:
        return QStringLiteral("a yes-or-no value (0 or 1)");
    case Type::Double:
        return QStringLiteral("a number");
    case Type::Decimal:
        return QStringLiteral("an exact decimal");
    case Type::Date:
        return QStringLiteral("a calendar day");
    case Type::DateTime:
        return QStringLiteral("a time");
    case Type::Data:
    case Type::Transformable:
        return QStringLiteral("stored data");
    case Type::String:
        break;
    }
    return QStringLiteral("text");
}

// Reads back what encodeTransformable() wrote. readValue() has already set ok to true, so a custom
// decoder has to set it to false to refuse the bytes.
QVariant decodeTransformable(const AttributeDescription *attribute, const QByteArray &bytes, bool *ok)
{
    if (attribute->decode)
        return attribute->decode(bytes, ok);
    Error error;
    const std::optional<QVariantMap> map = CborArchive::decode(bytes, &error);
    *ok = map.has_value();
    return map ? map->value(QStringLiteral("v")) : QVariant();
}

// Reads one stored value of the attribute's type; ok false when the column holds anything else.
// SQLite would turn the text "abc" or the real 1e300 into some integer: they are refused instead.
QVariant readValue(sqlite3_stmt *statement, int column, const AttributeDescription *attribute, bool *ok)
{
    // The storage class is read before the value, because SQLite's column functions may convert a
    // value in place and the type reported after that is not dependable. NULL passes for every
    // attribute type as a missing value, with ok left true.
    const int stored = sqlite3_column_type(statement, column);
    *ok = true;
    if (stored == SQLITE_NULL)
        return {};
    // Records in ok whether the storage class is the wanted one and returns the same answer, so
    // that each case can test and choose in one expression.
    auto expect = [&](int wanted) {
        *ok = stored == wanted;
        return *ok;
    };
    switch (attribute->type) {
    case Type::String:
        return expect(SQLITE_TEXT) ? QVariant(StoreSchema::columnText(statement, column)) : QVariant();
    case Type::Integer:
        return expect(SQLITE_INTEGER) ? QVariant::fromValue<qint64>(sqlite3_column_int64(statement, column))
                                      : QVariant();
    case Type::Boolean: {
        if (!expect(SQLITE_INTEGER))
            return {};
        // Being an integer is not enough: a stored 2 is refused, not taken for true.
        const int64_t value = sqlite3_column_int64(statement, column);
        *ok = value == 0 || value == 1;
        return QVariant(value == 1);
    }
    // SQLite may keep a whole number such as 3.0 as an integer, depending on the column's
    // affinity, so both number classes are accepted.
    case Type::Double:
        *ok = stored == SQLITE_FLOAT || stored == SQLITE_INTEGER;
        return *ok ? QVariant(sqlite3_column_double(statement, column)) : QVariant();
    case Type::Decimal: {
        if (!expect(SQLITE_TEXT))
            return {};
        // The text has to parse as a decimal. It never passes through a double, so the digits stay
        // exact.
        const std::optional<Decimal> value = Decimal::fromString(StoreSchema::columnText(statement, column));
        *ok = value.has_value();
        return value ? QVariant::fromValue(*value) : QVariant();
    }
    case Type::Date: {
        if (!expect(SQLITE_TEXT))
            return {};
        // A day that does not exist, such as 2024-02-30, gives an invalid date and is refused.
        const QDate date = QDate::fromString(StoreSchema::columnText(statement, column), Qt::ISODate);
        *ok = date.isValid();
        return date;
    }
    case Type::DateTime: {
        if (!expect(SQLITE_TEXT))
            return {};
        // The writer stores UTC, but text with another offset is read as well and brought to UTC:
        // 10:00+02:00 becomes 08:00.
        const QDateTime time =
            QDateTime::fromString(StoreSchema::columnText(statement, column), Qt::ISODateWithMs);
        *ok = time.isValid();
        return time.toUTC();
    }
    case Type::Data:
        return expect(SQLITE_BLOB) ? QVariant(StoreSchema::columnBlob(statement, column)) : QVariant();
    case Type::Transformable:
        // expect() sets ok first, and the decoder may then still turn it to false.
        return expect(SQLITE_BLOB)
                   ? decodeTransformable(attribute, StoreSchema::columnBlob(statement, column), ok)
                   : QVariant();
    }
    *ok = false;
    return {};
}

// A stored key: a positive whole number.
bool readKey(sqlite3_stmt *statement, int column, int64_t *key)
{
    // Without this test SQLite would turn NULL into 0 and the text "7x" into 7. A column of the
    // wrong type leaves key unchanged.
    if (sqlite3_column_type(statement, column) != SQLITE_INTEGER)
        return false;
    *key = sqlite3_column_int64(statement, column);
    return *key > 0;
}

// The concrete entity a stored entity name stands for, when a relationship may hold it.
const EntityDescription *linkedEntity(const ManagedObjectModel &model,
                                      const RelationshipDescription *relationship, const QString &name)
{
    // An unknown name, an abstract entity, which has no table of its own to hold rows, and an
    // entity the destination does not cover all give null, and callers treat these alike.
    const EntityDescription *entity = model.entity(name);
    if (!entity || entity->isAbstract() || !entity->isKindOf(relationship->destination))
        return nullptr;
    return entity;
}

} // namespace

// A to-one link as read from a row, kept until the tables are loaded because its target may lie in
// a table that comes later, or further down in the same one.
struct StoreLoader::Link
{
    ManagedObject *object;
    const RelationshipDescription *relationship;
    // The concrete entity whose table holds the target. Together with the key it makes the
    // ObjectId that resolveLinks() looks up.
    const EntityDescription *entity;
    int64_t key;
};

StoreLoader::StoreLoader(sqlite3 *db, const ManagedObjectModel &model, ObjectContext &context,
                         QString fileName)
    : m_db(db), m_model(model), m_context(context), m_fileName(std::move(fileName))
{
}

// Reports contents that break the model's rules. The detail ends the sentence, so callers write it
// with its own full stop. The result is false in every case, so that a pass can return it
// directly.
bool StoreLoader::damaged(const QString &detail)
{
    m_error = Error(SqliteStore::ErrorDomain, SqliteStore::Damaged,
                    {{Error::LocalizedDescriptionKey,
                      QStringLiteral("The document “%1” is damaged: %2").arg(m_fileName, detail)}});
    return false;
}

// For failures reported by SQLite itself. The error code is the same as in damaged(); just the
// wording differs.
bool StoreLoader::unreadable(const QString &failure)
{
    m_error = Error(SqliteStore::ErrorDomain, SqliteStore::Damaged,
                    {{Error::LocalizedDescriptionKey,
                      QStringLiteral("The document “%1” could not be read: %2").arg(m_fileName, failure)}});
    return false;
}

bool StoreLoader::load(Error *error)
{
    ObjectContext::Locker locker(m_context);
    bool loaded = false;
    std::vector<Link> links;
    try {
        // The && stops at the first pass that fails, so m_error keeps that pass's reason and no
        // later pass works on half-built objects.
        loaded = loadTables(links) && resolveLinks(links) && loadJoinTables();
        if (loaded) {
            // The hooks run over a copy of the lists, so one that adds or removes entries in
            // byEntity does not upset the loop that is calling it.
            std::vector<ManagedObject *> objects;
            for (const std::vector<ManagedObject *> &list : m_context.d->byEntity)
                objects.insert(objects.end(), list.begin(), list.end());
            // Fetch hooks run before the objects count as registered, so what they set is not a change.
            m_context.disableUndoRegistration();
            for (ManagedObject *object : objects)
                object->awakeFromFetch();
            m_context.enableUndoRegistration();
            // A loop of its own, so that no object is marked registered while another one's hook
            // has still to run.
            for (ManagedObject *object : objects)
                object->m_state = ManagedObject::StateRegistered;
        }
    } catch (const Exception &e) {
        // An exception thrown by a pass or a fetch hook becomes an ordinary load error, with its
        // reason as the detail.
        loaded = damaged(e.reason());
    } catch (const std::exception &e) {
        loaded = damaged(QString::fromLocal8Bit(e.what()));
    }
    // Objects the passes have already adopted are not taken back here, so after false the context
    // may hold part of a document.
    if (!loaded && error)
        *error = m_error;
    return loaded;
}

bool StoreLoader::loadTables(std::vector<Link> &links)
{
    ObjectContext::Private &d = *m_context.d;
    for (const EntityDescription *entity : m_model.entities()) {
        if (entity->isAbstract())
            continue;
        const StoreSchema::Table table = StoreSchema::tableOf(entity);
        QSet<QString> present;
        QString failure;
        // A failed query and a missing table are kept apart: the first returns false, the second
        // succeeds with no columns.
        if (!StoreSchema::columnsOf(m_db, table.name, &present, &failure))
            return unreadable(failure);
        if (present.isEmpty())
            return damaged(QStringLiteral("it has no table of %1.").arg(table.name));
        // The order of this list fixes the positions at which the row callback reads. With two
        // attributes and one to-one, the key is at 0, the attributes at 1 and 2, the link's key at
        // 3 and its entity at 4.
        QStringList columns{QStringLiteral("\"pk\"")};
        // Adds the column to the query whether or not the table has it, and returns whether it
        // does. A missing one ends the load before the query is run.
        auto require = [&](const QString &column) {
            columns.append(StoreSchema::quote(column));
            return present.contains(column);
        };
        QString missing;
        // require() stands to the left of && so that it runs for every attribute; behind
        // missing.isEmpty() it would be skipped after the first gap. The first missing name is the
        // one reported.
        for (const AttributeDescription *attribute : table.attributes)
            if (!require(attribute->name) && missing.isEmpty())
                missing = attribute->name;
        for (const RelationshipDescription *relationship : table.toOnes) {
            if (!require(StoreSchema::keyColumn(relationship)) && missing.isEmpty())
                missing = StoreSchema::keyColumn(relationship);
            // When the model alone settles the target's entity, a literal NULL takes the place of
            // the entity column. Each to-one thus fills two positions, and the reader can step
            // through them without a special case.
            if (!StoreSchema::needsEntityColumn(relationship))
                columns.append(QStringLiteral("NULL"));
            else if (!require(StoreSchema::entityColumn(relationship)) && missing.isEmpty())
                missing = StoreSchema::entityColumn(relationship);
        }
        // Tested last, so a missing key column is reported ahead of the others.
        if (!present.contains(QStringLiteral("pk")))
            missing = QStringLiteral("pk");
        if (!missing.isEmpty())
            return damaged(QStringLiteral("its table of %1 has no column “%2”.").arg(table.name, missing));
        // Set by the callback before it stops the query, to tell bad contents from an SQLite
        // failure.
        QString fault;
        const bool read = StoreSchema::query(
            m_db,
            QStringLiteral("SELECT %1 FROM %2 ORDER BY \"pk\"")
                .arg(columns.join(u", "), StoreSchema::quote(table.name)),
            [&](sqlite3_stmt *row) {
                int64_t pk = 0;
                if (!readKey(row, 0, &pk)) {
                    fault = QStringLiteral("a row of %1 has no proper key.").arg(table.name);
                    return false;
                }
                const ObjectId id(entity, pk);
                // The file's table may have been made without a unique key, so the rule is tested
                // here and not left to the database. It comes before the object is made, which
                // would otherwise share its id with an earlier one.
                if (d.registry.contains(id)) {
                    fault = QStringLiteral("%1 is stored twice.").arg(rowName(entity, pk));
                    return false;
                }
                ManagedObject *object = m_model.instantiate(entity);
                object->attach(&m_context, entity, id);
                // Defaults go in before the stored values, which then replace them one by one. A
                // stored NULL replaces its default too, so an attribute that was cleared before
                // saving comes back cleared.
                object->applyDefaults(true);
                d.adopt(object);
                int column = 1;
                for (const AttributeDescription *attribute : table.attributes) {
                    bool ok = true;
                    // The column number moves on with each attribute, in the order in which the
                    // names were put into the query. The value is set before ok is tested, which
                    // does no harm because a bad one ends the load.
                    object->m_values.set(size_t(attribute->index), readValue(row, column++, attribute, &ok));
                    if (!ok) {
                        fault = QStringLiteral("the %1 of %2 is not %3.")
                                    .arg(attribute->name, rowName(entity, pk), typeWord(attribute->type));
                        return false;
                    }
                }
                for (const RelationshipDescription *relationship : table.toOnes) {
                    // Both positions are taken before the test for an empty link below; leaving
                    // one untaken there would shift each relationship that follows.
                    const int keyAt = column++;
                    const int entityAt = column++;
                    const bool hasKey = sqlite3_column_type(row, keyAt) != SQLITE_NULL;
                    const bool hasEntity = sqlite3_column_type(row, entityAt) != SQLITE_NULL;
                    // Two NULLs mean that there is no link. A single one is not accepted and is
                    // caught below, except for the literal NULL that stands in for an entity
                    // column the table does not need.
                    if (!hasKey && !hasEntity)
                        continue;
                    int64_t key = 0;
                    // With an entity column the stored name has to be text and pass
                    // linkedEntity(); without one the relationship's destination is the target.
                    const EntityDescription *target =
                        StoreSchema::needsEntityColumn(relationship)
                            ? (sqlite3_column_type(row, entityAt) == SQLITE_TEXT
                                   ? linkedEntity(m_model, relationship,
                                                  StoreSchema::columnText(row, entityAt))
                                   : nullptr)
                            : relationship->destination;
                    // For a relationship with an entity column, a key of 7 beside a NULL entity
                    // has no target and is reported as "nothing it can name". An entity name
                    // beside a NULL key, or beside a key of 0, is refused with that name in the
                    // message.
                    if (!hasKey || !readKey(row, keyAt, &key) || !target) {
                        const QString named = hasEntity ? StoreSchema::columnText(row, entityAt) : QString();
                        fault = QStringLiteral("the %1 of %2 points at %3, which it cannot hold.")
                                    .arg(relationship->name, rowName(entity, pk),
                                         named.isEmpty() ? QStringLiteral("nothing it can name") : named);
                        return false;
                    }
                    links.push_back({object, relationship, target, key});
                }
                return true;
            },
            &failure);
        // The fault comes first, so a query stopped by the callback is reported by what was wrong
        // in the row and not as a failed read.
        if (!fault.isEmpty())
            return damaged(fault);
        if (!read)
            return unreadable(failure);
    }
    return true;
}

// Works in three rounds: it joins the noted links, checks that each one-to-one link survived the
// joining of the others, and then looks for one-to-one partners that just one side had stored. The
// later rounds need the earlier ones finished, since a link can be undone by one joined after it.
bool StoreLoader::resolveLinks(const std::vector<Link> &links)
{
    ObjectContext::Private &d = *m_context.d;
    for (const Link &link : links) {
        // The lookup needs the exact concrete entity as well as the key, as each table numbers its
        // own rows.
        ManagedObject *target = d.registry.value(ObjectId(link.entity, link.key), nullptr);
        if (!target)
            return damaged(QStringLiteral("the %1 of %2 points at %3, which is not in the document.")
                               .arg(link.relationship->name,
                                    rowName(link.object->entity(), link.object->objectId().key()),
                                    rowName(link.entity, link.key)));
        link.object->linkToOne(link.relationship->index, target, ManagedObject::Silent);
    }
    // A one-to-one is stored on both sides; the two must tell the same story, or linking one side
    // would quietly undo the other.
    for (const Link &link : links) {
        // When the inverse is to-many, the key is stored on this side alone, so there is no second
        // record to compare.
        if (link.relationship->inverse->toMany)
            continue;
        // Say A1 stores B1 while B1 stores A2. Joining B1 to A2 takes B1 away from A1, so A1 no
        // longer holds the target its own row named and the document is refused.
        ManagedObject *target = link.object->toOne(link.relationship->index);
        if (!target || target->objectId() != ObjectId(link.entity, link.key) ||
            target->toOne(link.relationship->inverse->index) != link.object)
            return damaged(QStringLiteral("%1 and %2 do not agree on their %3.")
                               .arg(rowName(link.object->entity(), link.object->objectId().key()),
                                    rowName(link.entity, link.key), link.relationship->name));
    }
    // The round above cannot see a link that one side left out. If A1 stores B1 and the column of
    // B1 is NULL, joining A1 also gives B1 its partner and both ends look right. This set holds
    // what the rows really stored, so B1 turns up below with a partner but no entry of its own.
    QSet<std::pair<const ManagedObject *, int>> linked;
    for (const Link &link : links)
        if (!link.relationship->inverse->toMany)
            linked.insert({link.object, link.relationship->index});
    for (const EntityDescription *entity : m_model.entities()) {
        std::vector<const RelationshipDescription *> oneToOnes;
        // Gathered once per entity, so that entities without a one-to-one skip the walk over their
        // objects.
        for (const RelationshipDescription *relationship : entity->relationships())
            if (!relationship->toMany && !relationship->inverse->toMany)
                oneToOnes.push_back(relationship);
        if (oneToOnes.empty() || entity->isAbstract())
            continue;
        for (ManagedObject *object : d.byEntity[size_t(entity->index())]) {
            for (const RelationshipDescription *relationship : oneToOnes) {
                const ManagedObject *partner = object->toOne(relationship->index);
                if (partner && !linked.contains({object, relationship->index}))
                    return damaged(QStringLiteral("%1 and %2 do not agree on their %3.")
                                       .arg(rowName(entity, object->objectId().key()),
                                            rowName(partner->entity(), partner->objectId().key()),
                                            relationship->name));
            }
        }
    }
    return true;
}

bool StoreLoader::loadJoinTables()
{
    ObjectContext::Private &d = *m_context.d;
    for (const EntityDescription *entity : m_model.entities()) {
        for (const RelationshipDescription *relationship : entity->relationships()) {
            // A many-to-many can be met from both ends and again through entities that inherit it.
            // Taking the owning end, and there just the entity the inverse points to, reads each
            // join table once. Abstract entities are not skipped as in loadTables(), because such
            // a relationship may be declared on one.
            if (!StoreSchema::ownsJoinTable(relationship) || relationship->inverse->destination != entity)
                continue;
            const QString table = StoreSchema::joinTable(relationship);
            QSet<QString> present;
            QString failure;
            if (!StoreSchema::columnsOf(m_db, table, &present, &failure))
                return unreadable(failure);
            // No columns at all means that the table is missing, which gets its own message;
            // otherwise the first absent column is named.
            for (const char *column : {"src_entity", "src_pk", "dst_entity", "dst_pk"})
                if (!present.contains(QString::fromLatin1(column)))
                    return damaged(present.isEmpty() ? QStringLiteral("it has no table of %1.").arg(table)
                                                     : QStringLiteral("its table of %1 has no column “%2”.")
                                                           .arg(table, QString::fromLatin1(column)));
            QString fault;
            const bool read = StoreSchema::query(
                m_db,
                QStringLiteral("SELECT \"src_entity\", \"src_pk\", \"dst_entity\", \"dst_pk\" FROM %1")
                    .arg(StoreSchema::quote(table)),
                [&](sqlite3_stmt *row) {
                    // The source is checked against the inverse, whose destination is the owning
                    // side, and the member against the relationship itself. Swapping the two would
                    // refuse sound rows wherever the two sides are different entities.
                    const EntityDescription *from =
                        linkedEntity(m_model, relationship->inverse, StoreSchema::columnText(row, 0));
                    const EntityDescription *to =
                        linkedEntity(m_model, relationship, StoreSchema::columnText(row, 2));
                    // The pointers stay null unless the names, types and keys pass, so a bad name,
                    // a bad key and a row that does not exist end in the same refusal below.
                    int64_t fromKey = 0, toKey = 0;
                    ManagedObject *source = nullptr, *member = nullptr;
                    if (from && to && sqlite3_column_type(row, 0) == SQLITE_TEXT &&
                        sqlite3_column_type(row, 2) == SQLITE_TEXT && readKey(row, 1, &fromKey) &&
                        readKey(row, 3, &toKey)) {
                        source = d.registry.value(ObjectId(from, fromKey), nullptr);
                        member = d.registry.value(ObjectId(to, toKey), nullptr);
                    }
                    if (!source || !member) {
                        fault =
                            QStringLiteral("a row of %1 links %2 %3 to %4 %5, which are not both in "
                                           "the document.")
                                .arg(table, StoreSchema::columnText(row, 0), StoreSchema::columnText(row, 1),
                                     StoreSchema::columnText(row, 2), StoreSchema::columnText(row, 3));
                        return false;
                    }
                    source->linkToMany(relationship->index, member, ManagedObject::Silent);
                    return true;
                },
                &failure);
            // As in loadTables(), a fault found in a row is reported ahead of a failed read.
            if (!fault.isEmpty())
                return damaged(fault);
            if (!read)
                return unreadable(failure);
        }
    }
    return true;
}
