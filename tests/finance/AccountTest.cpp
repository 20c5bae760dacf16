/*
 * Checks an account's money rules, monthly step, balance history, export, archiving, catch-up and
 * repair after loading. Two kinds of account object take part. The stored one in the household's
 * context gets its balance from transactions recorded in its budgets, while a copy in a cloned
 * report context has its balance set directly and is then stepped or charged. Settings meant for
 * the copy go on the stored account before cloning. The loading tests save a document and open it
 * again, because the change they look for is made on opening.
 */
#include "LedgerHousehold.h"

#include "foundation/ImageWindow.h"
#include "foundation/colors/ColorPalette.h"
#include "platform/CalendarDay.h"
#include "platform/CurrencyFormatter.h"
#include "platform/DebtBudgetException.h"
#include "platform/OutOfMoneyException.h"
#include "platform/PercentFormatter.h"
#include "platform/QifDateFormatter.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

namespace {

using T = TransactionType;

const QDate Mar1{2026, 3, 1};

class Account : public ::testing::Test
{
protected:
    LedgerHousehold home;
    ManagedAccountObject *checking = home.account(QStringLiteral("Checking"), 0);

    static Decimal d(const char *text) { return LedgerHousehold::d(text); }

    // Gives the account one period a month, which the interest figures need: a yearly rate of 12
    // then means 1 per cent a period.
    static void monthly(ManagedAccountObject *account)
    {
        account->setRepeatRule(RepeatRule::EveryMonth);
        account->setCustomRepeatRule(RepeatRule::MonthlyOnDays);
        account->setDaysOfMonth(1);
        account->setRepeatMultiplier(1);
    }

    // The account's copy in a fresh report context, with its balance set for a run.
    ManagedAccountObject *inRun(const char *balance, const char *minimum = "0")
    {
        // Set on the stored account before the clone is made, so that the copy carries it. The
        // balance below is set on the copy alone.
        checking->setMinimumBalance(d(minimum));
        // Replaces the context of any earlier call and destroys its objects, so a copy from an
        // earlier inRun must not be used after this.
        scratch = home.context->cloneForReport();
        home.scope.registry.registerReportObjectContext(*scratch);
        // The clone keeps object ids, so the stored account's id finds its copy.
        auto *copy = dynamic_cast<ManagedAccountObject *>(scratch->objectWithId(checking->objectId()));
        copy->setBalance(d(balance));
        return copy;
    }

