/*
 * Builds trees of conditions, evaluates them against one object, prints them, and copies them with
 * variables filled in. The factories fill a node and wrap it in a Predicate; evaluate() first
 * checks that every variable has a value, then evaluateNode() walks the tree down to
 * evaluateComparison(), which reads the key path and leaves single values to compareOne(). Nodes
 * are shared between predicates and stay unchanged once wrapped, so substitution works on copies.
 * A Predicate without a node counts as true throughout.
 */
#include "platform/store/Predicate.h"

#include "platform/Decimal.h"
#include "platform/Exception.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ValueComparison.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

// The kind decides which fields count. A comparison uses keyPath, op, options and either constant
// or variable; And and Or use any number of children, Not exactly one.
struct Predicate::Node
{
    enum class Kind { True, False, Comparison, And, Or, Not };
    Kind kind = Kind::True;
    QString keyPath;
    Operator op = Operator::Equal;
    QVariant constant;
    QString variable; // non-empty: the right-hand side is $variable
    int options = NoOptions;
    QList<Predicate> children;
    bool hasVariables = false; // here or anywhere below
};

namespace {

using Node = Predicate::Node;

// Matches three exact types. A value of another container type is compared as a single value.
bool isList(const QVariant &value)
{
    const QMetaType type = value.metaType();
    return type == QMetaType::fromType<QVariantList>() || type == QMetaType::fromType<QStringList>() ||
           type == QMetaType::fromType<QList<ManagedObject *>>();
}

// Object lists are unpacked by hand so that each element is a variant holding a ManagedObject
// pointer, the type formatValue() tests for.
QVariantList asList(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QList<ManagedObject *>>()) {
        QVariantList list;
        for (ManagedObject *object : value.value<QList<ManagedObject *>>())
            list.append(QVariant::fromValue(object));
        return list;
    }
    return value.toList();
}

QString operatorText(Predicate::Operator op)
{
    switch (op) {
    case Predicate::Operator::Equal:
        return QStringLiteral("==");
    case Predicate::Operator::NotEqual:
        return QStringLiteral("!=");
    case Predicate::Operator::Less:
        return QStringLiteral("<");
    case Predicate::Operator::LessOrEqual:
        return QStringLiteral("<=");
    case Predicate::Operator::Greater:
        return QStringLiteral(">");
    case Predicate::Operator::GreaterOrEqual:
        return QStringLiteral(">=");
    case Predicate::Operator::In:
        return QStringLiteral("IN");
    case Predicate::Operator::Between:
        return QStringLiteral("BETWEEN");
    case Predicate::Operator::Contains:
        return QStringLiteral("CONTAINS");
    case Predicate::Operator::BeginsWith:
        return QStringLiteral("BEGINSWITH");
    }
    return {};
}

QString optionText(int options)
{
    QString text;
    if (options & Predicate::CaseInsensitive)
        text += u'c';
    if (options & Predicate::DiacriticInsensitive)
        text += u'd';
    return text.isEmpty() ? text : u'[' + text + u']';
}

