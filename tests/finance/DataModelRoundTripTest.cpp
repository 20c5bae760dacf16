/*
 * Saves a household to a file, opens it again and checks that every concrete entity returns with
 * its values, its links and its C++ class. The first test is driven by the model's own
 * descriptions, so a new attribute or relationship is covered without a change here. It inserts
 * one subject per entity, fills it, links it and compares by object id, since the reopened context
 * holds different objects. The second test saves one object per entity and checks the class that
 * the loader creates.
 */
#include "Household.h"

#include "platform/store/ManagedObjectModel.h"
#include "platform/store/SqliteStore.h"

#include <QTemporaryDir>

namespace {

// Values the model never fills in by itself, so a round trip cannot pass by accident.
QVariant sampleValue(const AttributeDescription &attribute, int seed)
{
    using Type = AttributeDescription::Type;
    // A standard rule takes the masks of its next date at every load; a custom one stays as stored.
    if (attribute.name == QLatin1String("repeatRule"))
        return QVariant::fromValue(qint64(5));
    // The seed makes the values of most types differ from one attribute to the next, so a mix-up
    // between two columns shows. Booleans are the exception and are always true.
    switch (attribute.type) {
    case Type::String:
        // Accents, a symbol and a line break check that text survives storage beyond plain ASCII.
        return QStringLiteral("Café ½ – %1 ✓\nsecond line").arg(seed);
    case Type::Integer:
        return QVariant::fromValue(qint64(100 + seed));
    case Type::Boolean:
        return true;
    case Type::Decimal:
        // The seed is appended as further decimal digits: seed 7 gives 1234.56787. That is finer
        // than cents, so rounding on the way to or from the file would show.
        return QVariant::fromValue(Decimal::parse(QStringLiteral("1234.5678%1").arg(seed)));
    case Type::Date:
        return QDate(2020, 1, 1).addDays(seed);
    case Type::Data:
        // The explicit length is needed because the data begins with a zero byte, where a plain C
        // string would end. The count of 13 takes in the literal's closing zero too, which puts
        // another one in the middle.
        return QByteArray("\x00\x01\xff payload ", 13) + QByteArray::number(seed);
    default:
        // An attribute type not handled above gets an invalid QVariant.
        return {};
    }
}

// Values that every load sets afresh, whatever was stored.
const QStringList resetAtLoad{"dayIndex", "loaded"};

// A relationship may point at an abstract entity, which cannot be inserted. The first concrete one
// among the entity and its sub-entities stands in for it; null means there is none, and the caller
// asserts on that.
const EntityDescription *concreteOf(const ManagedObjectModel &model, const EntityDescription *entity)
{
    for (const EntityDescription *candidate : model.entityAndSubEntities(entity))
        if (!candidate->isAbstract())
            return candidate;
    return nullptr;
}

// Reduces both kinds of relationship to a list of ids, so one comparison serves for all. An empty
// to-one link gives an empty list.
QList<ObjectId> idsOf(const ManagedObject &object, const RelationshipDescription &relationship)
{
    QList<ObjectId> ids;
    if (relationship.toMany) {
        for (ManagedObject *member : object.toMany(relationship.index))
            ids.append(member->objectId());
    } else if (ManagedObject *target = object.toOne(relationship.index)) {
        ids.append(target->objectId());
    }
    // The order of members is not part of the comparison, so both sides are put in the same order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(DataModelRoundTrip, EveryEntityKeepsItsValuesAndRelationshipsThroughAFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("household.cvl3");
    Household home;
    ObjectContext &context = *home.context;
    const ManagedObjectModel &model = context.model();

    // One subject per concrete entity, every stored attribute set, every relationship filled.
    QList<ManagedObject *> subjects;
    // Counts on across all entities, not per entity, and is raised before use, so the first value
    // made has seed 1.
    int seed = 0;
    for (const EntityDescription *entity : model.entities()) {
        if (entity->isAbstract())
            continue;
        ManagedObject *subject = context.insertNewObject(entity);
        for (const AttributeDescription *attribute : entity->attributes())
            if (!attribute->transient)
                subject->setAttributeValue(attribute->index, sampleValue(*attribute, ++seed));
        subjects.append(subject);
    }
    // A fixed count makes a new entity fail here until someone looks at it; the class table in the
    // next test needs a row for it too.
    ASSERT_EQ(subjects.size(), 14); // every concrete entity of the document
    // A payment's escrow and fee parts may not exceed the payment, or the save is refused.
    for (ManagedObject *subject : subjects)
        if (subject->entity()->name() == DataModel::Transaction)
            for (const char *part : {"escrowAmount", "annualFeeAmount"})
                subject->setValue(subject->value("amount"), part);
    // Links are made only after every subject exists. Each one gets a newly inserted target that
    // is not itself a subject, so filling one subject's links does not use another subject as the
    // target.
    for (ManagedObject *subject : subjects) {
        for (const RelationshipDescription *relationship : subject->entity()->relationships()) {
            const EntityDescription *destination = concreteOf(model, relationship->destination);
            ASSERT_NE(destination, nullptr) << relationship->name.toStdString();
            // Inserted even for a to-one link, so the link is never empty at the moment it is set.
            ManagedObject *target = context.insertNewObject(destination);
            if (relationship->toMany)
                subject->addObjectToMany(relationship->index, target);
            else
                subject->setToOne(relationship->index, target);
        }
    }
    // Setting one side of a one-to-one pair empties the other's previous link, so take the
    // expected links only now.
    QHash<ObjectId, QHash<QString, QVariant>> expectedValues;
    Error error;
    ASSERT_TRUE(context.saveAs(path, &error)) << error.localizedDescription().toStdString();
    // Values and links are both read after the save, so anything that saving itself adjusts is
    // part of what is expected.
    QHash<ObjectId, QHash<QString, QList<ObjectId>>> expectedLinks;
    for (ManagedObject *subject : subjects) {
        for (const AttributeDescription *attribute : subject->entity()->attributes())
            expectedValues[subject->objectId()][attribute->name] = subject->attributeValue(attribute->index);
        for (const RelationshipDescription *relationship : subject->entity()->relationships())
            expectedLinks[subject->objectId()][relationship->name] = idsOf(*subject, *relationship);
    }

    // A separate context built from the file alone, so matching values must have come from storage
    // and not from the objects still in memory.
    auto reopened = ObjectContext::openDocument(FinanceModel::model(), path, &error);
    ASSERT_NE(reopened, nullptr) << error.localizedDescription().toStdString();
    for (auto entry = expectedValues.cbegin(); entry != expectedValues.cend(); ++entry) {
        ManagedObject *loaded = reopened->objectWithId(entry.key());
        ASSERT_NE(loaded, nullptr) << entry.key().toString().toStdString();
        for (const AttributeDescription *attribute : loaded->entity()->attributes()) {
            // Transient attributes are not stored, and those reset at load differ by design, so
            // neither can be compared.
            if (attribute->transient || resetAtLoad.contains(attribute->name))
                continue;
            EXPECT_EQ(loaded->attributeValue(attribute->index), entry.value().value(attribute->name))
                << entry.key().toString().toStdString() << "." << attribute->name.toStdString();
        }
        // Compares ids because the two contexts hold different objects for the same record.
        for (const RelationshipDescription *relationship : loaded->entity()->relationships())
            EXPECT_EQ(idsOf(*loaded, *relationship), expectedLinks[entry.key()][relationship->name])
                << entry.key().toString().toStdString() << "." << relationship->name.toStdString();
    }
}

// Each entity name must lead the loader to the matching C++ class, since callers cast what they
// fetch. An object created as the wrong class could keep all its values and still break those
// casts.
TEST(DataModelRoundTrip, EveryObjectComesBackAsItsOwnClass)
{
    QTemporaryDir folder;
    Household home;
    struct Case
    {
        QString entity;
        // The lambdas capture nothing, so they convert to plain function pointers. Each one tests
        // with dynamic_cast, which yields null for an unrelated class.
        bool (*isRightClass)(ManagedObject *);
    };
    // Rate and MinimumPayment share one class, so their rows make the same check under two entity
    // names.
    const Case cases[] = {
        {DataModel::Income,
         [](ManagedObject *o) { return dynamic_cast<ManagedIncomeObject *>(o) != nullptr; }},
        {DataModel::Expense,
         [](ManagedObject *o) { return dynamic_cast<ManagedExpenseObject *>(o) != nullptr; }},
        {DataModel::Transfer,
         [](ManagedObject *o) { return dynamic_cast<ManagedTransferObject *>(o) != nullptr; }},
        {DataModel::Account,
         [](ManagedObject *o) { return dynamic_cast<ManagedAccountObject *>(o) != nullptr; }},
        {DataModel::Debt, [](ManagedObject *o) { return dynamic_cast<ManagedDebtObject *>(o) != nullptr; }},
        {DataModel::Budget,
         [](ManagedObject *o) { return dynamic_cast<ManagedBudgetObject *>(o) != nullptr; }},
        {DataModel::LineItem, [](ManagedObject *o) { return dynamic_cast<ManagedLineItem *>(o) != nullptr; }},
        {DataModel::Rate, [](ManagedObject *o) { return dynamic_cast<ManagedRateObject *>(o) != nullptr; }},
        {DataModel::MinimumPayment,
         [](ManagedObject *o) { return dynamic_cast<ManagedRateObject *>(o) != nullptr; }},
        {DataModel::FundingSource,
         [](ManagedObject *o) { return dynamic_cast<ManagedFundingSourceObject *>(o) != nullptr; }},
        {DataModel::Transaction,
         [](ManagedObject *o) { return dynamic_cast<ManagedTransactionObject *>(o) != nullptr; }},
        {DataModel::TransactionLineItem,
         [](ManagedObject *o) { return dynamic_cast<ManagedTransactionLineItemObject *>(o) != nullptr; }},
        {DataModel::SplitRecord,
         [](ManagedObject *o) { return dynamic_cast<ManagedSplitRecord *>(o) != nullptr; }},
        {DataModel::MetaData,
         [](ManagedObject *o) { return dynamic_cast<ManagedMetaDataObject *>(o) != nullptr; }},
    };
    for (const Case &c : cases)
        home.context->insertNewObject(c.entity);
    Error error;
    ASSERT_TRUE(home.context->saveAs(folder.filePath("classes.cvl3"), &error));
    auto reopened =
        ObjectContext::openDocument(FinanceModel::model(), folder.filePath("classes.cvl3"), &error);
    ASSERT_NE(reopened, nullptr);
    for (const Case &c : cases) {
        // A fetch may also return objects of sub-entities. The name test in the loop keeps only
        // this entity's own objects, so each is judged by its own row.
        const QList<ManagedObject *> found = reopened->fetch(c.entity);
        // Without this an entity that was lost on the way would pass, as the loop below would have
        // nothing to check.
        ASSERT_FALSE(found.isEmpty()) << c.entity.toStdString();
        for (ManagedObject *object : found)
            if (object->entity()->name() == c.entity)
                EXPECT_TRUE(c.isRightClass(object)) << c.entity.toStdString();
    }
}

} // namespace
