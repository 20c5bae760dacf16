/*
 * Stores the rows and summary figures of a plan run in a file and checks when a later run may have
 * them back. storeResult writes one record per document and plan, together with the conditions of
 * the run; cachedResult returns it only if the conditions still hold. The fixture starts from a
 * saved document, a fixed build number and a known identifier, and the tests then vary one
 * condition at a time. Others cover file naming, a failed write and the exact return of values.
 */
#include "finance/plans/CompactRowSeries.h"
#include "finance/plans/DictionaryRowSeries.h"
#include "finance/plans/ReportCache.h"

#include "../../foundation/FakeDocumentServices.h"
#include "../Household.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Both are well-formed identifiers, so the cache uses them unchanged and the tests can tell which
// document a file belongs to.
const QString FirstIdentifier = QStringLiteral("5d0c7a4e-3f0e-4a57-9b11-0a6f3c2d1e01");
const QString OtherIdentifier = QStringLiteral("9a1b2c3d-4e5f-4a6b-8c7d-0e1f2a3b4c5d");

Decimal money(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// The first row covers the value types that must survive the file: dates, flags, numbers, amounts,
// colours with and without transparency, a nested map and a list of mixed entries. The second has
// fewer keys, so a reader that filled in missing ones would fail the comparison.
QList<QVariantMap> sampleRows()
{
    const QVariantList snapshot{QVariant::fromValue(money("1500")),
                                QVariantMap{{"name", "Car"},
                                            {"balance", QVariant::fromValue(money("900.55"))},
                                            {"color", QColor(10, 20, 30)}}};
    return {
        {{"date", QDate(2026, 4, 1)},
         {"event", "Car"},
         {"isDebt", true},
         {"order", 0},
         {"amount", QVariant::fromValue(money("99.45"))},
         {"amountColor", QColor(Qt::red)},
         {"debt_color", QColor(1, 2, 3, 128)},
         {"interestDictionary", QVariantMap{{"Car balance", QVariant::fromValue(money("4.17"))}}},
         {"debtSnapshot", snapshot}},
        {{"date", QDate(2026, 4, 3)}, {"event", "Salary"}, {"isIncome", true}, {"order", 1}},
    };
}

// The household is declared before the document, which is constructed from its context. The
// temporary folder keeps the files of one test away from the next.
class CachedReports : public ::testing::Test
{
public:
    CachedReports() : document(household.context.get())
    {
        document.reportsFolder = folder.path();
        document.metadata.insert(ReportCache::DocumentIdentifierKey, FirstIdentifier);
        // The account is saved at once because unsaved changes make a lookup miss, and then no
        // test could get a hit.
        household.account("Checking", 0);
        Error error;
        EXPECT_TRUE(household.context->save(&error)) << error.localizedDescription().toStdString();
        // The build number is one of the conditions compared on lookup. It belongs to the whole
        // process, so the destructor clears it again.
        QCoreApplication::setApplicationVersion("42");
    }
    ~CachedReports() override { QCoreApplication::setApplicationVersion({}); }

    // Sets all three flags, since a lookup that lacks permission to use the cache, or differs in
    // one of the other two, finds nothing.
    static QVariantMap scenarioOptions(bool outOfOrder = false)
    {
        return {{ReportCache::UseCachedReportsKey, true},
                {ReportCache::PayoffOutOfOrderKey, outOfOrder},
                {ReportCache::MapEventDateToIncomeKey, true}};
    }

    // Stores the sample rows for plan 3 with both summary figures present. Tests that need absent
    // figures or other rows call storeResult themselves.
    bool store(const QVariantMap &options = scenarioOptions(),
               const std::optional<QDate> &endDate = std::nullopt)
    {
        return ReportCache::storeResult(document, 3, options, endDate, rows,
                                        {{}, QDate(2029, 8, 1), money("1234.56")});
    }

    Household household;
    QTemporaryDir folder;
    FakeDocumentServices document;
    DictionaryRowSeries rows{sampleRows()};
};

} // namespace

TEST_F(CachedReports, SameRunGetsStoredRowsAndFiguresBack)
{
    ASSERT_TRUE(store());
    const std::optional<ReportCache::Result> hit =
        ReportCache::cachedResult(document, 3, scenarioOptions(), {});
    ASSERT_TRUE(hit);
    // The maps are compared whole, so an added key, a lost key or a changed value type would show
    // up here.
    EXPECT_EQ(hit->rows, sampleRows());
    EXPECT_EQ(hit->outtaDebtOnDate, QDate(2029, 8, 1));
    EXPECT_EQ(hit->totalInterestPaid, money("1234.56"));

    // Figures that were absent stay absent.
    ASSERT_TRUE(ReportCache::storeResult(document, 3, scenarioOptions(), QDate(2027, 1, 1), rows, {}));
    const std::optional<ReportCache::Result> none =
        ReportCache::cachedResult(document, 3, scenarioOptions(), QDate(2027, 1, 1));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->outtaDebtOnDate);
    EXPECT_FALSE(none->totalInterestPaid);
}