QString quoted(const QString &text)
{
    QString escaped = text;
    // Backslashes must be doubled first. In the other order, the backslash put before a quote
    // would itself be doubled and the quote would end the text early.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

// Lists recurse, so a list of 1 and "a" prints as {1, "a"}. An invalid variant and a null object
// pointer both print as nil.
QString formatValue(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("nil");
    const QMetaType type = value.metaType();
    if (isList(value)) {
        QStringList parts;
        for (const QVariant &element : asList(value))
            parts.append(formatValue(element));
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    if (type == QMetaType::fromType<ManagedObject *>()) {
        ManagedObject *object = value.value<ManagedObject *>();
        return object ? QStringLiteral("object(%1)").arg(object->objectId().toString())
                      : QStringLiteral("nil");
    }
    // Tested ahead of the switch because a custom type gets its id at run time and cannot be a
    // case label.
    if (type == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().toString();
    switch (type.id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("YES") : QStringLiteral("NO");
    case QMetaType::QString:
        return quoted(value.toString());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen significant digits identify every double exactly, at the price of 0.1 printing
        // as 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return QStringLiteral("date(%1)").arg(value.toDate().toString(Qt::ISODate));
    case QMetaType::QDateTime:
        // Converted to UTC so that the same instant prints alike whatever time zone the value
        // carries.
        return QStringLiteral("datetime(%1)").arg(value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QByteArray:
        return QStringLiteral("data(%1)").arg(QString::fromLatin1(value.toByteArray().toHex()));
    default:
        break;
    }
    return quoted(value.toString());
}

bool compareOne(const QVariant &left, Predicate::Operator op, const QVariant &right, int options);

// Both sides must be strings. A null or a number on either side fails the test instead of being
// converted to text.
bool textTest(const QVariant &left, Predicate::Operator op, const QVariant &right, int options)
{
    if (left.metaType() != QMetaType::fromType<QString>() ||
        right.metaType() != QMetaType::fromType<QString>())
        return false;
    const bool ci = options & Predicate::CaseInsensitive;
    const bool di = options & Predicate::DiacriticInsensitive;
    if (!di) {
        // Qt folds case character by character as it compares: no folded copies of every row.
        const Qt::CaseSensitivity sensitivity = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString l = left.toString();
        const QString r = right.toString();
        return op == Predicate::Operator::Contains ? l.contains(r, sensitivity)
                                                   : l.startsWith(r, sensitivity);
    }
    // Ignoring diacritics needs folded copies of both sides, so the plain search that follows can
    // compare them exactly.
    const QString l = ValueComparison::fold(left.toString(), ci, di);
    const QString r = ValueComparison::fold(right.toString(), ci, di);
    return op == Predicate::Operator::Contains ? l.contains(r) : l.startsWith(r);
}

bool compareOne(const QVariant &left, Predicate::Operator op, const QVariant &right, int options)
{
    const bool ci = options & Predicate::CaseInsensitive;
    // Ordering tests fail when either side is null or the two have no order. For a null x, both x
    // < 5 and x >= 5 are therefore false, while NOT x < 5 is true.
    auto ordered = [&](auto test) {
        const std::optional<int> c = ValueComparison::compare(left, right, ci);
        return c && left.isValid() && right.isValid() && test(*c);
    };
    switch (op) {
    case Predicate::Operator::Equal:
        return ValueComparison::equal(left, right, ci);
    case Predicate::Operator::NotEqual:
        // Plain negation of Equal, so unlike the ordering tests it holds for values that cannot be
        // ordered against each other, as long as they are not equal.
        return !ValueComparison::equal(left, right, ci);
    case Predicate::Operator::Less:
        return ordered([](int c) { return c < 0; });
    case Predicate::Operator::LessOrEqual:
        return ordered([](int c) { return c <= 0; });
    case Predicate::Operator::Greater:
        return ordered([](int c) { return c > 0; });
    case Predicate::Operator::GreaterOrEqual:
        return ordered([](int c) { return c >= 0; });
    case Predicate::Operator::In: {
        if (!isList(right))
            return false;
        for (const QVariant &element : asList(right)) {
            if (ValueComparison::equal(left, element, ci))
                return true;
        }
        return false;
    }
    // Both ends are included: 5 BETWEEN {5, 10} holds, since the comparisons give 0 and a negative
    // number. The lower bound must come first; with {10, 5}, 7 already fails against the 10.
    // Anything but two bounds yields false.
    case Predicate::Operator::Between: {
        const QVariantList bounds = asList(right);
        if (bounds.size() != 2 || !left.isValid())
            return false;
        const std::optional<int> low = ValueComparison::compare(left, bounds[0], ci);
        const std::optional<int> high = ValueComparison::compare(left, bounds[1], ci);
        return low && high && *low >= 0 && *high <= 0;
    }
    case Predicate::Operator::Contains:
    case Predicate::Operator::BeginsWith:
        return textTest(left, op, right, options);
    }
    return false;
}

// The key path may yield one value or, for example through a to-many relationship, a list; the
// list cases are settled here and single values go to compareOne().
bool evaluateComparison(const Node &node, const ManagedObject *object, const QVariantMap &variables)
{
    QVariant right = node.constant;
    if (!node.variable.isEmpty()) {
        // A variable that is present with a null value counts as given, and the comparison is then
        // made against null.
        auto it = variables.constFind(node.variable);
        if (it == variables.cend())
            throw Exception(QStringLiteral("NSInvalidArgumentException"),
                            QStringLiteral("No value given for the variable $%1").arg(node.variable));
        right = *it;
    }
    // Without an object the left side is null, and the comparison still runs.
    const QVariant left = object ? object->valueForKeyPath(node.keyPath) : QVariant();
    if (isList(left)) {
        const QVariantList elements = asList(left);
        // On a list, CONTAINS means membership, not a text search: {"food", "travel"} CONTAINS
        // "foo" is false, although the string "food" alone would pass.
        if (node.op == Predicate::Operator::Contains) {
            for (const QVariant &element : elements) {
                if (ValueComparison::equal(element, right, node.options & Predicate::CaseInsensitive))
                    return true;
            }
            return false;
        }
        // Any element satisfying the comparison satisfies it for the list; != asks that none is equal.
        if (node.op == Predicate::Operator::NotEqual) {
            // An empty list passes != and fails every other operator. {1, 2} != 2 is false because
            // one element equals 2.
            for (const QVariant &element : elements) {
                if (compareOne(element, Predicate::Operator::Equal, right, node.options))
                    return false;
            }
            return true;
        }
        // One element has to satisfy the whole comparison by itself: {1, 9} BETWEEN {4, 6} is
        // false, though 9 is above the lower bound and 1 below the upper. {1, 3} satisfies both <
        // 2 and > 2, through different elements.
        for (const QVariant &element : elements) {
            if (compareOne(element, node.op, right, node.options))
                return true;
        }
        return false;
    }
    return compareOne(left, node.op, right, node.options);
}

} // namespace

Predicate Predicate::truePredicate()
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::True;
    return Predicate(node);
}

Predicate Predicate::falsePredicate()
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::False;
    return Predicate(node);
}

Predicate Predicate::compare(const QString &keyPath, Operator op, const QVariant &constant, int options)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Comparison;
    node->keyPath = keyPath;
    node->op = op;
    node->constant = constant;
    node->options = options;
    return Predicate(node);
}

