/*
 * Checks the archive format in both directions: encode() turns a metadata map into framed CBOR
 * bytes, and decode() gives back the map or an error. Hand-built frames supply input that encode()
 * would not write, such as foreign tags, wrong versions or damaged numbers. Strict reading refuses
 * the whole archive on the first kind of trouble it meets, whereas decodeLenient() returns what it
 * can and reports the rest through the error. An Error object is often reused between calls, so
 * its content belongs to the latest one.
 */
#include "platform/CborArchive.h"
#include "platform/Decimal.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDateTime>
#include <QPoint>
#include <QUrl>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Shaped like a document's metadata: nested settings, a saved plan's figures and a set of names.
QVariantMap sampleMetadata()
{
    // The integer -9007199254740993 is -(2^53 + 1), which a double cannot hold, so a detour
    // through floating point would show. The byte array has an explicit length because it begins
    // with a zero byte. Empty and nested maps and a mixed list are there to exercise the
    // recursion.
    return {
        {"version", 13},
        {"big", qlonglong(-9007199254740993LL)},
        {"ratio", 0.1},
        {"colorCodedRows", true},
        {"alwaysUseComplexDebtView", false},
        {"lastTab", QString("Ledger — “Main”")},
        {"receipt", QByteArray("\x00\xff\x10", 3)},
        {"paymentPlanDate", QDate(2024, 2, 29)},
        {"distantPast", QDate(1, 1, 1)},
        {"lastBackup", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123), Qt::UTC)},
        {"paymentPlanTotalInterestPaid",
         QVariant::fromValue(Decimal::parse(u"12345678901234567890.123456789"))},
        {"smallNegative", QVariant::fromValue(Decimal::parse(u"-0.05"))},
        {"hugeNegative", QVariant::fromValue(Decimal::parse(u"-99999999999999999999999999999999999999"))},
        {"reportColumnOrder", QStringList{"date", "payment"}},
        {"ledgerExpandedBudgets", QVariant::fromValue(QSet<QString>{"Visa", "Car loan"})},
        {"includedReportRows", QVariantMap{{"Account", QVariantMap{}},
                                           {"dna", QVariantMap{{"Visa", true}}},
                                           {"list", QVariantList{1, "a"}}}},
    };
}

// Builds the outer array of magic, version and dictionary around any CBOR value, without
// encode()'s checks, so that a test can place a single fault inside an otherwise valid archive.
QByteArray frame(const QCborValue &map, qint64 version = CborArchive::Version)
{
    return QCborValue(QCborArray{CborArchive::Magic, version, map}).toCbor();
}

// 10^38 is the smallest number with 39 digits. It still fits, since an unsigned 128-bit integer
// reaches about 3.4 * 10^38, but it is too large for an integer literal and has to be multiplied
// up.
unsigned __int128 tenToThe38()
{
    unsigned __int128 n = 1;
    for (int i = 0; i < 38; ++i)
        n *= 10;
    return n;
}

// Gives the byte order a CBOR bignum needs, without leading zeros. The lowest byte is taken first
// and later ones go in front: 0x0102 yields 02, then 01 02. Zero yields an empty array.
QByteArray bigEndian(unsigned __int128 n)
{
    QByteArray bytes;
    for (; n != 0; n >>= 8)
        bytes.prepend(static_cast<char>(n & 0xff));
    return bytes;
}

} // namespace