    // Declared after home, so it is destroyed first, while the registry it was registered with
    // still exists.
    std::unique_ptr<ObjectContext> scratch;
};

TEST_F(Account, InterestForOnePeriodUsesTheRateForTheBalancesSign)
{
    monthly(checking);
    checking->setApr(d("12"));
    checking->setOverdraftApr(d("18"));
    home.record(checking->primaryBudget(), T::Deposit, "1000", Mar1);
    // 1000 at 12 per cent a year is 120, and a twelfth of that is 10.
    EXPECT_EQ(checking->interest(), d("10.00"));
    home.record(checking->primaryBudget(), T::Withdrawal, "1100", Mar1);
    // The balance is now 1000 - 1100 = -100, so the overdraft rate applies: 18 / 12 = 1.5 per cent
    // of -100. The negative sign marks interest owed.
    EXPECT_EQ(checking->interest(), d("-1.50"));
}

TEST_F(Account, MonthlyFeeIsATwelfthRoundedToCents)
{
    const struct
    {
        const char *annual;
        // For example 25 / 12 = 2.0833 becomes 2.08 and 10 / 12 = 0.8333 becomes 0.83, while 30 /
        // 12 is exactly 2.5.
        const char *monthly;
    } cases[] = {{"25", "2.08"}, {"10", "0.83"}, {"0", "0"}, {"30", "2.5"}};
    for (const auto &c : cases) {
        checking->setAnnualFee(d(c.annual));
        EXPECT_EQ(checking->monthlyFee(), d(c.monthly)) << c.annual;
    }
}

TEST_F(Account, WithdrawalsStopAtTheMinimumBalance)
{
    ManagedAccountObject *run = inRun("100", "50");
    try {
        run->withdraw(d("60"), Mar1);
        FAIL() << "withdrawal below the minimum";
    } catch (const OutOfMoneyException &e) {
        EXPECT_EQ(e.name(), "OutOfMoneyException");
        EXPECT_EQ(e.reason(), "Your account is overdrawn");
        // The amount is the shortfall, not the sum asked for: 100 - 60 = 40 is 10 under the
        // minimum of 50.
        EXPECT_EQ(e.userInfo().value("amount").value<Decimal>(), d("10"));
        EXPECT_EQ(e.userInfo().value("accountBalance").value<Decimal>(), d("100"));
        EXPECT_EQ(e.userInfo().value("withdrawal").value<Decimal>(), d("60"));
        EXPECT_EQ(e.userInfo().value("date").toDate(), Mar1);
    }
    // The refused withdrawal has left the balance alone. The next one lands exactly on the
    // minimum, which is allowed.
    EXPECT_EQ(run->balance(), d("100"));
    run->withdraw(d("50"), Mar1);
    EXPECT_EQ(run->balance(), d("50"));
}

TEST_F(Account, TransferBetweenAccountsMovesNothingWhenTheWithdrawalFails)
{
    // Created before inRun clones the context, otherwise the clone would have no copy of it to
    // find.
    ManagedAccountObject *other = home.account(QStringLiteral("Savings"), 1);
    ManagedAccountObject *run = inRun("100", "50");
    auto *otherRun = dynamic_cast<ManagedAccountObject *>(scratch->objectWithId(other->objectId()));
    otherRun->setBalance(d("0"));
    EXPECT_THROW(run->transfer(d("60"), otherRun, Mar1), OutOfMoneyException);
    // The source may spend only 50, so the transfer of 60 throws, and the target must not have
    // been credited by then.
    EXPECT_EQ(otherRun->balance(), d("0"));
    // A transfer to the same account leaves the balance as it was.
    run->transfer(d("20"), run, Mar1);
    EXPECT_EQ(run->balance(), d("100"));
    run->transfer(d("20"), otherRun, Mar1);
    EXPECT_EQ(run->balance(), d("80"));
    EXPECT_EQ(otherRun->balance(), d("20"));
}

TEST_F(Account, FundsForAMinimumPaymentTable)
{
    const struct
    {
        const char *balance;
        const char *answer;
    } cases[] = {{"200", "150"}, {"60", "30"}, {"40", "30"}};
    // With a minimum of 50 and a payment of 30, a balance of 200 offers the 150 above the minimum.
    // At 60 only 10 is above it and at 40 nothing is, yet the answer is still 30: a minimum
    // payment may dip into the reserve.
    for (const auto &c : cases) {
        ManagedAccountObject *run = inRun(c.balance, "50");
        EXPECT_EQ(run->availableFundsForMinimumPayment(d("30")), d(c.answer)) << c.balance;
    }
    // Without a payment in view the reserve counts in full, and 40 - 50 is reported as 0, not as
    // -10.
    EXPECT_EQ(inRun("40", "50")->availableFunds(), d("0"));
}

TEST_F(Account, MonthlyStepRowsAndShortfalls)
{
    monthly(checking);
    checking->setAnnualFee(d("24"));
    ManagedAccountObject *run = inRun("100", "0");
    const ActionObject::ReportRows rows = run->performActionOnDate(Mar1, 0, {});
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap &row = rows.first();
    // The yearly fee of 24 gives 2 a month. The row holds it as a positive amount, and the colour
    // and the isExpense flag tell that it goes out.
    EXPECT_EQ(row.value("amount").value<Decimal>(), d("2"));
    EXPECT_EQ(row.value("amountColor").value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(row.value("finalBalance").value<Decimal>(), d("98"));
    EXPECT_TRUE(row.value("isExpense").toBool());
    // The key is left out altogether, not stored as false.
    EXPECT_FALSE(row.contains("isIncome"));
    EXPECT_EQ(row.value("event").toString(), "Interest paid on Checking");
    EXPECT_EQ(run->balance(), d("98"));

    run->setBalance(d("1"));
    // Paying 2 from a balance of 1 would cross the minimum of 0, so the step throws and the
    // balance stays at 1.
    EXPECT_THROW(run->performActionOnDate(Mar1, 0, {}), OutOfMoneyException);
    EXPECT_EQ(run->balance(), d("1"));
    run->setBalance(d("-5")); // already below: keeps paying without raising
    EXPECT_EQ(run->performActionOnDate(Mar1, 0, {}).size(), 1);
    EXPECT_EQ(run->balance(), d("-7"));

    run->setAnnualFee(d("0"));
    run->setBalance(d("100"));
    // With neither fee nor interest there is nothing to report, so the step gives no row instead
    // of a row of zeros.
    EXPECT_TRUE(run->performActionOnDate(Mar1, 0, {}).isEmpty());
}

TEST_F(Account, InterestIsThePlatformsPlainGreenOrRed)
{
    monthly(checking);
    checking->setApr(d("12"));
    checking->setOverdraftApr(d("18"));
    checking->setAnnualFee(d("12"));
    const QColor green = QColor::fromRgbF(0, 1, 0);
    const QColor red = QColor::fromRgbF(1, 0, 0);
    const struct
    {
        const char *balance;
        QColor interestColor;
    } cases[] = {{"1000", green}, {"0", green}, {"-1000", red}};
    for (const auto &c : cases) {
        // The very low minimum lets the case with a balance of 0 pay its fee of 1. With a minimum
        // of 0 the step would throw instead of giving a row.
        ManagedAccountObject *run = inRun(c.balance, "-100000");
        const ActionObject::ReportRows rows = run->performActionOnDate(Mar1, 0, {});
        ASSERT_EQ(rows.size(), 1) << c.balance;
        EXPECT_EQ(rows.first().value("interestColor").value<QColor>(), c.interestColor) << c.balance;
        // Red even at a balance of 1000, where 10 of interest outweighs the fee of 1: this colour
        // does not follow the net result.
        EXPECT_EQ(rows.first().value("amountColor").value<QColor>(), red) << c.balance;
    }

    checking->setNextDate(QDate(2026, 2, 1));
    const AdvancingRows catchUp = checking->makeCurrent();
    // Without this the loop below would pass on an empty list with nothing checked.
    ASSERT_FALSE(catchUp.isEmpty());
    for (const auto &row : catchUp)
        EXPECT_EQ(row->value(AdvancingProxyDictionary::ColorKey).value<QColor>(), green);
}

// Deposits of 10 and 5 make 15. Going back to before the 5th leaves the 10 from the 3rd, and after
// the save on the 6th the entry for the 10th is gone.
TEST_F(Account, BalanceHistoryRollsBackAndForgetsTheUndoneFuture)
{
    ManagedAccountObject *run = inRun("0");
    const QDate third{2026, 3, 3}, fifth{2026, 3, 5}, sixth{2026, 3, 6}, tenth{2026, 3, 10};
    run->deposit(d("10"), third);
    run->deposit(d("5"), tenth);
    run->restoreBalanceFromBeforeDate(fifth);
    run->setFutureImperfect(true);
    EXPECT_EQ(run->balance(), d("10"));
    run->saveBalance(d("11"), sixth);
    // The opening balance is kept under distantPast, so a search backwards by date has something
    // to land on.
    EXPECT_EQ(run->balanceOnDate().keys(), (QList<QDate>{CalendarDay::distantPast(), third, sixth}));
    EXPECT_FALSE(run->futureImperfect());
}

TEST_F(Account, RunSetUpSeedsFromThePrimaryBudget)
{
    home.record(checking->primaryBudget(), T::Deposit, "300", Mar1);
    ManagedBudgetObject *savings = home.budget(checking, QStringLiteral("Savings"), 1);
    home.record(savings, T::Deposit, "50", Mar1);
    ManagedAccountObject *run = inRun("0");
    // Replaces the 0 set by inRun with the primary budget's 300, and the history starts over with
    // one opening entry.
    run->initializeForReportWithSortOrder(3, {});
    EXPECT_EQ(run->balance(), d("300")); // the other budgets' money is set aside
    EXPECT_EQ(run->balanceOnDate(), (QMap<QDate, Decimal>{{CalendarDay::distantPast(), d("300")}}));
}

TEST_F(Account, QifRecordAndExportRows)
{
    checking->setApr(d("12"));
    checking->setAnnualFee(d("25"));
    home.record(checking->primaryBudget(), T::Deposit, "1234.5", Mar1);
    // The date written is the household's today, not the day of the last transaction.
    EXPECT_EQ(checking->qifString(), QStringLiteral("!Account\nTBank\nNChecking\n/%1\n$1234.5\n^\n")
                                         .arg(QifDateFormatter::format(Household::Today)));

    home.budget(checking, QStringLiteral("Savings"), 1);
    const QList<QStringList> rows = checking->exportRows();
    // One row for the account, one for its primary budget and one for the savings budget. The
    // budget rows are padded with blanks so that they match the header's width.
    ASSERT_EQ(rows.size(), 3);
    for (const QStringList &row : rows)
        EXPECT_EQ(row.size(), checking->exportHeaders().size());
    // The stored rate is a percentage: 12 shows as twelve per cent.
    EXPECT_EQ(rows[0][4], PercentFormatter::shared().format(d("0.12")));
    EXPECT_EQ(rows[0][3], "Yes");
    EXPECT_EQ(rows[1][0], "Checking / Debts and Expenses");
    EXPECT_EQ(rows[2], (QStringList{"Savings [Checking]", CurrencyFormatter::shared().format(d("0")), "", "",
                                    "", ""}));
    EXPECT_EQ(checking->exportSectionHeader(), "Accounts");
    // A line break in the name would end the field and start a stray one in the file.
    checking->setName(QStringLiteral("Joint\nChecking"));
    EXPECT_EQ(checking->qifString(), QStringLiteral("!Account\nTBank\nNJoint Checking\n/%1\n$1234.5\n^\n")
                                         .arg(QifDateFormatter::format(Household::Today)));
}

TEST_F(Account, ArchivingNeedsTheRelatedItemsArchivedFirst)
{
    auto *rent = home.insert<ManagedExpenseObject>(DataModel::Expense, QStringLiteral("Rent"));
    // The pointer is cast to the base class because a QVariant remembers the exact pointer type it
    // was made from.
    rent->setValue(QVariant::fromValue(static_cast<ManagedObject *>(checking)),
                   QStringLiteral("paymentSource"));
    QString reason;
    EXPECT_FALSE(checking->canBeArchivedWithReason(&reason));
    EXPECT_EQ(reason, "Cannot archive Checking: Please clear associated expenses first");
    // The check above only informs its caller. setArchived itself does not refuse, and it archives
    // the linked expense as well.
    checking->setArchived(true);
    EXPECT_TRUE(rent->archived());
    checking->setArchived(false);
    EXPECT_TRUE(rent->archived()); // unarchiving leaves the items alone
}

TEST_F(Account, NoAccountIsItsOwnSecondarySource)
{
    QVariant self = QVariant::fromValue(static_cast<ManagedObject *>(checking));
    Error error;
    EXPECT_FALSE(checking->validateValue(self, QStringLiteral("secondaryFunding"), &error));
    EXPECT_EQ(error.localizedDescription(),
              "Bank accounts cannot have themselves as their own secondary account");
}

TEST_F(Account, CatchUpRowsLeaveTheNextDateForTheirApplying)
{
    monthly(checking);
    checking->setAnnualFee(d("12"));
    checking->setNextDate(QDate(2026, 1, 1));
    const AdvancingRows rows = checking->makeCurrent();
    EXPECT_EQ(rows.size(), 3); // January to March
    EXPECT_EQ(rows.first()->value(AdvancingProxyDictionary::EventKey).toString(), "Interest and Fees");
    // The yearly 12 gives 1 a month. Unlike the rows of a report step, a catch-up row carries the
    // fee with a minus sign.
    EXPECT_EQ(rows.first()->value(AdvancingProxyDictionary::AmountKey).value<Decimal>(), d("-1"));
    // Skipping the sheet or unticking a row must not lose the occurrences.
    EXPECT_EQ(checking->nextDate(), QDate(2026, 1, 1));
}

// Three budgets and no primary: Bills has order 3, Savings 1 and Attic -1. Attic has the lowest
// order but is archived, so the repair passes over it and picks Savings.
TEST_F(Account, ADamagedAccountGetsItsLowestBudgetAsPrimary)
{
    ManagedBudgetObject *bills = checking->primaryBudget();
    ManagedBudgetObject *savings = home.budget(checking, QStringLiteral("Savings"), 1);
    ManagedBudgetObject *attic = home.budget(checking, QStringLiteral("Attic"), -1);
    attic->setPrimitiveValue(true, QStringLiteral("archived"));
    bills->setPrimaryEnvelope(false);
    bills->setOrder(3);
    // Asking for the primary directly throws, while setting the adjusting balance turns the same
    // problem into a warning sheet.
    EXPECT_THROW(checking->primaryEnvelope(), DebtBudgetException);
    checking->setAdjustingBalance(d("10")); // reported, not thrown
    ASSERT_FALSE(home.document.sheets.isEmpty());
    EXPECT_EQ(home.document.sheets.last(),
              "Warning: No defined account budget. Please contact Tarnwick Software for assistance.");

    EXPECT_EQ(FinanceModel::completeLoadedDocument(*home.context), 1);
    EXPECT_EQ(checking->primaryEnvelope(), savings);
    EXPECT_TRUE(home.document.sheets.last().startsWith("Warning: "));
}

class AccountLoading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Keeps the settings in the temporary folder, so a run does not touch the user's own.
        UserDefaults::useFile(folder.filePath("settings.ini"));
    }
    // Saves one account with a past next date and the given terms, and answers its next date
    // after opening the file again.
    QDate nextDateAfterLoading(const char *apr, const char *fee, const char *overdraft, const char *balance)
    {
        Household home;
        ManagedAccountObject *account = home.account(QStringLiteral("Checking"), 0);
        account->setRepeatRule(RepeatRule::EveryMonth);
        account->setCustomRepeatRule(RepeatRule::MonthlyOnDays);
        account->setDaysOfMonth(1);
        account->setNextDate(QDate(2025, 11, 1));
        account->setApr(LedgerHousehold::d(apr));
        account->setAnnualFee(LedgerHousehold::d(fee));
        account->setOverdraftApr(LedgerHousehold::d(overdraft));
        const Decimal opening = LedgerHousehold::d(balance);
        auto *t = home.insert<ManagedTransactionObject>(DataModel::Transaction, QStringLiteral("opening"));
        // The sign chooses the type and the amount is stored without it: "-100" becomes a
        // withdrawal of 100.
        t->setType(opening.isNegative() ? TransactionType::Withdrawal : TransactionType::Deposit);
        t->setAmount(opening.abs());
        t->setDate(QDate(2025, 10, 1));
        account->primaryBudget()->addTransactionsObject(t);
        const QString path = folder.filePath(QStringLiteral("loaded.cvl3"));
        Error error;
        EXPECT_TRUE(home.context->saveAs(path, &error));
        // Opens a second context from the file, so the date read below comes from loading and not
        // from the object set up above.
        std::unique_ptr<ObjectContext> reopened =
            ObjectContext::openDocument(FinanceModel::model(), path, &error);
        auto *loaded = reopened
                           ? dynamic_cast<ManagedAccountObject *>(reopened->objectWithId(account->objectId()))
                           : nullptr;
        EXPECT_NE(loaded, nullptr);
        QFile::remove(path);
        // An invalid date after a failed load equals neither of the dates the test expects.
        return loaded ? loaded->nextDate() : QDate();
    }
    QTemporaryDir folder;
};

