/*
 * Checks the reader that turns XML property lists into QVariant trees: dictionaries become maps,
 * arrays become lists and the leaves keep their own types. Broken input has to give an invalid
 * QVariant together with an error that says where and why. The tests cover a document with every
 * kind of value, a table of faults, extreme nesting, and files on disk, where the message also
 * names the file.
 */
#include "platform/PropertyListReader.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray plist(const char *body)
{
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
)") + body +
           "\n</plist>\n";
}

} // namespace

TEST(PropertyListReader, ReadsAToolbarLikeFileWithEveryValueKind)
{
    const QByteArray xml = plist(R"(<dict>
    <key>toolbarIdentifier</key><string>DocumentToolbar</string>
    <key>toolbarItems</key>
    <array>
        <dict>
            <key>identifier</key><string>Debts &amp; <!-- note -->Loans&#33;</string>
            <key>label</key><string></string>
        </dict>
    </array>
    <key>count</key><integer>-12</integer>
    <key>big</key><integer>9007199254740993</integer>
    <key>ratio</key><real>0.25</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>when</key><date>2024-03-05T10:20:30Z</date>
    <key>blob</key><data>
        aGVs
        bG8=
    </data>
    <key>empty</key><array/>
</dict>)");
    Error error;
    const QVariant read = PropertyListReader::read(xml, &error);
    // The message is printed here because the checks that follow would only report missing values.
    ASSERT_TRUE(read.isValid()) << error.localizedDescription().toStdString();
    const QVariantMap root = read.toMap();
    EXPECT_EQ(root.value("toolbarIdentifier"), QVariant(QString("DocumentToolbar")));
    const QVariantMap item = root.value("toolbarItems").toList().value(0).toMap();
    // An entity, a comment in the middle of the text and a character reference must still come out
    // as one joined string.
    EXPECT_EQ(item.value("identifier").toString(), "Debts & Loans!");
    // An empty string element is a present value of type QString, not an invalid QVariant.
    EXPECT_EQ(item.value("label").metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(root.value("count").metaType(), QMetaType::fromType<qlonglong>());
    EXPECT_EQ(root.value("count").toLongLong(), -12);
    // This is 2 to the power 53 plus 1, which a double cannot hold, so it would change if integers
    // were read by way of double.
    EXPECT_EQ(root.value("big").toLongLong(), 9007199254740993LL);
    EXPECT_EQ(root.value("ratio").metaType(), QMetaType::fromType<double>());
    EXPECT_DOUBLE_EQ(root.value("ratio").toDouble(), 0.25);
    EXPECT_EQ(root.value("on"), QVariant(true));
    EXPECT_EQ(root.value("off"), QVariant(false));
    const QDateTime when = root.value("when").toDateTime();
    // The trailing Z has to survive as UTC; a local time with the same digits would be a different
    // moment.
    EXPECT_EQ(when.timeSpec(), Qt::UTC);
    EXPECT_EQ(when, QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::UTC));
    // The base64 text is split over two indented lines, so white space inside the element has to
    // be skipped: aGVs and bG8= together give hello.
    EXPECT_EQ(root.value("blob").toByteArray(), QByteArray("hello"));
    // An empty array keeps the list type, so callers can tell it from a missing key.
    EXPECT_EQ(root.value("empty").metaType(), QMetaType::fromType<QVariantList>());
    EXPECT_TRUE(error.isNull());
}

TEST(PropertyListReader, RefusesBrokenInputWithWhereAndWhy)
{
    struct Case
    {
        const char *name;
        QByteArray xml;
        // A piece of the message, not all of it, so that the wording around it can change.
        const char *expected;
    };
    // Both entity cases must fail at the declaration, before anything is expanded or fetched. In
    // the internal one, b would otherwise grow into eight copies of a, 80 characters in all.
    const Case cases[] = {
        {"not xml", "hello", "Line 1"},
        {"empty", "", "Premature end of document"},
        {"unclosed", plist("<dict><key>a</key><string>x</string>"), "Line"},
        {"key without value", plist("<dict><key>a</key></dict>"), "“a” has no value"},
        {"duplicate key", plist("<dict><key>a</key><true/><key>a</key><false/></dict>"), "appears twice"},
        {"value without key", plist("<dict><string>x</string></dict>"), "expected <key>"},
        {"bad integer", plist("<integer>12x</integer>"), "“12x” is not an integer"},
        {"bad real", plist("<real>fast</real>"), "not a number"},
        {"bad date", plist("<date>yesterday</date>"), "not a date"},
        {"bad data", plist("<data>***</data>"), "base64"},
        {"unknown element", plist("<colour>red</colour>"), "unknown element <colour>"},
        {"two values", plist("<true/><false/>"), "more than one value"},
        {"nested element in string", plist("<string>a<b/></string>"), "Line 4"},
        {"undeclared entity", plist("<string>a&nbsp;b</string>"), "“&nbsp;” is not known"},
        {"internal entity", R"(<?xml version="1.0"?>
<!DOCTYPE plist [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>
<plist><string>&b;</string></plist>)",
         "entity declarations are not allowed"},
        {"external entity", R"(<?xml version="1.0"?>
<!DOCTYPE plist [<!ENTITY x SYSTEM "file:///etc/passwd">]>
<plist><string>&x;</string></plist>)",
         "entity declarations are not allowed"},
    };
    for (const Case &c : cases) {
        Error error;
        const QVariant read = PropertyListReader::read(c.xml, &error);
        EXPECT_FALSE(read.isValid()) << c.name;
        EXPECT_EQ(error.code(), PropertyListReader::ReadCorruptCode) << c.name;
        // The expected pieces hold curly quotes, so they are decoded as UTF-8 and not as Latin-1.
        EXPECT_TRUE(error.localizedDescription().contains(QString::fromUtf8(c.expected)))
            << c.name << ": " << error.localizedDescription().toStdString();
    }
    // The error argument is optional, and a failure without it is still reported by the invalid
    // result.
    EXPECT_FALSE(PropertyListReader::read("junk", nullptr).isValid());
}

TEST(PropertyListReader, DeepNestingIsRefusedNotOverflowed)
{
    QByteArray xml = "<plist>";
    // The arrays are never closed either, so the depth limit has to stop the reader before the end
    // of input does. Recursion without a limit could exhaust the stack.
    for (int i = 0; i < 100000; ++i)
        xml += "<array>";
    Error error;
    EXPECT_FALSE(PropertyListReader::read(xml, &error).isValid());
    EXPECT_TRUE(error.localizedDescription().contains("too deeply"));
}

TEST(PropertyListReader, ReadsFilesAndNamesTheFileOnFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("Good.xml");
    const QString bad = dir.filePath("Bad.xml");
    {
        // The inner scope matters: both files are flushed and closed by their destructors before
        // the reader opens them.
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(plist("<array><string>one</string></array>"));
        QFile broken(bad);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("<plist><array>");
    }
    Error error;
    EXPECT_EQ(PropertyListReader::readFile(good, &error), QVariant(QVariantList{QString("one")}));
    EXPECT_FALSE(PropertyListReader::readFile(bad, &error).isValid());
    EXPECT_TRUE(error.localizedDescription().contains("Bad.xml"));
    EXPECT_TRUE(error.localizedDescription().contains("Line"));
    // The same error object is used again, so a later failure has to replace the earlier text.
    EXPECT_FALSE(PropertyListReader::readFile(dir.filePath("Missing.xml"), &error).isValid());
    EXPECT_TRUE(error.localizedDescription().contains("could not be opened"));
}