TEST(CborArchive, RoundTripKeepsEveryKindOfValue)
{
    Error error;
    const QByteArray archive = CborArchive::encode(sampleMetadata(), &error);
    ASSERT_FALSE(archive.isEmpty()) << error.localizedDescription().toStdString();
    const std::optional<QVariantMap> read = CborArchive::decode(archive, &error);
    ASSERT_TRUE(read) << error.localizedDescription().toStdString();
    const QVariantMap &m = *read;

    // The map held an int, but integers come back as qlonglong whatever their width when written,
    // so callers must not rely on the original type.
    EXPECT_EQ(m.value("version").metaType(), QMetaType::fromType<qlonglong>());
    EXPECT_EQ(m.value("version").toLongLong(), 13);
    EXPECT_EQ(m.value("big").toLongLong(), -9007199254740993LL);
    EXPECT_EQ(m.value("ratio").metaType(), QMetaType::fromType<double>());
    EXPECT_EQ(m.value("ratio").toDouble(), 0.1);
    EXPECT_EQ(m.value("colorCodedRows"), QVariant(true));
    EXPECT_EQ(m.value("alwaysUseComplexDebtView"), QVariant(false));
    EXPECT_EQ(m.value("lastTab").toString(), QString("Ledger — “Main”"));
    EXPECT_EQ(m.value("receipt").toByteArray(), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(m.value("paymentPlanDate").toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(m.value("distantPast").toDate(), QDate(1, 1, 1));
    const QDateTime backup = m.value("lastBackup").toDateTime();
    EXPECT_EQ(backup, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 123), Qt::UTC));
    EXPECT_EQ(backup.timeSpec(), Qt::UTC);
    EXPECT_EQ(m.value("paymentPlanTotalInterestPaid").value<Decimal>().toString(),
              "12345678901234567890.123456789");
    EXPECT_EQ(m.value("smallNegative").value<Decimal>().toString(), "-0.05");
    EXPECT_EQ(m.value("hugeNegative").value<Decimal>().toString(), "-99999999999999999999999999999999999999");
    // A string list comes back as a general list, as the archive keeps the texts but not the
    // container's type.
    EXPECT_EQ(m.value("reportColumnOrder"), QVariant(QVariantList{"date", "payment"}));
    EXPECT_EQ(m.value("ledgerExpandedBudgets").value<QSet<QString>>(), (QSet<QString>{"Visa", "Car loan"}));
    const QVariantMap rows = m.value("includedReportRows").toMap();
    EXPECT_EQ(rows.value("Account"), QVariant(QVariantMap{}));
    EXPECT_EQ(rows.value("dna").toMap().value("Visa"), QVariant(true));
    EXPECT_EQ(rows.value("list").toList().value(1).toString(), "a");
    // Both maps are sorted by key, so comparing the key lists catches entries that were dropped or
    // added.
    EXPECT_EQ(m.keys(), sampleMetadata().keys());

    // What was read archives to the same bytes, so a save after an open changes nothing.
    EXPECT_EQ(CborArchive::encode(m, &error), archive);
}

// Coefficient and exponent are compared separately, because two decimals can be equal in value and
// still differ in scale, as 1.0 and 1.00 do. The values sit at the widest coefficient, the
// smallest exponent and the largest magnitude, with zero as the plain case.
TEST(CborArchive, DecimalsAtTheEdgesOfTheRangeRoundTripExactly)
{
    const QVariantMap dictionary{
        {"widest", QVariant::fromValue(Decimal::parse(u"-99999999999999999999999999999999999999"))},
        {"finest", QVariant::fromValue(Decimal::parse(u"1e-127"))},
        {"largest", QVariant::fromValue(Decimal::parse(u"9.9999999999999999999999999999999999999e127"))},
        {"zero", QVariant::fromValue(Decimal())},
    };
    Error error;
    const QByteArray archive = CborArchive::encode(dictionary, &error);
    ASSERT_FALSE(archive.isEmpty()) << error.localizedDescription().toStdString();
    const auto back = CborArchive::decode(archive, &error);
    ASSERT_TRUE(back.has_value()) << error.localizedDescription().toStdString();
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        const Decimal read = back->value(it.key()).value<Decimal>();
        EXPECT_EQ(read.coefficient(), it.value().value<Decimal>().coefficient()) << it.key().toStdString();
        EXPECT_EQ(read.exponent(), it.value().value<Decimal>().exponent()) << it.key().toStdString();
    }
}

// Noon at two hours east is stored as 10:00 UTC. The instant survives but the offset doesn't, so a
// reader that wants local time must convert again.
TEST(CborArchive, LocalTimesAreStoredAsTheSameInstantInUtc)
{
    const QDateTime local(QDate(2024, 7, 1), QTime(12, 0), Qt::OffsetFromUTC, 2 * 3600);
    Error error;
    const auto read = CborArchive::decode(CborArchive::encode({{"t", local}}, &error), &error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value("t").toDateTime().timeSpec(), Qt::UTC);
    EXPECT_EQ(read->value("t").toDateTime().toMSecsSinceEpoch(), local.toMSecsSinceEpoch());
}

// Refusing is strict about type as well as content: a float or an unsigned int is turned down
// although double and int are accepted, and a null date is turned down although QDate is a known
// type. One bad value makes the whole result empty.
TEST(CborArchive, EncodeRefusesOtherValuesNamingTheKeyPath)
{
    struct Case
    {
        QVariant value;
        const char *expected;
    };
    const Case cases[] = {
        {QVariant(QPoint(1, 2)), "QPoint"},
        {QVariant(1.5f), "float"},
        {QVariant(7u), "uint"},
        {QVariant(), "empty"},
        {QVariant(QDate()), "invalid"},
        {QVariant(QDateTime()), "invalid"},
        {QVariant(QUrl("https://example.org")), "QUrl"},
    };
    for (const Case &c : cases) {
        Error error;
        // The bad value sits at index 1 behind a good one, so the reported path "outer.list[1]"
        // has to combine two map keys with a list index.
        const QVariantMap nested{{"outer", QVariantMap{{"list", QVariantList{1, c.value}}}}};
        EXPECT_TRUE(CborArchive::encode(nested, &error).isEmpty()) << c.expected;
        EXPECT_EQ(error.code(), CborArchive::UnarchivableValueCode);
        const QString message = error.localizedDescription();
        EXPECT_TRUE(message.contains("“outer.list[1]”")) << message.toStdString();
        EXPECT_TRUE(message.contains(c.expected)) << message.toStdString();
    }
}

