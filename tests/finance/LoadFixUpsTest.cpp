/*
 * Checks what loading does to a stored document: missing values get defaults, working values are
 * reset, and some transactions become cleared. A test fills the household, saves it, may change
 * the file with plain SQL, and then looks the objects up again by their ids. reload() opens the
 * file at its first call and keeps that context, so changes to the file or the settings have to
 * come before it. Adding a missing primary budget is a separate step after loading.
 */
#include "Household.h"

#include "platform/UserDefaults.h"

#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

// Saves the household, lets a test tamper with the file as an older program would have left it,
// and opens it again.
class LoadFixUps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Keeps the settings in the temporary folder, away from the user's own.
        UserDefaults::useFile(folder.filePath("settings.ini"));
        path = folder.filePath("old.cvl3");
    }
    // The setting is shared by the process, so a value left by one test would change how later
    // ones load.
    void TearDown() override { UserDefaults::standard().setValue(QVariant(), "autoClearCharges"); }

    void save()
    {
        Error error;
        ASSERT_TRUE(home.context->saveAs(path, &error)) << error.localizedDescription().toStdString();
    }
    void execute(const QString &sql)
    {
        // Writes to the file beneath the object model, which lets a test leave NULL in chosen
        // columns.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        char *message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "") << " in " << sql.toStdString();
        // sqlite3_exec() allocates the message on an error and leaves it null on success;
        // sqlite3_free() accepts both.
        sqlite3_free(message);
        sqlite3_close(db);
    }
    template <class T> T *reload(const ManagedObject *object)
    {
        // The file is opened once and shared by later calls. Resetting reopened forces a fresh
        // load.
        if (!reopened) {
            Error error;
            reopened = ObjectContext::openDocument(FinanceModel::model(), path, &error);
            EXPECT_NE(reopened, nullptr) << error.localizedDescription().toStdString();
        }
        // The original object supplies just its id, and the result belongs to the reopened
        // context. It is null if opening failed or the object is of another type.
        return reopened ? dynamic_cast<T *>(reopened->objectWithId(object->objectId())) : nullptr;
    }

    QTemporaryDir folder;
    QString path;
    Household home;
    // Declared last and so destroyed first, which closes the file before folder removes it.
    std::unique_ptr<ObjectContext> reopened;
};

TEST_F(LoadFixUps, MissingValuesOfOlderFilesTakeTheirLoadDefaults)
{
    ManagedAccountObject *account = home.account("Checking", 0);
    ManagedDebtObject *debt = home.debt("Card", true);
    auto *transfer = home.insert<ManagedTransferObject>(DataModel::Transfer, "Saving");
    auto *rate = home.insert<ManagedRateObject>(DataModel::Rate);
    save();
    execute("UPDATE \"Account\" SET \"liquid\" = NULL, \"overdraftAPR\" = NULL, \"repeatTimes\" = NULL, "
            "\"closestWeekday\" = NULL, \"mapEventDateToIncome\" = NULL, \"monthsOfYear\" = NULL");
    execute("UPDATE \"Debt\" SET \"billingPeriod\" = NULL, \"escrowAmount\" = NULL, \"isRevolving\" = NULL, "
            "\"gracePeriods\" = NULL");
    execute("UPDATE \"Transfer\" SET \"overtransfer\" = NULL");
    execute("UPDATE \"Rate\" SET \"interestAccrued\" = NULL");

    auto *loadedAccount = reload<ManagedAccountObject>(account);
    ASSERT_NE(loadedAccount, nullptr);
    EXPECT_TRUE(loadedAccount->liquid());
    EXPECT_EQ(loadedAccount->overdraftApr(), Decimal(0));
    // Checked besides the value, because a getter that reads null as 0 would pass the next line as
    // well.
    EXPECT_FALSE(loadedAccount->isNull(loadedAccount->entity()->attributeIndex("repeatTimes")));
    EXPECT_EQ(loadedAccount->repeatTimes(), 0);
    EXPECT_EQ(loadedAccount->closestWeekday(), 0);
    EXPECT_FALSE(loadedAccount->mapEventDateToIncome());
    // The months are bits with January at 0, so April is bit 3 and the value is 8.
    EXPECT_EQ(loadedAccount->monthsOfYear(), 1 << 3); // its next date is in April

    auto *loadedDebt = reload<ManagedDebtObject>(debt);
    ASSERT_NE(loadedDebt, nullptr);
    EXPECT_EQ(loadedDebt->billingPeriod(), Decimal(1));
    EXPECT_EQ(loadedDebt->escrowAmount(), Decimal(0));
    // The point is that a value is now present, whichever it is.
    EXPECT_FALSE(loadedDebt->isNull(loadedDebt->entity()->attributeIndex("isRevolving")));
    EXPECT_EQ(loadedDebt->gracePeriods(), 0);
    EXPECT_EQ(reload<ManagedTransferObject>(transfer)->overtransfer(), 0);
    EXPECT_FALSE(reload<ManagedRateObject>(rate)->interestAccrued());
    EXPECT_FALSE(reopened->hasChanges()); // fix-ups are not edits
}