TEST_F(CachedReports, EachChangedConditionMakesTheRunSimulateAgain)
{
    // change runs after a good record has been stored and alters the surroundings; options and
    // endDate are what the lookup then asks for. A case may use either way to differ from the
    // stored run.
    struct Case
    {
        const char *what;
        std::function<void(CachedReports &)> change;
        QVariantMap options;
        std::optional<QDate> endDate;
    };
    const QDate end(2030, 1, 1);
    const Case cases[] = {
        {"cache not allowed",
         {},
         [] {
             // The flag is removed instead of set to false, so an absent permission must count as
             // no permission.
             QVariantMap o = scenarioOptions();
             o.remove(ReportCache::UseCachedReportsKey);
             return o;
         }(),
         end},
        {"other end date", {}, scenarioOptions(), QDate(2031, 1, 1)},
        {"no end date against one", {}, scenarioOptions(), std::nullopt},
        {"other payoff order", {}, scenarioOptions(true), end},
        {"other income mapping",
         {},
         [] {
             QVariantMap o = scenarioOptions();
             o[ReportCache::MapEventDateToIncomeKey] = false;
             return o;
         }(),
         end},
        {"other build", [](CachedReports &) { QCoreApplication::setApplicationVersion("43"); },
         scenarioOptions(), end},
        {"unsaved changes", [](CachedReports &t) { t.household.account("Savings", 1); }, scenarioOptions(),
         end},
        {"no file", [](CachedReports &t) { QFile::remove(ReportCache::filePath(t.document, 3)); },
         scenarioOptions(), end},
        {"damaged file",
         [](CachedReports &t) {
             // A file that cannot be read as a record must lead to a miss, not to an error. An
             // ASSERT inside this lambda leaves only the lambda; the loop goes on, but the test
             // still counts as failed.
             QFile file(ReportCache::filePath(t.document, 3));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("not a record");
         },
         scenarioOptions(), end},
        {"another document's record under this name",
         [](CachedReports &t) {
             // The path depends on the current identifier, so it is taken once before and once
             // after the switch. After the rename a file exists under the new name while its
             // content still carries the first identifier, and the lookup must compare the content
             // as well.
             const QString mine = ReportCache::filePath(t.document, 3);
             t.document.metadata[ReportCache::DocumentIdentifierKey] = OtherIdentifier;
             const QString theirs = ReportCache::filePath(t.document, 3);
             ASSERT_TRUE(QFile::rename(mine, theirs));
         },
         scenarioOptions(), end},
        {"written by a run without flags",
         [](CachedReports &t) { ASSERT_TRUE(t.store({}, QDate(2030, 1, 1))); }, scenarioOptions(), end},
    };
    for (const Case &c : cases) {
        CachedReports &t = *this;
        // Earlier cases may have left another identifier, another build number or an unsaved
        // account, so these are put back before each case. The save has to come before the store,
        // so that the record describes a document without pending changes.
        document.metadata[ReportCache::DocumentIdentifierKey] = FirstIdentifier;
        QCoreApplication::setApplicationVersion("42");
        Error error;
        ASSERT_TRUE(household.context->save(&error));
        ASSERT_TRUE(store(scenarioOptions(), end)) << c.what;
        // The hit is proved before anything changes. Without this check, a cache that never
        // answered would pass all the cases.
        ASSERT_TRUE(ReportCache::cachedResult(document, 3, scenarioOptions(), end)) << c.what;
        if (c.change)
            c.change(t);
        EXPECT_FALSE(ReportCache::cachedResult(document, 3, c.options, c.endDate)) << c.what;
    }
}

TEST_F(CachedReports, RunWithoutEndDateFitsOnlyRunsWithoutOne)
{
    // The table above covers a record with an end date asked for without one; this is the reverse.
    // A missing date is a condition of its own and does not stand for any date.
    ASSERT_TRUE(store(scenarioOptions(), std::nullopt));
    EXPECT_TRUE(ReportCache::cachedResult(document, 3, scenarioOptions(), std::nullopt));
    EXPECT_FALSE(ReportCache::cachedResult(document, 3, scenarioOptions(), QDate(2030, 1, 1)));
    // Plans have files of their own.
    EXPECT_FALSE(ReportCache::cachedResult(document, 4, scenarioOptions(), std::nullopt));
}