Predicate Predicate::compareVariable(const QString &keyPath, Operator op, const QString &variable,
                                     int options)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Comparison;
    node->keyPath = keyPath;
    node->op = op;
    // Stored without the dollar sign, so "$day" and "day" name the same variable. The maps of
    // values must use the bare name as key.
    node->variable = variable.startsWith(u'$') ? variable.mid(1) : variable;
    node->options = options;
    node->hasVariables = true;
    return Predicate(node);
}

// Null parts are dropped, which changes nothing because true is neutral in a conjunction. With no
// parts left the result is true.
Predicate Predicate::andPredicate(const QList<Predicate> &parts)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::And;
    for (const Predicate &part : parts) {
        if (!part.isNull())
            node->children.append(part);
    }
    node->hasVariables = std::any_of(node->children.cbegin(), node->children.cend(),
                                     [](const Predicate &p) { return p.hasVariables(); });
    return Predicate(node);
}

Predicate Predicate::orPredicate(const QList<Predicate> &parts)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Or;
    // A null part has to stay as true: dropping it would turn "anything or x" into just x. An
    // empty list of parts gives a predicate that is false.
    for (const Predicate &part : parts)
        node->children.append(part.isNull() ? truePredicate() : part);
    node->hasVariables = std::any_of(node->children.cbegin(), node->children.cend(),
                                     [](const Predicate &p) { return p.hasVariables(); });
    return Predicate(node);
}

Predicate Predicate::notPredicate(const Predicate &part)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Not;
    // Negating a null predicate gives false, since null stands for true. The child always has a
    // node, which evaluateNode() and format() rely on.
    node->children.append(part.isNull() ? truePredicate() : part);
    node->hasVariables = part.hasVariables();
    return Predicate(node);
}

namespace {

// Recurses through collectMissingVariables() for the children. A variable used in two comparisons
// is listed twice.
void missingVariables(const Predicate::Node &node, const QVariantMap &variables, QStringList &missing)
{
    if (!node.variable.isEmpty() && !variables.contains(node.variable))
        missing.append(u'$' + node.variable);
    for (const Predicate &child : node.children)
        child.collectMissingVariables(variables, missing);
}

} // namespace

void Predicate::collectMissingVariables(const QVariantMap &variables, QStringList &missing) const
{
    if (m_node)
        missingVariables(*m_node, variables, missing);
}

