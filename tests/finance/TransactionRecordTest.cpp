/*
 * Compares the text a transaction exports, as QIF records and as tab-separated rows, with stored
 * fixture files, and checks when archiving keeps a transaction out of the export. The tests build
 * transactions in the fixture's ledger and read the expected text through golden(). The fixture
 * sets the default locale for the length of each test, so that formatting does not vary with the
 * machine's settings.
 */
#include "LedgerFixture.h"

#include <QFile>

namespace {

using T = ManagedTransactionObject;

using Type = TransactionType;

// CORVALEN_FIXTURES has to be a string literal, since it is joined to the path at compile time. A
// file that cannot be opened records a failure and gives an empty string. The check is EXPECT and
// not ASSERT because ASSERT cannot be used in a function that returns a value.
QString golden(const QString &name)
{
    QFile file(QStringLiteral(CORVALEN_FIXTURES "/ledger/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

class TransactionRecords : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    void TearDown() override { QLocale::setDefault(saved); }

    // A default-constructed QLocale copies the current default. The member is built before SetUp()
    // runs, so it holds the earlier locale for TearDown() to put back.
    QLocale saved;
    Ledger ledger;
};

TEST_F(TransactionRecords, BankWithdrawalQif)
{
    ManagedAccountObject *checking = ledger.home.account("Checking", 0);
    ManagedBudgetObject *groceries = ledger.budget(checking, "Groceries");
    T *shop = ledger.make("Weekly shop", groceries, Type::Withdrawal, Decimal::parse(u"25.50"));
    shop->setCleared(ClearedState::Cleared);
    shop->setCheckNumber(1042);
    // The two escaped bytes are the UTF-8 form of one accented letter, so the record is also
    // checked with text outside ASCII.
    shop->setMemo(QString::fromUtf8("corner shop caf\xc3\xa9"));
    EXPECT_EQ(shop->qifString(), golden("withdrawal.qif"));
}

TEST_F(TransactionRecords, CardQifWithSplitsSignedLikeTheTotalAndFieldsOnOneLine)
{
    ManagedDebtObject *card = ledger.home.debt("Card", true);
    ManagedEnvelopeObject *item = card->envelopes().first();
    T *charge = ledger.make("DIY store", item, Type::Charge, 60);
    charge->setCleared(ClearedState::Mixed); // mixed is not written as cleared
    charge->setCheckNumber(0);
    // QIF ends a field at the end of its line, so a line break inside the memo must not reach the
    // record as it is.
    charge->setMemo("first line\nsecond line");
    // The parts add up to the charge, 45 + 15 = 60, and must carry the same sign as that total in
    // the output.
    for (auto [name, amount] : {std::pair{"Hardware", 45}, std::pair{"Paint", 15}}) {
        auto *split = ledger.home.insert<ManagedSplitRecord>(DataModel::SplitRecord, name);
        split->setAmount(Decimal(amount));
        charge->addSplitsObject(split);
    }
    T *bonus = ledger.make("Cashback", item, Type::CashbackBonus, 12);
    EXPECT_EQ(charge->qifString() + bonus->qifString(), golden("card.qif"));
}

TEST_F(TransactionRecords, ExportRowsGolden)
{
    ManagedAccountObject *checking = ledger.home.account("Checking", 0);
    ManagedBudgetObject *main = checking->primaryBudget();
    ManagedBudgetObject *fun = ledger.budget(checking, "Fun");
    auto *rent = ledger.home.insert<ManagedExpenseObject>(DataModel::Expense, "Rent");
    T *paid = ledger.make("April rent", main, Type::Withdrawal, Decimal::parse(u"1200.5"), nullptr, false,
                          QDate(2026, 4, 1));
    paid->setCreator(rent);
    paid->setCheckNumber(311);
    paid->setCleared(ClearedState::Mixed);
    // A tab inside the name would start a new column once the row is joined with tabs, so the
    // golden file also fixes how it is written.
    T *moved = ledger.make("Save\tup", main, Type::Transfer, 40, fun, false, QDate(2026, 4, 2));
    T *bare = ledger.make({}, fun, Type::Deposit, 0, nullptr, false, QDate(2026, 4, 3));
    // Replaces the empty name with a null one, to check that a missing value still fills its
    // column.
    bare->setValue(QVariant(), "name");

    QStringList lines{paid->exportHeaders().join('\t')};
    for (T *t : {paid, moved, bare}) {
        const QList<QStringList> rows = t->exportRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().size(), paid->exportHeaders().size());
        lines.append(rows.first().join('\t'));
    }
    // The fixture ends with a line break after its last row, which join() does not add, hence the
    // extra one.
    EXPECT_EQ((lines.join(QLatin1Char(10)) + QLatin1Char(10)).toStdString(),
              golden("export.tsv").toStdString());
    EXPECT_EQ(paid->exportSectionHeader(), "Transactions");
    EXPECT_EQ(paid->exportSortDescriptors().first().keyPath(), "date");
}

// An archived budget hides its transactions unless the document's filter is set to 1, which brings
// back all nine columns. The second half swaps the archived object from the budget to its account,
// with the filter off again.
TEST_F(TransactionRecords, ArchivedEnvelopesExportOnlyWhenArchivedItemsAreShown)
{
    ManagedAccountObject *checking = ledger.home.account("Checking", 0);
    ManagedBudgetObject *old = ledger.budget(checking, "Old");
    T *t = ledger.make("gone", old, Type::Deposit, 5);
    old->setArchived(true);
    EXPECT_TRUE(t->exportColumns().isEmpty());
    EXPECT_TRUE(t->exportRows().isEmpty());
    ledger.document.metadata.insert("archivedItemsFilter", 1);
    EXPECT_EQ(t->exportColumns().size(), 9);
    old->setArchived(false);
    checking->setArchived(true);
    ledger.document.metadata.insert("archivedItemsFilter", 0);
    EXPECT_TRUE(t->exportColumns().isEmpty()) << "an archived account hides its budgets' transactions";
}

} // namespace
