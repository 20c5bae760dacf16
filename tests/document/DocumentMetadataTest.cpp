/*
 * Exercises DocumentMetadata by itself, without a document file: its seed, setting and removing
 * keys, the date filters, the archive and the identifier. Values go in through setValue or
 * replaceDictionary and come back as variants or as a QVariantMap. unarchive reports trouble
 * through its Error but still returns what it could read, so the tests look at both. The last test
 * uses one object from two threads.
 */
#include "document/DocumentMetadata.h"
#include "platform/CborArchive.h"
#include "platform/Decimal.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QDateTime>
#include <QSet>
#include <gtest/gtest.h>
#include <thread>

TEST(DocumentMetadata, ANewDocumentHoldsTheSeedAndNothingElse)
{
    DocumentMetadata metadata;
    metadata.initializeMetadataDictionary();
    const QVariantMap dictionary = metadata.dictionary();
    // A QVariantMap keeps its keys sorted, so the expected list is alphabetical, whatever the
    // order of insertion.
    EXPECT_EQ(dictionary.keys(),
              (QStringList{QStringLiteral("includedReportRows"), QStringLiteral("rowLevelFiltration"),
                           QStringLiteral("version")}));
    EXPECT_EQ(dictionary.value(QStringLiteral("version")).toInt(), 13);
    const QVariantMap rows = dictionary.value(QStringLiteral("includedReportRows")).toMap();
    // The count matters because a kind that is missing would also read as an empty map in the loop
    // below.
    EXPECT_EQ(rows.size(), 7);
    for (const char *kind : {"Account", "Debt", "Expense", "Budget", "Income", "Transfer", "dna"})
        EXPECT_TRUE(rows.value(QString::fromLatin1(kind)).toMap().isEmpty()) << kind;
    EXPECT_TRUE(dictionary.value(QStringLiteral("rowLevelFiltration")).toMap().isEmpty());
}

TEST(DocumentMetadata, AnInvalidValueRemovesTheKey)
{
    DocumentMetadata metadata;
    metadata.setValue(QStringLiteral("Ledger"), QStringLiteral("lastTab"));
    EXPECT_EQ(metadata.value(QStringLiteral("lastTab")).toString(), QStringLiteral("Ledger"));
    // A default QVariant is invalid, which is not the same as a valid one with an empty value;
    // here it means removal.
    metadata.setValue(QVariant(), QStringLiteral("lastTab"));
    EXPECT_FALSE(metadata.value(QStringLiteral("lastTab")).isValid());
    // A key stored with an invalid value would pass the check above, so the dictionary itself is
    // searched too.
    EXPECT_FALSE(metadata.dictionary().contains(QStringLiteral("lastTab")));
}

TEST(DocumentMetadata, DateFiltersAreMadeOnceAndKeepTheirChanges)
{
    DocumentMetadata metadata;
    // Asking for a filter that was never set gives an empty map and not an error.
    EXPECT_TRUE(metadata.dateFilterDictionaryForKey(QStringLiteral("chartFilter")).isEmpty());
    QVariantMap filter = metadata.dateFilterDictionaryForKey(QStringLiteral("chartFilter"));
    filter.insert(QStringLiteral("rangeFilter"), 30);
    filter.insert(QStringLiteral("searchFilter"), QStringLiteral("rent"));
    // filter is the test's own copy, so the two insertions reach the metadata only through this
    // call.
    metadata.setDateFilterDictionary(filter, QStringLiteral("chartFilter"));
    metadata.removeDateFilterValue(QStringLiteral("chartFilter"), QStringLiteral("searchFilter"));
    EXPECT_EQ(metadata.dateFilterDictionaryForKey(QStringLiteral("chartFilter")),
              (QVariantMap{{QStringLiteral("rangeFilter"), 30}}));
    // Asking twice, setting and removing all used one name, so exactly one filter may exist.
    const QVariantMap all = metadata.value(DocumentMetadata::DateFilterDictionaryKey).toMap();
    EXPECT_EQ(all.keys(), QStringList{QStringLiteral("chartFilter")});
}