// The cases share one error code, and the message tells them apart. They run from the outside in:
// bytes that are not CBOR, a wrong frame, then single values of a kind or range that the reader
// does not take.
TEST(CborArchive, DecodeRefusesForeignValuesAndFrames)
{
    struct Case
    {
        const char *name;
        QByteArray archive;
        const char *expected;
    };
    // A valid archive, so that in the case with trailing bytes the one added byte is the sole
    // fault.
    const QByteArray good = frame(QCborMap{{"a", 1}});
    const Case cases[] = {
        {"empty input", QByteArray(), "damaged or cut short"},
        {"not cbor", QByteArray("\xff\xff", 2), "damaged"},
        {"plain map without frame", QCborValue(QCborMap{{"a", 1}}).toCbor(), "not an archive"},
        {"wrong magic", QCborValue(QCborArray{"XXXX", 1, QCborMap{}}).toCbor(), "not an archive"},
        {"newer version", frame(QCborMap{}, 2), "format version 2"},
        {"no dictionary", QCborValue(QCborArray{CborArchive::Magic, 1}).toCbor(), "no dictionary"},
        {"trailing bytes", good + QByteArray("\x01", 1), "unexpected bytes"},
        {"null value", frame(QCborMap{{"a", QCborValue(nullptr)}}), "“a” holds a null"},
        {"url value", frame(QCborMap{{"a", QCborValue(QUrl("file:///x"))}}), "URL"},
        {"unknown tag", frame(QCborMap{{"a", QCborValue(QCborTag(9999), 1)}}), "tag 9999"},
        {"integer key", frame(QCborMap{{1, 2}}), "not text"},
        {"set of numbers", frame(QCborMap{{"s", QCborValue(QCborTag(258), QCborArray{1})}}), "“s[0]”"},
        {"damaged decimal", frame(QCborMap{{"d", QCborValue(QCborTag(4), QCborArray{1})}}),
         "damaged decimal"},
        {"decimal out of range", frame(QCborMap{{"d", QCborValue(QCborTag(4), QCborArray{100000, 1})}}),
         "out of range"},
        // A 39-digit mantissa (10^38) would be rounded to 38 digits on reading.
        {"39-digit mantissa",
         frame(QCborMap{{"d", QCborValue(QCborTag(4), QCborArray{0, QCborValue(QCborKnownTags::PositiveBignum,
                                                                               bigEndian(tenToThe38()))})}}),
         "out of range"},
        // An exponent of -2^63 would read as 0.
        {"exponent far below the range",
         frame(QCborMap{{"d", QCborValue(QCborTag(4), QCborArray{std::numeric_limits<qint64>::min(), 5})}}),
         "out of range"},
        {"exponent just below the range",
         frame(QCborMap{{"d", QCborValue(QCborTag(4), QCborArray{-128, 5})}}), "out of range"},
        {"damaged day", frame(QCborMap{{"d", QCborValue(QCborTag(100), "x")}}), "calendar day"},
    };
    // The error is made anew for each case, so a message left by an earlier one cannot satisfy the
    // check.
    for (const Case &c : cases) {
        Error error;
        EXPECT_FALSE(CborArchive::decode(c.archive, &error)) << c.name;
        EXPECT_EQ(error.code(), CborArchive::CorruptArchiveCode) << c.name;
        EXPECT_TRUE(error.localizedDescription().contains(c.expected))
            << c.name << ": " << error.localizedDescription().toStdString();
    }
}

// Reading and writing both recurse into containers, so depth needs a limit or the input could
// exhaust the stack. The tests go five levels past MaximumDepth and so do not pin the exact
// boundary.
TEST(CborArchive, DeepNestingIsRefusedBothWays)
{
    QVariantMap deep;
    for (int i = 0; i < CborArchive::MaximumDepth + 5; ++i)
        deep = QVariantMap{{"k", deep}};
    Error error;
    EXPECT_TRUE(CborArchive::encode(deep, &error).isEmpty());
    EXPECT_TRUE(error.localizedDescription().contains("too deeply"));

    // Arrays are used here where the encoding half used maps, so both kinds of container are seen
    // to count towards the depth.
    QCborValue nested = QCborMap{};
    for (int i = 0; i < CborArchive::MaximumDepth + 5; ++i)
        nested = QCborArray{nested};
    EXPECT_FALSE(CborArchive::decode(frame(QCborMap{{"k", nested}}), &error));
    EXPECT_TRUE(error.localizedDescription().contains("too deeply"));

    // Raw bytes far deeper than any writer makes: refused, and the lenient path survives too.
    QByteArray hostile = frame(QCborMap{{"k", 0}});
    // Drops the final byte, the encoded 0 that was the value of "k", so that the bytes added next
    // take its place.
    hostile.chop(1);
    // 0x81 opens an array with one element and 0xa0 is an empty map, so this is 200000 arrays
    // nested in one another around a map.
    hostile += QByteArray(200000, char(0x81)) + char(0xa0);
    EXPECT_FALSE(CborArchive::decode(hostile, &error));
    // The returned map is ignored: the call has to come back and report an error, whatever it
    // managed to read.
    CborArchive::decodeLenient(hostile, &error);
    EXPECT_FALSE(error.isNull());
}

