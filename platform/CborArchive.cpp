/*
 * Turns a dictionary into CBOR bytes and back. Writing recurses through encodeValue, which carries
 * the key path for messages and the depth for the nesting limit. Reading first parses the bytes
 * into a tree, then checks the frame around the dictionary, then lets a Reader rebuild the values.
 * Faults travel as a thrown Refusal that the three public functions turn into an Error; in lenient
 * mode the Reader collects most of them in a list instead and goes on. Nothing is kept between
 * calls.
 */
#include "platform/CborArchive.h"

#include "platform/Decimal.h"
#include "platform/Exception.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCborValue>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <algorithm>

namespace {

// RFC 8943 days since 1970-01-01, the CBOR decimal fraction, and the registered finite-set tag.
constexpr auto DaysTag = QCborTag(100);
// The tag wraps the pair [exponent, mantissa], worth mantissa × 10^exponent: [-2, 1250] is 12.50.
constexpr auto DecimalTag = QCborTag(4);
constexpr auto SetTag = QCborTag(258);
// The Julian day number of 1970-01-01, so that day is stored as 0 and the day before it as -1.
constexpr qint64 UnixEpochJulianDay = 2440588;
// 10^38, the first coefficient of 39 digits, and the exponents a decimal can hold.
constexpr unsigned __int128 MaximumCoefficient =
    static_cast<unsigned __int128>(10'000'000'000'000'000'000ULL) * 10'000'000'000'000'000'000ULL;
constexpr qint64 MinimumExponent = -127;
constexpr qint64 MaximumExponent = 127;

// Carries a message out of any depth of the recursion. On writing it is a whole sentence; on
// reading it is only a fragment, which decode and decodeLenient put after "The archive cannot be
// read:".
struct Refusal
{
    QString message;
};

// The top level has an empty path, so its keys get no leading dot: "a" at the top, then "a.b" for
// an entry inside it.
QString childPath(const QString &path, const QString &key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

QString indexPath(const QString &path, qsizetype index)
{
    return QStringLiteral("%1[%2]").arg(path).arg(index);
}

QString shown(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("the top level") : QStringLiteral("“%1”").arg(path);
}

// ---- writing

QCborValue encodeDecimal(const Decimal &value)
{
    const unsigned __int128 coefficient = value.coefficient();
    QCborValue mantissa;
    // INT64_MAX is the limit for both signs, so the negation below cannot overflow. A coefficient
    // of 2^63 takes the bignum form even when the value is negative.
    if (coefficient <= static_cast<unsigned __int128>(INT64_MAX)) {
        const auto small = static_cast<qint64>(coefficient);
        mantissa = QCborValue(value.isNegative() ? -small : small);
    } else {
        // A bignum holds n for a positive value and n - 1 for a negative one (-1 - n).
        unsigned __int128 n = value.isNegative() ? coefficient - 1 : coefficient;
        QByteArray bytes;
        // The lowest byte comes off first and each later one goes in front, which gives the
        // big-endian order a bignum needs, without leading zero bytes. 2^64 becomes 01 and eight
        // 00 bytes; -2^64 is held as 2^64 - 1, eight ff bytes.
        while (n != 0) {
            bytes.prepend(static_cast<char>(n & 0xff));
            n >>= 8;
        }
        mantissa = QCborValue(
            value.isNegative() ? QCborKnownTags::NegativeBignum : QCborKnownTags::PositiveBignum, bytes);
    }
    return QCborValue(DecimalTag, QCborArray{value.exponent(), mantissa});
}

// Declared ahead because encodeMap and encodeList call it for their entries and it calls them for
// nested containers.
QCborValue encodeValue(const QVariant &value, const QString &path, int depth);

QCborValue encodeMap(const QVariantMap &map, const QString &path, int depth)
{
    QCborMap result;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result.insert(it.key(), encodeValue(it.value(), childPath(path, it.key()), depth + 1));
    return result;
}

// Order and length are kept: an element that cannot be archived is not skipped but ends the whole
// encoding through the throw in encodeValue.
QCborValue encodeList(const QVariantList &list, const QString &path, int depth)
{
    QCborArray result;
    for (qsizetype i = 0; i < list.size(); ++i)
        result.append(encodeValue(list.at(i), indexPath(path, i), depth + 1));
    return result;
}

// Chooses by the exact stored type and does not convert: an unsigned int, for instance, is refused
// although its value might fit a qlonglong.
QCborValue encodeValue(const QVariant &value, const QString &path, int depth)
{
    // The top dictionary is depth 0 and its entries depth 1, so a value at depth 128 is still
    // written and one at 129 is not. Reader::value applies the same limit, so the nesting accepted
    // here is also accepted on reading.
    if (depth > CborArchive::MaximumDepth)
        throw Refusal{
            QStringLiteral("The value for %1 is nested too deeply to be archived.").arg(shown(path))};
    const QMetaType type = value.metaType();
    // Returns the Refusal rather than throwing it, so that each use is a visible throw and the
    // code after it plainly is not reached.
    auto refuse = [&](const QString &why) {
        return Refusal{QStringLiteral("The value for %1 cannot be archived: %2.").arg(shown(path), why)};
    };
    switch (type.id()) {
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QCborValue(value.toLongLong());
    case QMetaType::Double:
        return QCborValue(value.toDouble());
    case QMetaType::QString:
        return QCborValue(value.toString());
    case QMetaType::QByteArray:
        return QCborValue(value.toByteArray());
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (!date.isValid())
            throw refuse(QStringLiteral("the date is invalid"));
        return QCborValue(DaysTag, date.toJulianDay() - UnixEpochJulianDay);
    }
    case QMetaType::QDateTime: {
        const QDateTime instant = value.toDateTime();
        if (!instant.isValid())
            throw refuse(QStringLiteral("the date and time is invalid"));
        // Only the instant is kept, not its zone: 14:00 at UTC+2 is stored as 12:00 UTC.
        return QCborValue(instant.toUTC());
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return encodeList(value.toList(), path, depth);
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return encodeMap(value.toMap(), path, depth);
    default:
        break;
    }
    // Decimal and QSet<QString> have no constant type id that could serve as a case label, so they
    // are compared here, after the switch.
    if (type == QMetaType::fromType<Decimal>())
        return encodeDecimal(value.value<Decimal>());
    if (type == QMetaType::fromType<QSet<QString>>()) {
        QStringList names = value.value<QSet<QString>>().values();
        std::sort(names.begin(), names.end()); // equal sets give equal archives
        return QCborValue(SetTag, QCborArray::fromStringList(names));
    }
    // An invalid QVariant has no type to name and is reported as empty. A null QString still has
    // its type, so it was stored as text above.
    throw refuse(
        type.isValid()
            ? QStringLiteral("values of type %1 are not archivable").arg(QString::fromLatin1(type.name()))
            : QStringLiteral("it is empty"));
}

// ---- reading

QString kindName(const QCborValue &value)
{
    // Names a value for messages about what an archive does not hold. URLs, regular expressions
    // and UUIDs have their own cases because Qt turns their tags into types of their own while
    // parsing.
    switch (value.type()) {
    case QCborValue::Null:
        return QStringLiteral("null");
    case QCborValue::Undefined:
        return QStringLiteral("undefined");
    case QCborValue::Url:
        return QStringLiteral("URL");
    case QCborValue::RegularExpression:
        return QStringLiteral("regular expression");
    case QCborValue::Uuid:
        return QStringLiteral("UUID");
    case QCborValue::Invalid:
        return QStringLiteral("damaged value");
    case QCborValue::Tag:
        return QStringLiteral("tag %1").arg(static_cast<quint64>(value.tag()));
    default:
        // Reached mostly for map keys that are not text: an integer key is named by its CBOR type
        // number.
        return value.isSimpleType() ? QStringLiteral("simple value %1").arg(int(value.toSimpleType()))
                                    : QStringLiteral("value of CBOR type %1").arg(int(value.type()));
    }
}

// Rebuilds values from the parsed tree. Faults go through drop, note or refuseArchive, and only
// these know the mode, so the other methods read the same way in both. Use a new Reader for each
// archive, since the list of dropped entries is not cleared.
class Reader
{
public:
    explicit Reader(bool lenient) : m_lenient(lenient) {}

    QStringList dropped;

    // For faults that leave nothing worth keeping; it throws in lenient mode too.
    [[noreturn]] void refuseArchive(const QString &why) const { throw Refusal{why}; }

    // A fault of the archive as a whole that still leaves its readable part usable.
    void note(const QString &why)
    {
        if (!m_lenient)
            throw Refusal{why};
        dropped.append(why);
    }

    // nullopt: the value was left out (lenient) — strict reading throws instead.
    std::optional<QVariant> value(const QCborValue &item, const QString &path, int depth)
    {
        if (depth > CborArchive::MaximumDepth)
            return drop(path, QStringLiteral("nested too deeply"));
        switch (item.type()) {
        case QCborValue::Integer:
            return QVariant(static_cast<qlonglong>(item.toInteger()));
        case QCborValue::Double:
            return QVariant(item.toDouble());
        case QCborValue::False:
        case QCborValue::True:
            return QVariant(item.toBool());
        case QCborValue::String:
            return QVariant(item.toString());
        case QCborValue::ByteArray:
            return QVariant(item.toByteArray());
        case QCborValue::DateTime: {
            const QDateTime instant = item.toDateTime();
            if (!instant.isValid())
                return drop(path, QStringLiteral("an invalid date and time"));
            // An archive may give the time with another offset; this brings it to the form that
            // encodeValue writes.
            return QVariant(instant.toUTC());
        }
        case QCborValue::Array:
            return list(item.toArray(), path, depth);
        case QCborValue::Map:
            return map(item.toMap(), path, depth);
        case QCborValue::Tag:
            return tagged(item, path, depth);
        default:
            return drop(path, QStringLiteral("a %1, which an archive does not hold").arg(kindName(item)));
        }
    }

    // Returns a dictionary or throws, never nullopt, even when every entry was left out;
    // readArchive relies on this when it dereferences the result.
    std::optional<QVariant> map(const QCborMap &source, const QString &path, int depth)
    {
        QVariantMap result;
        for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
            if (!it.key().isString()) {
                drop(path, QStringLiteral("a key that is a %1, not text").arg(kindName(it.key())));
                continue;
            }
            const QString key = it.key().toString();
            const QString keyPath = childPath(path, key);
            // The first readable entry wins. If an earlier entry for the key was itself dropped,
            // the key is still free and a later one can fill it.
            if (result.contains(key)) {
                drop(keyPath, QStringLiteral("a second entry for the same key"));
                continue;
            }
            if (std::optional<QVariant> entry = value(it.value(), keyPath, depth + 1))
                result.insert(key, *entry);
        }
        return QVariant(result);
    }

    // Leniently dropped elements leave no gap: [1, null, 3] is read as [1, 3]. The message still
    // gives the position in the archive, here [1].
    std::optional<QVariant> list(const QCborArray &source, const QString &path, int depth)
    {
        QVariantList result;
        for (qsizetype i = 0; i < source.size(); ++i) {
            if (std::optional<QVariant> entry = value(source.at(i), indexPath(path, i), depth + 1))
                result.append(*entry);
        }
        return QVariant(result);
    }

    std::optional<QVariant> tagged(const QCborValue &item, const QString &path, int depth)
    {
        const QCborValue inner = item.taggedValue();
        if (item.tag() == DaysTag) {
            // Content that is not an integer becomes a null date, so it is reported by the same
            // check as an invalid day.
            const QDate date =
                inner.isInteger() ? QDate::fromJulianDay(inner.toInteger() + UnixEpochJulianDay) : QDate();
            if (!date.isValid())
                return drop(path, QStringLiteral("a damaged calendar day"));
            return QVariant(date);
        }
        if (item.tag() == DecimalTag)
            return decimal(inner, path);
        if (item.tag() == SetTag)
            return set(inner, path);
        return drop(path, QStringLiteral("a %1, which an archive does not hold").arg(kindName(item)));
    }

    std::optional<QVariant> decimal(const QCborValue &inner, const QString &path)
    {
        const QCborArray parts = inner.toArray();
        if (!inner.isArray() || parts.size() != 2 || !parts.at(0).isInteger())
            return drop(path, QStringLiteral("a damaged decimal number"));
        bool negative = false;
        unsigned __int128 coefficient = 0;
        if (!mantissa(parts.at(1), &negative, &coefficient))
            return drop(path, QStringLiteral("a damaged decimal number"));
        // The writer stores a decimal's own parts: at most 38 digits and an exponent within the
        // decimal range. Anything else would be rounded or lost on reading, never kept exactly.
        const qint64 exponent = parts.at(0).toInteger();
        if (coefficient >= MaximumCoefficient || exponent < MinimumExponent || exponent > MaximumExponent)
            return drop(path, QStringLiteral("a decimal number out of range"));
        // The number is rebuilt as text, such as "-1250e-2", so that no digit passes through a
        // floating-point type.
        QString text = digits(coefficient);
        text = (negative ? QStringLiteral("-") : QString()) + text + QLatin1Char('e') +
               QString::number(exponent);
        try {
            if (std::optional<Decimal> number = Decimal::fromString(text))
                return QVariant::fromValue(*number);
        } catch (const Exception &) {
            // out of the decimal range: reported below like any other unreadable number
        }
        return drop(path, QStringLiteral("a decimal number out of range"));
    }

    // Reads both forms encodeDecimal writes, a plain integer or a bignum, and splits them into
    // sign and magnitude. The outputs are set only when it returns true.
    static bool mantissa(const QCborValue &value, bool *negative, unsigned __int128 *coefficient)
    {
        if (value.isInteger()) {
            // Negating the lowest qint64 would overflow, so one is added before the negation and
            // again after widening: -5 gives 4 + 1, and -2^63 gives (2^63 - 1) + 1.
            const qint64 n = value.toInteger();
            *negative = n < 0;
            *coefficient =
                n < 0 ? static_cast<unsigned __int128>(-(n + 1)) + 1 : static_cast<unsigned __int128>(n);
            return true;
        }
        const bool positiveBig = value.tag() == QCborTag(QCborKnownTags::PositiveBignum);
        const bool negativeBig = value.tag() == QCborTag(QCborKnownTags::NegativeBignum);
        if (!value.isTag() || (!positiveBig && !negativeBig) || !value.taggedValue().isByteArray())
            return false;
        const QByteArray bytes = value.taggedValue().toByteArray();
        // Sixteen bytes fill the 128 bits of n; a longer string is refused even if its extra bytes
        // are leading zeros.
        if (bytes.size() > 16)
            return false;
        unsigned __int128 n = 0;
        // Without the cast to unsigned char, a byte such as ff could be sign-extended and
        // overwrite the bits already gathered.
        for (const char byte : bytes)
            n = (n << 8) | static_cast<unsigned char>(byte);
        // The magnitude of a negative bignum is n + 1, which would wrap to 0 when all 128 bits are
        // set.
        if (negativeBig && n == ~static_cast<unsigned __int128>(0))
            return false;
        *negative = negativeBig;
        *coefficient = negativeBig ? n + 1 : n;
        return true;
    }

    static QString digits(unsigned __int128 n)
    {
        QString text;
        // The loop runs at least once, so that zero gives "0" and not an empty text.
        do {
            text.prepend(QLatin1Char(char('0' + int(n % 10))));
            n /= 10;
        } while (n != 0);
        return text;
    }

    // A value that is not an array loses the whole set, while a member that is not text loses only
    // itself in lenient mode. Repeated names merge without a message.
    std::optional<QVariant> set(const QCborValue &inner, const QString &path)
    {
        if (!inner.isArray())
            return drop(path, QStringLiteral("a damaged set"));
        QSet<QString> result;
        const QCborArray members = inner.toArray();
        for (qsizetype i = 0; i < members.size(); ++i) {
            if (members.at(i).isString())
                result.insert(members.at(i).toString());
            else
                drop(indexPath(path, i),
                     QStringLiteral("a set member that is a %1, not text").arg(kindName(members.at(i))));
        }
        return QVariant::fromValue(result);
    }

    // The nullopt_t result lets a caller give up its value with "return drop(...)"; map and set
    // ignore it where they skip one entry and carry on.
    std::nullopt_t drop(const QString &path, const QString &why)
    {
        const QString message = QStringLiteral("%1 holds %2").arg(shown(path), why);
        if (!m_lenient)
            throw Refusal{message};
        dropped.append(message);
        return std::nullopt;
    }

private:
    bool m_lenient;
};

QVariantMap readArchive(const QByteArray &archive, Reader &reader)
{
    QCborStreamReader stream(archive);
    // On damaged input this can still return the array with what was read before the fault, which
    // is the part lenient reading uses.
    const QCborValue top = QCborValue::fromCbor(stream);
    const QCborError parseError = stream.lastError();
    if (parseError != QCborError::NoError) {
        const QString why = QStringLiteral("it is damaged or cut short (%1)").arg(parseError.toString());
        if (top.type() != QCborValue::Array)
            reader.refuseArchive(why);
        reader.note(why);
    } else if (stream.currentOffset() != archive.size()) {
        reader.note(QStringLiteral("unexpected bytes follow the archive"));
    }
    const QCborArray frame = top.toArray();
    // Reading past the end of a QCborArray gives an undefined value, so a frame that is too short
    // fails these checks one by one and needs no size test first.
    if (!top.isArray() || frame.at(0).toString() != CborArchive::Magic)
        reader.refuseArchive(QStringLiteral("it is not an archive of this program"));
    if (!frame.at(1).isInteger())
        reader.refuseArchive(QStringLiteral("its version is missing"));
    // Checked before the dictionary is touched, and refused in both modes, so entries of another
    // format are not read by this one's rules.
    if (frame.at(1).toInteger() != CborArchive::Version)
        reader.refuseArchive(QStringLiteral("it was written in format version %1, which this version of the "
                                            "program cannot read")
                                 .arg(frame.at(1).toInteger()));
    if (!frame.at(2).isMap())
        reader.refuseArchive(QStringLiteral("it holds no dictionary"));
    // A shorter frame was refused above, so a different size here means extra values.
    if (frame.size() != 3)
        reader.note(QStringLiteral("unexpected values follow the dictionary"));
    return reader.map(frame.at(2).toMap(), QString(), 0)->toMap();
}

// A refused archive and a partly read one get the same code; the message tells them apart.
Error corrupt(const QString &message)
{
    return Error::withMessage(message, CborArchive::CorruptArchiveCode);
}

} // namespace