TEST(DocumentMetadata, EveryKindOfValueSurvivesTheArchive)
{
    // The decimal has 29 digits, far more than a double can carry, so a detour through a double
    // would change it. The data starts with a zero byte, so its length of 3 is given; read as a C
    // string it would be empty.
    const QVariantMap values{
        {QStringLiteral("integer"), qlonglong(13)},
        {QStringLiteral("boolean"), true},
        {QStringLiteral("real"), 2.5},
        {QStringLiteral("decimal"), QVariant::fromValue(Decimal::parse(u"12345678901234567890.123456789"))},
        {QStringLiteral("text"), QStringLiteral("Düsseldorf ✓")},
        {QStringLiteral("day"), QDate(2026, 2, 28)},
        {QStringLiteral("instant"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)},
        {QStringLiteral("data"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("list"), QVariantList{qlonglong(1), QStringLiteral("two")}},
        {QStringLiteral("set"),
         QVariant::fromValue(QSet<QString>{QStringLiteral("Visa"), QStringLiteral("Car loan")})},
        {QStringLiteral("dictionary"),
         QVariantMap{{QStringLiteral("nested"), QVariantMap{{QStringLiteral("x"), false}}}}},
    };
    DocumentMetadata metadata;
    metadata.replaceDictionary(values);
    Error error;
    const QByteArray data = metadata.archive(&error);
    ASSERT_TRUE(error.isNull()) << error.localizedDescription().toStdString();
    const QVariantMap read = DocumentMetadata::unarchive(data, &error);
    EXPECT_TRUE(error.isNull());
    // Compared first, so a lost key is reported as such before the single values are looked at.
    ASSERT_EQ(read.keys(), values.keys());
    for (auto it = values.begin(); it != values.end(); ++it) {
        // The decimal is compared as text, so every digit has to match. The sets are unwrapped and
        // compared as sets, where order plays no part.
        if (it.key() == u"decimal")
            EXPECT_EQ(read.value(it.key()).value<Decimal>().toString(),
                      QStringLiteral("12345678901234567890.123456789"));
        else if (it.key() == u"set")
            EXPECT_EQ(read.value(it.key()).value<QSet<QString>>(), it.value().value<QSet<QString>>());
        else
            EXPECT_EQ(read.value(it.key()), it.value()) << it.key().toStdString();
    }
}

TEST(DocumentMetadata, EmptyDataIsAnEmptyDictionary)
{
    // No bytes at all counts as no metadata, unlike bytes that are not an archive, which set the
    // error.
    Error error;
    EXPECT_TRUE(DocumentMetadata::unarchive(QByteArray(), &error).isEmpty());
    EXPECT_TRUE(error.isNull());
}

TEST(DocumentMetadata, ForeignValuesAreRefusedAndTheRestIsKept)
{
    // An archive written by hand with one value of a kind we never store (a regular expression tag).
    QCborMap map;
    map.insert(QStringLiteral("lastTab"), QStringLiteral("Debts"));
    map.insert(QStringLiteral("odd"), QCborValue(QCborKnownTags::RegularExpression, QStringLiteral("a.*")));
    // An archive is an array of the magic, the version and the dictionary. The first two are
    // correct here, so only the odd value can be the cause of the error.
    const QByteArray data = QCborValue(QCborArray{CborArchive::Magic, CborArchive::Version, map}).toCbor();
    Error error;
    const QVariantMap read = DocumentMetadata::unarchive(data, &error);
    EXPECT_FALSE(error.isNull());
    EXPECT_EQ(read.value(QStringLiteral("lastTab")).toString(), QStringLiteral("Debts"));
    EXPECT_FALSE(read.contains(QStringLiteral("odd")));

    // Cleared because the error of the first read would otherwise satisfy the last check.
    error = Error();
    EXPECT_TRUE(DocumentMetadata::unarchive(QByteArray("not an archive"), &error).isEmpty());
    EXPECT_FALSE(error.isNull());
}

TEST(DocumentMetadata, TheIdentifierIsKeptAndAnUnsafeOneReplaced)
{
    DocumentMetadata metadata;
    // The first request makes the identifier, and the second must return the same one.
    const QString made = metadata.documentIdentifier();
    EXPECT_TRUE(DocumentMetadata::isUsableIdentifier(made));
    EXPECT_EQ(metadata.documentIdentifier(), made);
    // The identifier becomes part of a file name in the cached reports folder. A path separator
    // could lead out of that folder and a leading dot could name a hidden file, so such values are
    // replaced when the identifier is asked for.
    for (const char *unsafe : {"../../elsewhere", "a/b", "", ".hidden", ".", "..", ".-"}) {
        metadata.setValue(QString::fromLatin1(unsafe), DocumentMetadata::IdentifierKey);
        const QString replaced = metadata.documentIdentifier();
        EXPECT_NE(replaced, QString::fromLatin1(unsafe));
        EXPECT_TRUE(DocumentMetadata::isUsableIdentifier(replaced)) << unsafe;
    }
}

TEST(DocumentMetadata, WorkersAndTheMainThreadShareItSafely)
{
    DocumentMetadata metadata;
    // Each thread writes a key of its own, so both final values are known in advance: 1999, the
    // last i of the loop.
    std::thread worker([&metadata] {
        for (int i = 0; i < 2000; ++i)
            metadata.setValue(i, QStringLiteral("lastReportRun"));
    });
    // What is read of the worker's key depends on timing, so the value is dropped; the call is
    // there to overlap with the worker's writes.
    for (int i = 0; i < 2000; ++i) {
        metadata.setValue(i, QStringLiteral("upperLeftPoint"));
        (void)metadata.value(QStringLiteral("lastReportRun"));
    }
    // Joined before the last reads, so the worker's final write has been made.
    worker.join();
    EXPECT_EQ(metadata.value(QStringLiteral("lastReportRun")).toInt(), 1999);
    EXPECT_EQ(metadata.value(QStringLiteral("upperLeftPoint")).toInt(), 1999);
}