// Throws if any variable in the tree lacks a value, even in a branch the walk would not reach. The
// hasVariables flag spares trees without variables this extra pass for each object.
bool Predicate::evaluate(const ManagedObject *object, const QVariantMap &variables) const
{
    if (!m_node)
        return true;
    // Checked up front, so that a missing variable is not hidden by AND / OR stopping early.
    if (m_node->hasVariables) {
        QStringList missing;
        collectMissingVariables(variables, missing);
        if (!missing.isEmpty())
            throw Exception(QStringLiteral("NSInvalidArgumentException"),
                            QStringLiteral("No value given for the variables %1").arg(missing.join(u", ")));
    }
    return evaluateNode(object, variables);
}

// Needs a node. evaluate() handles the null predicate, and the factories drop or replace null
// parts, so children can be walked without a check.
bool Predicate::evaluateNode(const ManagedObject *object, const QVariantMap &variables) const
{
    switch (m_node->kind) {
    case Node::Kind::True:
        return true;
    case Node::Kind::False:
        return false;
    case Node::Kind::Comparison:
        return evaluateComparison(*m_node, object, variables);
    case Node::Kind::And:
        // Stops at the first false child, so the order of the parts decides how many key paths are
        // read. With no children the loop falls through to true; in Or it falls through to false.
        for (const Predicate &child : m_node->children) {
            if (!child.evaluateNode(object, variables))
                return false;
        }
        return true;
    case Node::Kind::Or:
        for (const Predicate &child : m_node->children) {
            if (child.evaluateNode(object, variables))
                return true;
        }
        return false;
    case Node::Kind::Not:
        return !m_node->children.first().evaluate(object, variables);
    }
    return false;
}

// Variables absent from the map stay in place, so a predicate can be filled in stages: a == $x AND
// b == $y with only x = 5 becomes a == 5 AND b == $y. Subtrees without variables are shared with
// the original.
Predicate Predicate::withSubstitutedVariables(const QVariantMap &variables) const
{
    if (!m_node || !hasVariables())
        return *this;
    // Copies the node before changing it, because other predicates may share it. The copied child
    // list still refers to the old children until the loop below replaces them.
    auto node = std::make_shared<Node>(*m_node);
    if (node->kind == Node::Kind::Comparison) {
        auto it = variables.constFind(node->variable);
        if (it != variables.cend()) {
            node->constant = *it;
            node->variable.clear();
        }
    }
    for (Predicate &child : node->children)
        child = child.withSubstitutedVariables(variables);
    // Computed again from what is left. Once the last variable is filled in the flag drops, and
    // evaluate() no longer collects missing variables.
    node->hasVariables =
        !node->variable.isEmpty() || std::any_of(node->children.cbegin(), node->children.cend(),
                                                 [](const Predicate &p) { return p.hasVariables(); });
    return Predicate(node);
}

bool Predicate::hasVariables() const
{
    return m_node && m_node->hasVariables;
}

// A null predicate prints as empty text, not as TRUEPREDICATE. A case-insensitive prefix test on
// name prints as name BEGINSWITH[c] "Ca".
QString Predicate::format() const
{
    if (!m_node)
        return {};
    switch (m_node->kind) {
    case Node::Kind::True:
        return QStringLiteral("TRUEPREDICATE");
    case Node::Kind::False:
        return QStringLiteral("FALSEPREDICATE");
    case Node::Kind::Comparison: {
        const QString right =
            m_node->variable.isEmpty() ? formatValue(m_node->constant) : u'$' + m_node->variable;
        // All four texts go into one arg() call, which replaces the markers in a single pass. With
        // chained calls, a "%2" inside the key path would be taken for a marker.
        return QStringLiteral("%1 %2%3 %4")
            .arg(m_node->keyPath, operatorText(m_node->op), optionText(m_node->options), right);
    }
    case Node::Kind::And:
    case Node::Kind::Or: {
        // An empty group prints as the constant it evaluates to, where joining no parts would
        // leave a bare "()".
        if (m_node->children.isEmpty())
            return m_node->kind == Node::Kind::And ? QStringLiteral("TRUEPREDICATE")
                                                   : QStringLiteral("FALSEPREDICATE");
        QStringList parts;
        for (const Predicate &child : m_node->children)
            parts.append(child.format());
        // The parentheses are written even around a single part, so nested groups and a preceding
        // NOT keep their meaning without any precedence rules.
        return u'(' +
               parts.join(m_node->kind == Node::Kind::And ? QStringLiteral(" AND ")
                                                          : QStringLiteral(" OR ")) +
               u')';
    }
    case Node::Kind::Not:
        return QStringLiteral("NOT %1").arg(m_node->children.first().format());
    }
    return {};
}
