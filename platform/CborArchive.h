#pragma once

#include "platform/Error.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <optional>

// The archive of a dictionary kept inside a document (its metadata) or a cache file: CBOR, framed
// as the array ["CVLA", version, map] so that a later format is recognised instead of misread.
//
// Only these values are archived; anything else is refused with an error naming its key path:
//   bool; int and qlonglong (read back as qlonglong); double; Decimal (exactly, all 38 digits);
//   QString; QByteArray; QDate (a calendar day); QDateTime (stored and read back in UTC);
//   QVariantList and QStringList (read back as QVariantList); QVariantMap and QVariantHash with
//   text keys (read back as QVariantMap); QSet<QString> (a set of names, read back as a set).
// Reading is as strict: a value of any other kind, a truncated or malformed archive, trailing
// bytes or an unknown version are refused.
class CborArchive
{
public:
    static inline const QString Magic = QStringLiteral("CVLA");
    static constexpr int Version = 1;
    static constexpr int MaximumDepth = 128;
    static constexpr int UnarchivableValueCode = 4866;
    static constexpr int CorruptArchiveCode = 4864;

    // Empty on failure.
    static QByteArray encode(const QVariantMap &dictionary, Error *error);
    static std::optional<QVariantMap> decode(const QByteArray &archive, Error *error);
    // For opening a damaged document: answers every entry that could be read, and sets `error`
    // to a list of what was left out (null when nothing was). An unknown version still reads as
    // nothing, since its entries cannot be told apart.
    static QVariantMap decodeLenient(const QByteArray &archive, Error *error);
};
