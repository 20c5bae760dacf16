/*
 * Maps each attribute type to a fixed name, used where messages must name the type.
 */
#include "platform/store/AttributeDescription.h"

QString AttributeDescription::typeName(Type type)
{
    switch (type) {
    case Type::String:
        return QStringLiteral("String");
    case Type::Integer:
        return QStringLiteral("Integer");
    case Type::Boolean:
        return QStringLiteral("Boolean");
    case Type::Decimal:
        return QStringLiteral("Decimal");
    case Type::Date:
        return QStringLiteral("Date");
    case Type::DateTime:
        return QStringLiteral("DateTime");
    case Type::Data:
        return QStringLiteral("Data");
    case Type::Double:
        return QStringLiteral("Double");
    case Type::Transformable:
        return QStringLiteral("Transformable");
    }
    // Reached only by a value outside the enum; without a default label, compilers can warn when a
    // new type lacks a case.
    return {};
}
