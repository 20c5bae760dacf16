#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// Reads XML property lists (toolbar files, the report column list) into plain values:
// dict -> QVariantMap, array -> QVariantList, string -> QString, integer -> qlonglong,
// real -> double, true/false -> bool, date -> QDateTime (UTC), data -> QByteArray.
// Documents that declare entities are refused outright rather than expanded.
class PropertyListReader
{
public:
    static constexpr int ReadCorruptCode = 259; // the file is not a readable property list
    static constexpr int MaximumDepth = 256;

    // An invalid QVariant on failure, with `error` (when given) saying where and why.
    static QVariant read(const QByteArray &xml, Error *error);
    static QVariant readFile(const QString &path, Error *error);
};