QByteArray CborArchive::encode(const QVariantMap &dictionary, Error *error)
{
    try {
        // The order must match the positions readArchive checks: 0, 1 and 2. Even an empty
        // dictionary gives a framed, non-empty archive, so an empty result means failure; on
        // success the error is left as it was.
        const QCborArray frame{Magic, Version, encodeMap(dictionary, QString(), 0)};
        return QCborValue(frame).toCbor();
    } catch (const Refusal &refusal) {
        if (error)
            *error = Error::withMessage(refusal.message, UnarchivableValueCode);
        return {};
    }
}

// The first fault ends the reading and no partial dictionary is returned. As in encode, success
// does not reset the error, so judge by the result.
std::optional<QVariantMap> CborArchive::decode(const QByteArray &archive, Error *error)
{
    Reader reader(false);
    try {
        return readArchive(archive, reader);
    } catch (const Refusal &refusal) {
        if (error)
            *error = corrupt(QStringLiteral("The archive cannot be read: %1.").arg(refusal.message));
        return std::nullopt;
    }
}

QVariantMap CborArchive::decodeLenient(const QByteArray &archive, Error *error)
{
    Reader reader(true);
    QVariantMap result;
    try {
        result = readArchive(archive, reader);
    } catch (const Refusal &refusal) {
        // In lenient mode only refuseArchive throws, so this is reached when the frame itself
        // cannot be used.
        if (error)
            *error = corrupt(QStringLiteral("The archive cannot be read: %1.").arg(refusal.message));
        return {};
    }
    // Unlike decode, this overwrites the error on success as well, clearing it when nothing was
    // dropped. An error can therefore come with a usable dictionary.
    if (error) {
        *error = reader.dropped.isEmpty()
                     ? Error()
                     : corrupt(QStringLiteral(
                                   "Some entries of the archive could not be read and were left out: %1.")
                                   .arg(reader.dropped.join(QStringLiteral("; "))));
    }
    return result;
}
