/*
 * Builds predicates over keys of a managed object and checks three things: the answer they give
 * for one object, the replacement of their variables, and their text form. The fixture fills an
 * in-memory context with two owners and two items, and both evaluation tests ask about the first
 * owner. The format test needs no context, because it reads text from the predicate alone. Cases
 * sit in tables that run in one loop, so a failing row is reported and the following rows still
 * run.
 */
#include "StoreTestHelpers.h"
#include "TestModel.h"

#include "platform/Decimal.h"
#include "platform/Exception.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/Predicate.h"

#include <gtest/gtest.h>

namespace {

using Op = Predicate::Operator;

// Parses from text, so the digits arrive exactly as written; a double literal such as 12.51 would
// already be rounded in binary.
QVariant dec(const char *text)
{
    return QVariant::fromValue(Decimal::parse(QString::fromUtf8(text)));
}

// GoogleTest builds a new fixture for each test, so edits made in one test cannot reach another.
// The raw pointers refer to objects inside the context and are not deleted here.
class PredicateOnObject : public ::testing::Test
{
protected:
    ObjectContext context{testModel()};
    ManagedObject *ann = nullptr;
    ManagedObject *other = nullptr;
    void SetUp() override
    {
        // The attribute rate is not set on either owner, and the rows about null depend on that.
        ann = context.insertNewObject(str("Owner"));
        other = context.insertNewObject(str("Owner"));
        ann->setValue(str("Ängela Smith"), str("name"));
        ann->setValue(dec("12.50"), str("balance"));
        ann->setValue(QDate(2024, 5, 31), str("opened"));
        ann->setValue(false, str("active"));
        // The items are linked from their own side, by setting owner. The rows on items.title read
        // the link from the other end, so they also rely on the context keeping the inverse up to
        // date.
        for (const char *title : {"lamp", "desk"}) {
            ManagedObject *item = context.insertNewObject(str("Item"));
            item->setValue(str(title), str("title"));
            item->setValue(QVariant::fromValue(ann), str("owner"));
        }
    }
};

} // namespace

TEST_F(PredicateOnObject, ComparisonsOfEveryKindOfValue)
{
    // SELF stands for the evaluated object, so the constant to compare it with has to be an object
    // pointer inside a variant.
    const QVariant annRef = QVariant::fromValue(ann);
    const QVariant otherRef = QVariant::fromValue(other);
    // Each row is evaluated against ann. Range ends are inclusive: 12.50 lies within 12 to 12.5
    // and within 12.5 to 13, but outside 12.51 to 13. For the unset rate, being less than 5 is
    // false while differing from 5 is true. A default-constructed predicate accepts the object.
    struct Case
    {
        const char *label;
        Predicate predicate;
        // Over a to-many path, one matching element is enough: the titles are lamp and desk, so
        // equality with desk holds. NotEqual is the negation of that and not a search for some
        // other title, so it is false here even though lamp differs from desk.
        bool expected;
    } cases[] = {
        {"decimal == int", Predicate::compare(str("balance"), Op::Equal, dec("12.5")), true},
        {"decimal 12.5 == 12.50", Predicate::compare(str("balance"), Op::Equal, dec("12.500")), true},
        {"decimal > int", Predicate::compare(str("balance"), Op::Greater, 12), true},
        {"decimal < double", Predicate::compare(str("balance"), Op::Less, 12.6), true},
        {"decimal <= exact", Predicate::compare(str("balance"), Op::LessOrEqual, dec("12.5")), true},
        {"decimal >= more", Predicate::compare(str("balance"), Op::GreaterOrEqual, dec("12.51")), false},
        {"between inclusive", Predicate::compare(str("balance"), Op::Between, QVariantList{12, dec("12.5")}),
         true},
        {"between from exactly the value",
         Predicate::compare(str("balance"), Op::Between, QVariantList{dec("12.5"), 13}), true},
        {"between from just above the value",
         Predicate::compare(str("balance"), Op::Between, QVariantList{dec("12.51"), 13}), false},
        {"between up to just below the value",
         Predicate::compare(str("balance"), Op::Between, QVariantList{12, dec("12.49")}), false},
        {"date <", Predicate::compare(str("opened"), Op::Less, QDate(2024, 6, 1)), true},
        {"date ==", Predicate::compare(str("opened"), Op::Equal, QDate(2024, 5, 31)), true},
        {"bool == NO", Predicate::compare(str("active"), Op::Equal, false), true},
        {"bool == 0", Predicate::compare(str("active"), Op::Equal, 0), true},
        {"text ==", Predicate::compare(str("name"), Op::Equal, str("Ängela Smith")), true},
        {"text != case", Predicate::compare(str("name"), Op::NotEqual, str("ängela smith")), true},
        {"text ==[c]",
         Predicate::compare(str("name"), Op::Equal, str("ÄNGELA SMITH"), Predicate::CaseInsensitive), true},
        {"contains plain", Predicate::compare(str("name"), Op::Contains, str("smith")), false},
        {"contains[c]",
         Predicate::compare(str("name"), Op::Contains, str("SMITH"), Predicate::CaseInsensitive), true},
        {"beginswith[cd]",
         Predicate::compare(str("name"), Op::BeginsWith, str("ange"),
                            Predicate::CaseInsensitive | Predicate::DiacriticInsensitive),
         true},
        {"beginswith[c] keeps accents",
         Predicate::compare(str("name"), Op::BeginsWith, str("ange"), Predicate::CaseInsensitive), false},
        {"in list", Predicate::compare(str("name"), Op::In, QVariantList{str("x"), str("Ängela Smith")}),
         true},
        {"null == nil", Predicate::compare(str("rate"), Op::Equal, QVariant()), true},
        {"null < 5 is false", Predicate::compare(str("rate"), Op::Less, 5), false},
        {"null != 5", Predicate::compare(str("rate"), Op::NotEqual, 5), true},
        {"text vs number never equal", Predicate::compare(str("name"), Op::Equal, 5), false},
        {"self is object", Predicate::compare(str("SELF"), Op::Equal, annRef), true},
        {"self is not other", Predicate::compare(str("SELF"), Op::Equal, otherRef), false},
        {"self in list", Predicate::compare(str("SELF"), Op::In, QVariantList{otherRef, annRef}), true},
        {"to-many any element", Predicate::compare(str("items.title"), Op::Equal, str("desk")), true},
        {"to-many none equal", Predicate::compare(str("items.title"), Op::NotEqual, str("desk")), false},
        {"to-many contains", Predicate::compare(str("items.title"), Op::Contains, str("lamp")), true},
        {"and",
         Predicate::compare(str("active"), Op::Equal, false) &&
             Predicate::compare(str("balance"), Op::Greater, 100),
         false},
        {"or",
         Predicate::compare(str("active"), Op::Equal, true) ||
             Predicate::compare(str("balance"), Op::Greater, 1),
         true},
        {"not", !Predicate::compare(str("active"), Op::Equal, true), true},
        {"true predicate", Predicate::truePredicate(), true},
        {"null predicate", Predicate(), true},
    };
    // EXPECT rather than ASSERT keeps the loop going after a mismatch, and the printed format
    // shows which predicate gave the wrong answer.
    for (const Case &c : cases)
        EXPECT_EQ(c.predicate.evaluate(ann), c.expected)
            << c.label << ": " << c.predicate.format().toStdString();
}