TEST(CborArchive, EveryTruncationIsRefusedWithoutCrashing)
{
    const QByteArray archive = CborArchive::encode(sampleMetadata(), nullptr);
    ASSERT_FALSE(archive.isEmpty());
    // Stops one short of the full size, since the whole archive is valid. Length 0 is included, so
    // empty input counts as a truncation too.
    for (qsizetype length = 0; length < archive.size(); ++length) {
        const QByteArray cut = archive.left(length);
        Error error;
        EXPECT_FALSE(CborArchive::decode(cut, &error)) << "length " << length;
        EXPECT_FALSE(error.isNull());
        // A separate object, because the strict call has already filled the other one and would
        // hide a lenient read that reported nothing.
        Error lenientError;
        CborArchive::decodeLenient(cut, &lenientError);
        EXPECT_FALSE(lenientError.isNull()) << "length " << length;
    }
    // Flipped bytes: anything may come out, as long as nothing crashes and strict reading either
    // succeeds or explains itself.
    for (qsizetype at = 0; at < archive.size(); ++at) {
        QByteArray damaged = archive;
        // XOR with a nonzero value changes the byte whatever it was, so no round tests an
        // undamaged archive.
        damaged[at] = char(damaged[at] ^ 0x5a);
        Error error;
        if (!CborArchive::decode(damaged, &error)) {
            EXPECT_FALSE(error.isNull());
        }
        CborArchive::decodeLenient(damaged, nullptr);
    }
}

// Unreadable entries are left out at their own level while their neighbours stay, so "nested"
// keeps "fine" and loses "bad". In a list the later items move up, giving 1 and 3, but the message
// still uses the index in the archive, "list[1]".
TEST(CborArchive, LenientDecodeKeepsWhatCanBeRead)
{
    const QByteArray archive = frame(QCborMap{
        {"version", 13},
        {"odd", QCborValue(QUrl("file:///x"))},
        {"nested", QCborMap{{"fine", "yes"}, {"bad", QCborValue(nullptr)}}},
        {"list", QCborArray{1, QCborValue(QCborValue::Undefined), 3}},
    });
    Error error;
    const QVariantMap read = CborArchive::decodeLenient(archive, &error);
    EXPECT_EQ(read.value("version").toLongLong(), 13);
    EXPECT_FALSE(read.contains("odd"));
    EXPECT_EQ(read.value("nested").toMap(), (QVariantMap{{"fine", "yes"}}));
    EXPECT_EQ(read.value("list").toList(), (QVariantList{qlonglong(1), qlonglong(3)}));
    const QString message = error.localizedDescription();
    for (const char *path : {"“odd”", "“nested.bad”", "“list[1]”"})
        EXPECT_TRUE(message.contains(path)) << message.toStdString();

    // A truncated archive still yields the entries before the cut.
    const QByteArray whole = CborArchive::encode({{"a", 1}, {"b", QString(200, 'x')}}, nullptr);
    // The 200 characters take 200 bytes, so cutting 10 from the end lands inside the text of "b".
    // That entry is dropped whole, not returned shortened.
    const QVariantMap partial = CborArchive::decodeLenient(whole.left(whole.size() - 10), &error);
    EXPECT_EQ(partial.value("a").toLongLong(), 1);
    EXPECT_FALSE(partial.contains("b"));
    EXPECT_TRUE(error.localizedDescription().contains("cut short"));

    // An unknown version yields nothing even in lenient mode, as the meaning of its content cannot
    // be assumed.
    EXPECT_TRUE(CborArchive::decodeLenient(frame(QCborMap{}, 7), &error).isEmpty());
    EXPECT_TRUE(error.localizedDescription().contains("version 7"));

    // The error still holds the version message from the call above, so this also checks that a
    // successful read clears it.
    CborArchive::decodeLenient(CborArchive::encode({{"a", 1}}, nullptr), &error);
    EXPECT_TRUE(error.isNull());
}