TEST_F(LoadFixUps, WorkingValuesAreResetAtEveryLoad)
{
    ManagedDebtObject *debt = home.debt("Mortgage", false);
    // These are stored on purpose with values that must not survive, so the results below cannot
    // come from fresh objects.
    debt->setRepeatRule(4);
    debt->setDayIndex(9);
    debt->setAmountToEndOfMonth(Decimal(300));
    auto *income = home.insert<ManagedIncomeObject>(DataModel::Income, "Salary");
    // An end date is stored although the income never ends; loading has to drop it.
    income->setEnds(0);
    income->setEndDate(QDate(2027, 1, 1));
    income->setDayIndex(3);
    auto *expense = home.insert<ManagedExpenseObject>(DataModel::Expense, "Rent");
    // The counterpart: this one does end, so the same date must be kept.
    expense->setEnds(1);
    expense->setEndDate(QDate(2027, 1, 1));
    save();

    auto *loadedDebt = reload<ManagedDebtObject>(debt);
    EXPECT_EQ(loadedDebt->repeatRule(), 2); // a debt never stops coming due
    EXPECT_EQ(loadedDebt->dayIndex(), -1);
    EXPECT_EQ(loadedDebt->amountToEndOfMonth(), Decimal(0));
    auto *loadedIncome = reload<ManagedIncomeObject>(income);
    EXPECT_EQ(loadedIncome->dayIndex(), -1);
    EXPECT_FALSE(loadedIncome->endDate().isValid()); // never ends: no end date
    EXPECT_EQ(loadedIncome->amountToEndOfMonth(), Decimal(0));
    // Shows that the end date is dropped because of the ends value and not for every object.
    EXPECT_EQ(reload<ManagedExpenseObject>(expense)->endDate(), QDate(2027, 1, 1));
}

TEST_F(LoadFixUps, TransactionsThatNeedNoClearingLoadCleared)
{
    ManagedAccountObject *checking = home.account("Checking", 0);
    ManagedAccountObject *savings = home.account("Savings", 1);
    auto *holiday = home.insert<ManagedBudgetObject>(DataModel::Budget, "Holiday");
    // Puts the second budget into the checking account, so a transfer from main to it stays inside
    // one account.
    holiday->setAccount(checking);
    ManagedDebtObject *card = home.debt("Card", true);
    ManagedLineItem *cardItem = card->envelopes().first();
    ManagedEnvelopeObject *main = checking->primaryBudget();
    const QDate day(2026, 3, 1);
    using T = ManagedTransactionObject;
    using Type = TransactionType;
    constexpr ClearedState C = ClearedState::Cleared;
    constexpr ClearedState N = ClearedState::NotCleared;

    struct Case
    {
        const char *label;
        T *transaction;
        // The state expected after loading with the setting off, followed by the one with it on.
        ClearedState withoutAutoClear;
        ClearedState withAutoClear;
    };
    // All entries are created before the single save, so both passes below read the same file.
    // Charges, interest and cashback depend on the setting; the transfers and the withdrawal do
    // not.
    const Case cases[] = {
        {"transfer inside one account", home.transaction("a", main, Type::Transfer, day, false, holiday), C,
         C},
        {"transfer between accounts",
         home.transaction("b", main, Type::Transfer, day, false, savings->primaryBudget()), N, N},
        {"charge", home.transaction("c", cardItem, Type::Charge, day), N, C},
        {"interest", home.transaction("d", cardItem, Type::Interest, day), N, C},
        {"cashback bonus", home.transaction("e", cardItem, Type::CashbackBonus, day), N, C},
        {"withdrawal", home.transaction("f", main, Type::Withdrawal, day), N, N},
    };
    save();
    for (bool autoClear : {false, true}) {
        UserDefaults::standard().setValue(autoClear, "autoClearCharges");
        // Clearing is decided while loading, so the context has to be dropped after the setting
        // changes. A context kept from the first pass would repeat its results.
        reopened.reset();
        for (const Case &c : cases) {
            T *loaded = reload<T>(c.transaction);
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->cleared(), autoClear ? c.withAutoClear : c.withoutAutoClear)
                << c.label << (autoClear ? " with" : " without") << " auto-clearing";
            // Reading from a file must leave a transaction marked as loaded and not as a new entry
            // of the user.
            EXPECT_TRUE(loaded->loaded());
            EXPECT_FALSE(loaded->newlyAdded());
        }
    }
}

TEST_F(LoadFixUps, AnAccountLoadedWithoutAPrimaryBudgetGetsOne)
{
    // Inserted directly, this account gets no budget, unlike the one that comes from
    // home.account().
    auto *bare = home.insert<ManagedAccountObject>(DataModel::Account, "Bare");
    ManagedAccountObject *complete = home.account("Complete", 1);
    save();
    auto *loaded = reload<ManagedAccountObject>(bare);
    ASSERT_NE(loaded, nullptr);
    // Opening the file alone does not repair the account; that takes the call below.
    EXPECT_EQ(loaded->primaryBudget(), nullptr);

    // The result counts the accounts that were completed: one of the two here.
    EXPECT_EQ(FinanceModel::completeLoadedDocument(*reopened), 1);
    ASSERT_NE(loaded->primaryBudget(), nullptr);
    EXPECT_EQ(loaded->primaryBudget()->name(), "Debts and Expenses");
    // An account that already has its primary budget must not be given a second one.
    EXPECT_EQ(reload<ManagedAccountObject>(complete)->envelopes().size(), 1);
}

} // namespace