TEST_F(PredicateOnObject, VariablesAreSubstitutedOrMissedLoudly)
{
    // A variable may be named with or without the leading dollar sign: $MIN and PREFIX both print
    // with one sign, and both are bound below by the bare name.
    const Predicate templ =
        Predicate::compareVariable(str("balance"), Op::Greater, str("$MIN")) &&
        Predicate::compareVariable(str("name"), Op::BeginsWith, str("PREFIX"), Predicate::CaseInsensitive);
    EXPECT_TRUE(templ.hasVariables());
    EXPECT_EQ(templ.format(), str("(balance > $MIN AND name BEGINSWITH[c] $PREFIX)"));
    // 12.50 is greater than 10, and the name begins with äng once case is ignored, so both halves
    // hold.
    EXPECT_TRUE(templ.evaluate(ann, {{str("MIN"), 10}, {str("PREFIX"), str("äng")}}));
    // Substitution may be partial. It returns a new predicate in which MIN has become the constant
    // 20 and PREFIX is still open.
    const Predicate half = templ.withSubstitutedVariables({{str("MIN"), 20}});
    EXPECT_TRUE(half.hasVariables());
    EXPECT_EQ(half.format(), str("(balance > 20 AND name BEGINSWITH[c] $PREFIX)"));
    // The left half is already false, since 12.50 is not greater than 20, yet the unbound PREFIX
    // must still throw. A short-circuited false would hide the missing binding.
    EXPECT_THROW(half.evaluate(ann), Exception);
    const Predicate full = half.withSubstitutedVariables({{str("PREFIX"), str("x")}});
    EXPECT_FALSE(full.hasVariables());
    // With everything bound the same comparison gives a plain false instead of an exception.
    EXPECT_FALSE(full.evaluate(ann));
    EXPECT_EQ(templ.format(), str("(balance > $MIN AND name BEGINSWITH[c] $PREFIX)"))
        << "the template is untouched";
}

TEST(PredicateFormat, CanonicalTextIsEqualForEqualPredicatesAndQuotesConstants)
{
    // Constants print by type: a date inside date(), false as NO, a null as nil, and a list in
    // braces. Text is quoted, with a backslash put before each inner quote and each inner
    // backslash.
    struct Case
    {
        Predicate predicate;
        // Written as a C++ literal, so its escapes come on top of the predicate's own: the three
        // backslashes before a quote stand for one backslash and the quote.
        const char *expected;
    } cases[] = {
        {Predicate::compare(str("amount"), Op::Equal, dec("5.00")), "amount == 5"},
        {Predicate::compare(str("due"), Op::GreaterOrEqual, QDate(2024, 1, 2)), "due >= date(2024-01-02)"},
        {Predicate::compare(str("name"), Op::Contains, str("a \"b\" \\ c"),
                            Predicate::CaseInsensitive | Predicate::DiacriticInsensitive),
         "name CONTAINS[cd] \"a \\\"b\\\" \\\\ c\""},
        {Predicate::compare(str("archived"), Op::Equal, false), "archived == NO"},
        {Predicate::compare(str("x"), Op::In, QVariantList{1, str("two")}), "x IN {1, \"two\"}"},
        {Predicate::compare(str("x"), Op::Between, QVariantList{1, 2}), "x BETWEEN {1, 2}"},
        {Predicate::compare(str("x"), Op::Equal, QVariant()), "x == nil"},
        {!(Predicate::truePredicate() || Predicate::compare(str("x"), Op::Less, 2.5)),
         "NOT (TRUEPREDICATE OR x < 2.5)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.predicate.format(), str(c.expected));
    // Equal decimals of different scale must give the same text: 5 and 5.000 both print as 5.
    EXPECT_EQ(Predicate::compare(str("amount"), Op::Equal, dec("5")).format(),
              Predicate::compare(str("amount"), Op::Equal, dec("5.000")).format());
}
