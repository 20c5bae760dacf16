/*
 * Checks how an income is split among the budgets of its account and how the split shifts when a
 * funding, the income, the account or the set of budgets changes. The fixture starts from 800, 200
 * and 0 for the primary, A and B. Tests change one thing and mostly compare the whole list from
 * amounts(), so money that moves to the wrong budget shows up as well. The primary acts as the
 * buffer: it gives first when another funding rises and takes back what another releases.
 */
#include "Household.h"

#include "platform/Error.h"
#include "platform/Exception.h"

namespace {

// Amounts are parsed from text, so cents such as 1000.01 never pass through a binary
// floating-point number.
Decimal money(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// One account with its primary budget and two more (A, B), and an income of 1,000.00 into it
// funding the primary 800.00 and A 200.00.
struct Funding : ::testing::Test
{
    Funding()
    {
        checking = home.account("Checking", 0);
        primary = checking->primaryBudget();
        // Household::account gives the primary budget no order, so it is set here to rank before A
        // and B.
        primary->setOrder(0);
        a = budget("A", 1, checking);
        b = budget("B", 2, checking);
        salary = home.insert<ManagedIncomeObject>(DataModel::Income, "Salary");
        // The budgets are already in the account when the income moves in, and source(a) is
        // dereferenced right after, so the move must have created the funding sources by then.
        // Setting A to 200 takes that sum from the primary, leaving 800.
        salary->moveToAccount(checking);
        salary->setAmount(money("1000"));
        source(a)->setAmount(money("200"));
    }

    ManagedBudgetObject *budget(const QString &name, int order, ManagedAccountObject *account)
    {
        auto *budget = home.insert<ManagedBudgetObject>(DataModel::Budget, name);
        budget->setOrder(order);
        budget->setAccount(account);
        return budget;
    }

    // Returns null when the income does not fund the budget, as after a removal, an archiving or a
    // move to another account. A test that dereferences the result relies on the budget being
    // funded.
    ManagedFundingSourceObject *source(ManagedBudgetObject *budget) const
    {
        return salary->fundingSourceForEnvelope(budget);
    }

    // The list follows the funding order, here primary, A, B. It gets shorter when a source goes
    // away, so a comparison checks the number of sources too.
    std::vector<Decimal> amounts() const
    {
        std::vector<Decimal> result;
        for (ManagedFundingSourceObject *s : salary->sortedFundingSources())
            result.push_back(s->amount());
        return result;
    }

    Household home;
    ManagedAccountObject *checking = nullptr;
    ManagedBudgetObject *primary = nullptr;
    ManagedBudgetObject *a = nullptr;
    ManagedBudgetObject *b = nullptr;
    ManagedIncomeObject *salary = nullptr;
};

} // namespace

TEST_F(Funding, AnIncomeFundsEachBudgetOfItsAccountInFundingOrder)
{
    ASSERT_EQ(salary->fundingSources().size(), 3);
    EXPECT_EQ(salary->defaultFundingSource(), source(primary));
    EXPECT_EQ(amounts(), (std::vector<Decimal>{money("800"), money("200"), money("0")}));
    EXPECT_NE(source(a)->name(), source(b)->name());
    EXPECT_EQ(source(a)->transactionEventName(), QStringLiteral("Salary funding for A"));
}

TEST_F(Funding, RaisingOneFundingTakesFromThePrimaryThenFromTheOthersInOrder)
{
    // The first change goes through setValue with a key, which must rebalance just as the setter
    // does: B's 300 comes out of the primary's 800. Raising B by another 700 then takes the
    // primary's remaining 500 and A's 200.
    source(b)->setValue(QVariant::fromValue(money("300")), QStringLiteral("amount"));
    EXPECT_EQ(amounts(), (std::vector<Decimal>{money("500"), money("200"), money("300")}));
    source(b)->setAmount(money("1000"));
    EXPECT_EQ(amounts(), (std::vector<Decimal>{money("0"), money("0"), money("1000")}));
}

TEST_F(Funding, LoweringOneFundingGivesTheDifferenceBackToThePrimary)
{
    // A falls by 150, so the primary rises from 800 to 950. Setting the same amount again is a
    // difference of zero and must not credit the primary twice.
    source(a)->setAmount(money("50"));
    EXPECT_EQ(amounts(), (std::vector<Decimal>{money("950"), money("50"), money("0")}));
    source(a)->setAmount(money("50"));
    EXPECT_EQ(amounts(), (std::vector<Decimal>{money("950"), money("50"), money("0")}));
}

TEST_F(Funding, ThePrimaryFundingMovesNothingElse)
{
    // The fundings now add up to 300 of an income of 1000, so the sum is not held equal to the
    // income when the primary itself is set.
    source(primary)->setAmount(money("100"));
    EXPECT_EQ(amounts(), (std::vector<Decimal>{money("100"), money("200"), money("0")}));
}

TEST_F(Funding, AFundingAboveTheIncomeOrBelowZeroIsRefused)
{
    struct Case
    {
        const char *proposed;
        bool accepted;
    };
    // Both bounds are inclusive. The upper one is the whole income, not what the other budgets
    // leave over: 1000 is accepted for A although the primary holds 800.
    const Case cases[] = {{"1000.01", false}, {"1000", true}, {"0", true}, {"-0.01", false}};
    for (const Case &c : cases) {
        QVariant value = QVariant::fromValue(money(c.proposed));
        Error error;
        EXPECT_EQ(source(a)->validateValue(value, QStringLiteral("amount"), &error), c.accepted)
            << c.proposed;
        if (!c.accepted) {
            EXPECT_EQ(error.code(), Error::ValidationCode);
            EXPECT_TRUE(error.localizedDescription().startsWith(QStringLiteral("Funding for A")))
                << c.proposed;
        }
    }
    // An empty variant counts as no proposal and passes.
    QVariant missing;
    Error error;
    EXPECT_TRUE(source(a)->validateValue(missing, QStringLiteral("amount"), &error));

    QVariant tooHigh = QVariant::fromValue(money("1200"));
    source(a)->validateValue(tooHigh, QStringLiteral("amount"), &error);
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("is too high with\n")));
    EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("Cannot be more than income")));
}

