#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <functional>

// One attribute of an entity, as the data model declares it.
struct AttributeDescription
{
    enum class Type { String, Integer, Boolean, Decimal, Date, DateTime, Data, Double, Transformable };

    QString name;
    Type type = Type::String;
    QVariant defaultValue; // the model default, filled in on insert and by validation of a missing value
    bool optional = true;
    bool transient = false; // lives only in memory: never written to the file, not copied into clones

    // Transformable values are archived to bytes. Without these, the value goes into CborArchive
    // (exact decimals, dates, text, data, lists, dictionaries), and validation refuses a value
    // that archive cannot hold.
    std::function<QByteArray(const QVariant &)> encode;
    std::function<QVariant(const QByteArray &, bool *ok)> decode;

    // Set by the model when it is finalized: the position in the entity's attribute vector.
    int index = -1;

    static QString typeName(Type type);
};
