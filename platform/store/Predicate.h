#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

class ManagedObject;

// A condition on a stored object, built in code as a small tree: a key path compared with a
// constant or a $VARIABLE, combined with AND, OR and NOT. Text a user types enters only as a
// constant, never as syntax. Copies share their tree; a predicate never changes once built.
//
// The key path "SELF" is the object itself. A key path that runs through a to-many relationship
// gives a list; a comparison on a list holds when it holds for any element (CONTAINS on a list
// asks whether the list holds the value).
class Predicate
{
public:
    enum class Operator {
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        In,
        Between,
        Contains,
        BeginsWith
    };
    enum Option { NoOptions = 0, CaseInsensitive = 1, DiacriticInsensitive = 2 };

    Predicate() = default; // the null predicate: matches everything, formats as ""
    bool isNull() const { return !m_node; }

    static Predicate truePredicate();
    static Predicate falsePredicate();
    // IN takes a list constant; BETWEEN a two-element list [low, high], both ends included.
    static Predicate compare(const QString &keyPath, Operator op, const QVariant &constant,
                             int options = NoOptions);
    // The right-hand side is $name, filled in by withSubstitutedVariables() or evaluate()'s map.
    static Predicate compareVariable(const QString &keyPath, Operator op, const QString &variable,
                                     int options = NoOptions);
    static Predicate andPredicate(const QList<Predicate> &parts);
    static Predicate orPredicate(const QList<Predicate> &parts);
    static Predicate notPredicate(const Predicate &part);

    Predicate operator&&(const Predicate &other) const { return andPredicate({*this, other}); }
    Predicate operator||(const Predicate &other) const { return orPredicate({*this, other}); }
    Predicate operator!() const { return notPredicate(*this); }

    // Variables not given in the map throw Exception ("NSInvalidArgumentException").
    bool evaluate(const ManagedObject *object, const QVariantMap &variables = {}) const;
    // Variables missing from the map stay variables.
    Predicate withSubstitutedVariables(const QVariantMap &variables) const;
    bool hasVariables() const;
    // Whether a key path goes through a relationship ("creator.name"): then the answer for an
    // object also depends on the objects it points at.
    bool readsRelatedObjects() const;

    // Canonical text, equal for equal predicates: a cache key, not meant for parsing.
    QString format() const;

    struct Node;
    void collectMissingVariables(const QVariantMap &variables, QStringList &missing) const;

private:
    bool evaluateNode(const ManagedObject *object, const QVariantMap &variables) const;
    explicit Predicate(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
    std::shared_ptr<const Node> m_node;
};