TEST_F(Funding, ChangingTheIncomeMovesThePrimaryFundingFirst)
{
    // The primary absorbs each change as far as it can: up 200 to 1000, down 500 to 500, down 400
    // to 100. The last drop of 150 exceeds that 100, so A gives the other 50 and ends at 150.
    salary->setAmount(money("1200"));
    EXPECT_EQ(amounts(), (std::vector<Decimal>{money("1000"), money("200"), money("0")}));
    salary->setAmount(money("700"));
    EXPECT_EQ(amounts(), (std::vector<Decimal>{money("500"), money("200"), money("0")}));
    salary->setAmount(money("300"));
    EXPECT_EQ(amounts(), (std::vector<Decimal>{money("100"), money("200"), money("0")}));
    salary->setAmount(money("150"));
    EXPECT_EQ(amounts(), (std::vector<Decimal>{money("0"), money("150"), money("0")}));
}

TEST_F(Funding, MovingAnIncomeGivesTheNewAccountsPrimaryBudgetEverything)
{
    ManagedAccountObject *savings = home.account("Savings", 1);
    ManagedBudgetObject *holiday = budget("Holiday", 1, savings);
    // The old split does not travel with the income: the sources for Checking's budgets disappear
    // from both sides, and Holiday starts at zero while the new primary gets the full 1000.
    salary->setValue(QVariant::fromValue<ManagedObject *>(savings), QStringLiteral("account"));
    home.context->processPendingChanges();
    ASSERT_EQ(salary->fundingSources().size(), 2);
    EXPECT_EQ(salary->fundingSourceForEnvelope(a), nullptr);
    EXPECT_EQ(salary->defaultFundingSource()->envelope(), savings->primaryBudget());
    EXPECT_EQ(salary->defaultFundingSource()->amount(), money("1000"));
    EXPECT_EQ(salary->fundingSourceForEnvelope(holiday)->amount(), Decimal());
    EXPECT_TRUE(a->fundingSources().isEmpty());
}

TEST_F(Funding, RemovingABudgetHandsItsFundingBackToThePrimary)
{
    // A's 200 joins the primary's 800. The two amounts left belong to the primary and B.
    salary->removeFundingSourceForEnvelope(a);
    EXPECT_EQ(amounts(), (std::vector<Decimal>{money("1000"), money("0")}));
}

TEST_F(Funding, ExportHasOneRowPerFundedBudget)
{
    const QList<QStringList> rows = salary->exportRows();
    ASSERT_EQ(rows.size(), 3); // the income, the primary and A; B funds nothing
    EXPECT_EQ(rows.at(2).first(), QStringLiteral("Salary funding A"));
    // From the third column on, a funding row repeats the income's own values; the first two
    // columns are left out of the comparison.
    EXPECT_EQ(rows.at(2).mid(2), rows.at(0).mid(2));
}

TEST_F(Funding, AFundingSourceIsFoundByItsUniqueName)
{
    const QString name = source(a)->name();
    EXPECT_EQ(ManagedFundingSourceObject::retrieveEntity(DataModel::FundingSource, name, home.context.get()),
              source(a));
    try {
        // A failed lookup throws rather than returning null. Without the ADD_FAILURE below, a
        // plain return would let the test pass unnoticed.
        ManagedFundingSourceObject::retrieveEntity(DataModel::FundingSource, "nobody", home.context.get());
        ADD_FAILURE() << "a missing name must raise";
    } catch (const Exception &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("Cannot find FundingSource named nobody"));
    }
}

namespace {

TEST_F(Funding, TheAccountsBudgetsComeAndGoFromItsIncomesFunding)
{
    // A budget the account gains is funded by its incomes; one it loses or archives is not.
    auto *c = home.insert<ManagedBudgetObject>(DataModel::Budget, "C");
    c->setOrder(3);
    // The budget is added from the account's side here, not with setAccount, and the source must
    // exist without any processPendingChanges.
    checking->addEnvelopesObject(c);
    ASSERT_NE(source(c), nullptr);
    EXPECT_EQ(source(c)->amount(), money("0"));

    checking->removeEnvelopesObject(c);
    EXPECT_EQ(source(c), nullptr);

    // B's 100 comes from the primary, 800 to 700, so that archiving B has something to give back.
    source(b)->setAmount(money("100"));
    EXPECT_EQ(amounts(), (std::vector<Decimal>{money("700"), money("200"), money("100")}));
    b->setArchived(true);
    EXPECT_EQ(source(b), nullptr);
    EXPECT_EQ(amounts(), (std::vector<Decimal>{money("800"), money("200")}))
        << "the archived budget's share goes back to the primary";
}

} // namespace