TEST_F(CachedReports, FileIsNamedByTheDocumentsIdentifierInsideItsFolder)
{
    // An identifier unfit for a file name is replaced, never used as a path.
    document.metadata[ReportCache::DocumentIdentifierKey] = "../../elsewhere";
    // Storing has to write the replacement back to the metadata, because the next lookup builds
    // the file name from there.
    ASSERT_TRUE(store());
    const QString identifier = document.metadata.value(ReportCache::DocumentIdentifierKey).toString();
    EXPECT_NE(identifier, "../../elsewhere");
    // The single entry shows that the name is the identifier, the plan number and the extension,
    // and that no other file stays behind in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{identifier + ".3.rpt"});
    EXPECT_FALSE(document.metadataLocked);

    // A document without an identifier gets one, and keeps it.
    document.metadata.remove(ReportCache::DocumentIdentifierKey);
    // The second call must return the same identifier. A new one each time would give each run a
    // new file name, and no stored record would be found again.
    const QString made = ReportCache::documentIdentifier(document);
    EXPECT_FALSE(made.isEmpty());
    EXPECT_EQ(ReportCache::documentIdentifier(document), made);
}

TEST_F(CachedReports, UnarchivableRowLeavesTheEarlierFile)
{
    ASSERT_TRUE(store());
    // A row holding a stored object cannot go into the strict archive.
    QList<QVariantMap> bad = sampleRows();
    bad[0].insert("creator", QVariant::fromValue(static_cast<void *>(household.context.get())));
    // The failure is reported by the return value, and the record stored before must still be
    // readable. The old file may therefore not be emptied before the new content is known to be
    // writable.
    EXPECT_FALSE(ReportCache::storeResult(document, 3, scenarioOptions(), {}, DictionaryRowSeries(bad), {}));
    const std::optional<ReportCache::Result> hit =
        ReportCache::cachedResult(document, 3, scenarioOptions(), {});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rows, sampleRows());
}

TEST_F(CachedReports, RunsOwnRowsComeBackAsTheyWere)
{
    // The values are picked to expose losses: two different dates, a negative cent, and a zero
    // amount in the interest dictionary that must not be dropped as empty.
    ReportRow debtRow;
    debtRow.date = QDate(2026, 6, 1);
    debtRow.unmappedEventDate = QDate(2026, 6, 3);
    debtRow.associatedAccounts = {"Checking", "Card"};
    debtRow.setEntity(ReportRow::Entity::Debt);
    debtRow.setText(ReportRow::Text::OriginalEvent, "Card");
    debtRow.setText(ReportRow::Text::NameLookup, "Card");
    debtRow.setFlag(ReportRow::Flag::IsDebt, true);
    debtRow.setMoney(ReportRow::Money::Amount, money("75.10"));
    debtRow.setMoney(ReportRow::Money::TotalInterestToDate, money("-0.01"));
    debtRow.setColor(ReportRow::ColorKey::Amount, ReportRow::RowColor::Red);
    debtRow.setDebtColor(QColor(12, 34, 56));
    debtRow.setInterestDictionary({{"Purchases", money("3.10")}, {"Cash advances", money("0")}});
    debtRow.setOrder(4);
    // The layout holds the names and colours, and the snapshot adds one balance for each debt in
    // it, in the same order. The balance fits the payment: 900 - 75.10 = 824.90.
    auto layout = std::make_shared<DebtSnapshot::Layout>(
        DebtSnapshot::Layout{money("900"), {{"Card", QColor(Qt::blue)}}});
    debtRow.setDebtSnapshot(DebtSnapshot::make(layout, {money("824.90")}, nullptr));
    const ReportRows runRows{debtRow};

    // The rows go in through the compact series here, while the other tests use the dictionary
    // one. Both must produce records that the same lookup can read.
    ASSERT_TRUE(ReportCache::storeResult(document, 1, scenarioOptions(), {}, CompactRowSeries(runRows), {}));
    const std::optional<ReportCache::Result> hit =
        ReportCache::cachedResult(document, 1, scenarioOptions(), {});
    ASSERT_TRUE(hit);
    ASSERT_EQ(hit->rows.size(), 1);
    // The stored map is turned back into a row, so the loop checks the file and the conversion
    // together.
    const ReportRow back = ReportRow::fromVariantMap(hit->rows.first());
    for (const QString &key : ReportRow::keys()) {
        if (key == "debtSnapshot")
            continue;
        EXPECT_EQ(back.value(key), debtRow.value(key)) << key.toStdString();
    }
    // The snapshot is compared in its stored form, straight from the map and not through the
    // rebuilt row.
    EXPECT_EQ(hit->rows.first().value("debtSnapshot"), debtRow.value("debtSnapshot"));
}