// An account moves on to 1 April only if its missed months could not have changed its balance. An
// overdraft rate of 18 matters at -100 but not at 100, while a yearly fee or an interest rate on
// 100 keeps the old date, so that the months can still be caught up.
TEST_F(AccountLoading, OnlyAccountsThatCannotAccrueSkipTheirPastMonths)
{
    const QDate skipped{2026, 4, 1};
    const QDate kept{2025, 11, 1};
    EXPECT_EQ(nextDateAfterLoading("0", "0", "0", "100"), skipped);
    EXPECT_EQ(nextDateAfterLoading("0", "0", "18", "100"), skipped);
    EXPECT_EQ(nextDateAfterLoading("0", "0", "18", "-100"), kept);
    EXPECT_EQ(nextDateAfterLoading("0", "25", "0", "100"), kept);
    EXPECT_EQ(nextDateAfterLoading("2", "0", "0", "100"), kept);
}

} // namespace

namespace {

// Counts the requests to show a window without opening one. The counter belongs to the test and
// has to outlive the window.
class CountingWindow : public ImageWindow
{
public:
    explicit CountingWindow(int *shown) : m_shown(shown) {}
    void setImageData(const QByteArray &) override {}
    void showWindow() override { ++*m_shown; }

private:
    int *m_shown;
};

TEST_F(Account, TooltipAndRowColourWarnOfLowBalances)
{
    checking->setMinimumBalance(d("50"));
    home.record(checking->primaryBudget(), T::Deposit, "100", Mar1);
    EXPECT_EQ(checking->rowColorAtIndex(1, true), std::nullopt);
    home.record(checking->primaryBudget(), T::Withdrawal, "60", Mar1);
    // The balance is 100 - 60 = 40, still positive but under the minimum of 50, which gives the
    // warning colour and not the invalid one.
    EXPECT_EQ(checking->rowColorAtIndex(1, true), ColorPalette::warningColorAtIndex(1));
    EXPECT_EQ(checking->tooltip(), QStringLiteral("This acount has dropped below its minimum balance of %1")
                                       .arg(CurrencyFormatter::shared().format(d("50"))));
    home.record(checking->primaryBudget(), T::Withdrawal, "60", Mar1);
    // Now 40 - 60 = -20: being overdrawn takes over from the low-balance warning in both colour
    // and tooltip, and the primary budget's row shows it too.
    EXPECT_EQ(checking->rowColorAtIndex(2, true), ColorPalette::invalidColorAtIndex(2));
    EXPECT_EQ(checking->primaryBudget()->rowColorAtIndex(2, true), ColorPalette::invalidColorAtIndex(2));
    EXPECT_EQ(checking->tooltip(), "This account is overdrawn");
    EXPECT_EQ(ManagedAccountObject::negativeAccountBalancesForAccounts({checking}), 1);
    EXPECT_EQ(ManagedAccountObject::totalFundsInContext(home.context.get()), d("-20"));
}

TEST_F(Account, TheHiddenNameShowsThePictureAndRenamesUndo)
{
    int shown = 0;
    ImageWindow::setFactory([&shown] { return std::make_unique<CountingWindow>(&shown); });
    UndoManager *undo = home.context->undoManager();
    // Clears what the fixture's set-up left behind, so that the undo below concerns the renames
    // alone.
    undo->removeAllActions();
    checking->setValue(QStringLiteral("ipzffaab znkqil"), QStringLiteral("name"));
    checking->primaryBudget()->setValue(QStringLiteral("ipzffaab znkqil"), QStringLiteral("name"));
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(home.document.chartsMayNeedRefresh);
    // One undo reaches back to the account's name although the budget was renamed after it, so
    // both renames fall into one step.
    undo->undo();
    EXPECT_EQ(checking->name(), "Checking");
    // The factory holds a reference to the local counter, so it must not stay in place after this
    // test ends.
    ImageWindow::setFactory(nullptr);
}

} // namespace

namespace {

// The account is its primary budget's observer. Money recorded in the budget therefore makes the
// account announce a new adjusting balance, although nothing was set on the account itself.
TEST_F(Account, ANewAccountWatchesItsPrimaryBudget)
{
    auto *fresh = home.insert<ManagedAccountObject>(DataModel::Account);
    fresh->setDefaultOrder();
    ManagedBudgetObject *primary = fresh->primaryBudget();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->observer(), fresh);
    EXPECT_EQ(fresh->defaultName(), "Bank Account");
    KeyCounter counter;
    counter.observeObject(fresh, {QStringLiteral("adjustingBalance")});
    home.record(primary, T::Deposit, "5", Mar1);
    // Asks for at least one notice, as the exact number is not part of the rule.
    EXPECT_GE(counter.seen.count("adjustingBalance"), 1);
}

} // namespace
