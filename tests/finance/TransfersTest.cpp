/*
 * Exercises a recurring transfer between two accounts: which accounts it accepts, when it may
 * leave the archive, what it reports and exports, and when its tooltip warns. The tests share a
 * fixture that is built anew for each of them, so they can archive accounts or change the rule
 * freely.
 */
#include "RecurringFixture.h"

namespace {

// Members are initialised in declaration order: home must come first and both accounts before
// sweep, which is made from them. The sweep uses rule 4 with 300, monthly from 1 April 2026.
struct Transfers : ::testing::Test
{
    RecurringFixture home;
    ManagedAccountObject *checking = home.account("Checking", 0);
    ManagedAccountObject *savings = home.account("Savings", 1);
    ManagedTransferObject *sweep =
        home.transfer("Sweep", checking, savings, "300", 4,
                      RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 4, 1)));
};

} // namespace

TEST_F(Transfers, SourceAndDestinationMustDiffer)
{
    // The explicit template argument stores the base pointer type instead of the account's own
    // type.
    QVariant same = QVariant::fromValue<ManagedObject *>(checking);
    Error error;
    EXPECT_FALSE(sweep->validateValue(same, QStringLiteral("toAccount"), &error));
    EXPECT_EQ(
        error.localizedDescription(),
        QStringLiteral("Must transfer money to different account (Tried to set to Checking -> Checking)"));
    QVariant other = QVariant::fromValue<ManagedObject *>(savings);
    EXPECT_TRUE(sweep->validateValue(other, QStringLiteral("toAccount"), &error));
    // With one side null there is no pair to compare, so the value is accepted and the accounts
    // may be filled in one after the other.
    QVariant none = QVariant::fromValue<ManagedObject *>(nullptr);
    EXPECT_TRUE(sweep->validateValue(none, QStringLiteral("fromAccount"), &error))
        << "nothing to compare yet";
}

TEST_F(Transfers, AnArchivedAccountKeepsItsTransfersArchived)
{
    sweep->setArchived(true);
    savings->setArchived(true);
    QString reason;
    EXPECT_FALSE(sweep->canBeUnarchivedWithReason(&reason));
    EXPECT_EQ(reason, QStringLiteral("Cannot unarchive Sweep: Please unarchive account Savings first."));
    // With both accounts archived, the source is named first, so the user is sent to one account
    // at a time.
    checking->setArchived(true);
    EXPECT_FALSE(sweep->canBeUnarchivedWithReason(&reason));
    EXPECT_EQ(reason, QStringLiteral("Cannot unarchive Sweep: Please unarchive account Checking first."));
}

TEST_F(Transfers, TheSourceIsTheTransfersAccount)
{
    EXPECT_EQ(sweep->value(QStringLiteral("account")).value<ManagedObject *>(), checking);
    EXPECT_EQ(sweep->accountName(), QStringLiteral("Checking"));
    EXPECT_EQ(sweep->associatedAccounts(), (QStringList{"Checking", "Savings"}));
    EXPECT_EQ(sweep->transferRule(), QStringLiteral("Whatever possible, leaving this amount"));
    // Rule 4 obliges no minimum, so the result is zero. Rule 1 owes the full 300, and the figure
    // follows the rule at once when setOvertransfer changes it.
    EXPECT_EQ(sweep->minimumAmount(), Decimal());
    sweep->setOvertransfer(1);
    EXPECT_EQ(sweep->minimumAmount(), RecurringFixture::money("300"));
    EXPECT_EQ(sweep->valueForKeyPath("minimumAmount").value<Decimal>(), RecurringFixture::money("300"))
        << "a run reads the obligation by name";
}

TEST_F(Transfers, ExportCellsFollowTheHeaders)
{
    // Cells and headers are matched by position, so the counts must agree before cells 2 to 4 are
    // compared.
    const QStringList cells = sweep->exportColumns();
    ASSERT_EQ(cells.size(), sweep->exportHeaders().size());
    EXPECT_EQ(cells.mid(2, 3),
              (QStringList{"Whatever possible, leaving this amount", "Checking", "Savings"}));
    EXPECT_EQ(cells.last(), QStringLiteral("never"));
}

TEST_F(Transfers, ATransferDueBeforeTheSourcesNextIncomeWarns)
{
    EXPECT_EQ(sweep->tooltip(), ManagedTransferObject::EarlyDueTooltip);
    // Without any income the warning already shows. A salary into the source starting on 25 March,
    // a week before the sweep's first date of 1 April, removes it.
    ManagedIncomeObject *salary = home.income(
        "Salary", checking, "2000", RecurringFixture::rule(RepeatRule::EveryMonth, QDate(2026, 3, 25)));
    EXPECT_NE(sweep->tooltip(), ManagedTransferObject::EarlyDueTooltip);
    salary->moveToAccount(savings);
    EXPECT_EQ(sweep->tooltip(), ManagedTransferObject::EarlyDueTooltip)
        << "an income into the destination does not count";
}
