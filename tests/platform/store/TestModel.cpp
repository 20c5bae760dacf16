/*
 * Supplies the schema that the store's tests run against, with an object class whose overrides
 * leave traces a test can look for. testModel() builds the entities once, ties TestOwner to the
 * Owner entity and gives every caller the same constant model. An Owner then goes through
 * TestOwner's hooks: one key is computed on reading, a name is checked or filled in, and inserting
 * or fetching writes a marker into an attribute.
 */
#include "TestModel.h"

#include "platform/Decimal.h"
#include "platform/store/Predicate.h"

// The computed key reads the name through the base class, so nothing is stored for it: the name
// "Ann" gives "Owner Ann", and an unset name gives "Owner " with nothing after it.
QVariant TestOwner::value(const QString &key) const
{
    if (key == QLatin1String("displayName"))
        return QStringLiteral("Owner %1").arg(ManagedObject::value(QStringLiteral("name")).toString());
    return ManagedObject::value(key);
}

// The value is changed in place, before the base check, so the base sees "Unnamed" and not a
// missing value. Only an invalid variant is replaced; an empty string stays. The match is exact,
// so "Bad" passes, and a refused name never reaches the base check.
bool TestOwner::validateValue(QVariant &value, const QString &key, Error *error)
{
    if (key == QLatin1String("name")) {
        if (!value.isValid())
            value = QStringLiteral("Unnamed");
        if (value.toString() == QLatin1String("bad")) {
            Error::errorByAppendingMessage(QStringLiteral("The name bad is not allowed."), error);
            return false;
        }
    }
    return ManagedObject::validateValue(value, key, error);
}

void TestOwner::awakeFromInsert()
{
    setValue(QStringLiteral("inserted"), QStringLiteral("note"));
}

// The counter is static, so it adds up over all owners and tests; compare differences or reset it
// first. The marker "awake" differs from the attribute's default "fresh", which shows whether this
// hook ran.
void TestOwner::awakeFromFetch()
{
    ++fetchAwakenings;
    setValue(QStringLiteral("awake"), QStringLiteral("scratch"));
}

std::shared_ptr<const ManagedObjectModel> testModel()
{
    using Type = AttributeDescription::Type;
    using Rule = RelationshipDescription::DeleteRule;
    // The lambda runs on the first call only; later calls share its result.
    static const std::shared_ptr<const ManagedObjectModel> shared = [] {
        auto model = std::make_shared<ManagedObjectModel>();
        EntityDescription owner(QStringLiteral("Owner"));
        // The third argument of a relationship names its inverse, so renaming one side means
        // changing the other entity too.
        owner.addAttribute(QStringLiteral("name"), Type::String, {}, false)
            .addAttribute(QStringLiteral("balance"), Type::Decimal, QVariant::fromValue(Decimal(0)))
            .addAttribute(QStringLiteral("opened"), Type::Date)
            .addAttribute(QStringLiteral("stamp"), Type::DateTime)
            .addAttribute(QStringLiteral("photo"), Type::Data)
            .addAttribute(QStringLiteral("rate"), Type::Double)
            .addAttribute(QStringLiteral("count"), Type::Integer, 0)
            .addAttribute(QStringLiteral("active"), Type::Boolean, true)
            .addAttribute(QStringLiteral("extras"), Type::Transformable)
            .addAttribute(QStringLiteral("note"), Type::String)
            .addAttribute(QStringLiteral("scratch"), Type::String, QStringLiteral("fresh"), true, true)
            .addToMany(QStringLiteral("items"), QStringLiteral("Item"), QStringLiteral("owner"),
                       Rule::Cascade)
            .addToMany(QStringLiteral("tags"), QStringLiteral("Tag"), QStringLiteral("owners"))
            .addToOne(QStringLiteral("profile"), QStringLiteral("Profile"), QStringLiteral("owner"));
        EntityDescription item(QStringLiteral("Item"));
        item.addAttribute(QStringLiteral("title"), Type::String)
            .addAttribute(QStringLiteral("amount"), Type::Decimal)
            .addAttribute(QStringLiteral("due"), Type::Date)
            .addToOne(QStringLiteral("owner"), QStringLiteral("Owner"), QStringLiteral("items"))
            .addToMany(QStringLiteral("favoredBy"), QStringLiteral("Tag"), QStringLiteral("favorite"));
        EntityDescription subItem(QStringLiteral("SubItem"), QStringLiteral("Item"));
        subItem.addAttribute(QStringLiteral("detail"), Type::String);
        EntityDescription tag(QStringLiteral("Tag"));
        tag.addAttribute(QStringLiteral("label"), Type::String)
            .addToMany(QStringLiteral("owners"), QStringLiteral("Owner"), QStringLiteral("tags"))
            .addToOne(QStringLiteral("favorite"), QStringLiteral("Item"), QStringLiteral("favoredBy"));
        EntityDescription profile(QStringLiteral("Profile"));
        profile.addAttribute(QStringLiteral("bio"), Type::String)
            .addToOne(QStringLiteral("owner"), QStringLiteral("Owner"), QStringLiteral("profile"),
                      Rule::Deny);
        model->addEntity(std::move(owner));
        model->addEntity(std::move(item));
        model->addEntity(std::move(subItem));
        model->addEntity(std::move(tag));
        model->addEntity(std::move(profile));
        model->setClass<TestOwner>(QStringLiteral("Owner"));
        // OWNER and MIN are left open until the template is used. The comparison is strict: with
        // amounts 5, 10 and 15 and a MIN of 10, only 15 matches.
        model->setFetchRequestTemplate(
            QStringLiteral("itemsOfOwnerOver"),
            FetchRequest(QStringLiteral("Item"),
                         Predicate::compareVariable(QStringLiteral("owner"), Predicate::Operator::Equal,
                                                    QStringLiteral("OWNER")) &&
                             Predicate::compareVariable(QStringLiteral("amount"),
                                                        Predicate::Operator::Greater, QStringLiteral("MIN")),
                         {SortDescriptor(QStringLiteral("amount"))}));
        // Comes after the entities, the class and the template, since callers get the model as
        // const.
        model->finalize();
        return model;
    }();
    return shared;
}
