/*
 * Builds a household that is already written to a file, so a test can save a new plan over the old
 * one and compare the open context, the file read afresh and the document's metadata. Rows are
 * plain key maps that a test wraps in a row series and hands to the saver through run().
 * Transactions come back as sorted text lines, which are easy to compare between contexts. The
 * constructor takes its snapshots last, and expectUnchanged measures against them after a failed
 * save. Work that a save posts runs only when events are processed, so drainPosts comes before a
 * look at its results.
 */
#pragma once

#include "finance/plans/CompactRowSeries.h"
#include "finance/plans/DictionaryRowSeries.h"
#include "finance/plans/PlanSaver.h"
#include "finance/plans/PlanSaverStoredObjects.h"

#include "../../foundation/FakeDocumentServices.h"
#include "../Household.h"
#include "foundation/ProgressRecorder.h"
#include "platform/Exception.h"
#include "platform/MainThread.h"
#include "platform/store/EntityDescription.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numeric>

// What the plan-saving tests share: row and transaction descriptions, a progress recorder, a
// stored-object lookup that counts and fails on demand, and the household with its old plan.
namespace plan_saving {

// Wrapped as a Decimal inside the variant, the same type that describe() takes out again.
inline QVariant money(const char *text)
{
    return QVariant::fromValue(Decimal::parse(QString::fromLatin1(text)));
}

// The two dates differ so that a test can tell which one went into a transaction's date and which
// into its eventDate.
inline const QDate Due(2026, 5, 1);
inline const QDate Unmapped(2026, 5, 3);

// The shared keys go in last and replace entries of the same name. The map is taken by value, so
// the caller's copy stays as it was.
inline QVariantMap row(const char *entity, const char *nameLookup, QVariantMap keys)
{
    keys.insert("entity", entity);
    keys.insert("nameLookup", nameLookup);
    keys.insert("date", Due);
    keys.insert("unmappedEventDate", Unmapped);
    return keys;
}

// One line per transaction, enough to tell every creation key apart.
inline QString describe(ManagedObject *t)
{
    // An unset relation gives a null pointer and prints as a dash, so a missing destination shows
    // up in the comparison.
    auto nameOf = [](const QVariant &v) {
        ManagedObject *o = v.value<ManagedObject *>();
        return o ? o->value("name").toString() : QString("-");
    };
    // The type is filled in first and the texts then together in one pass, so a percent sign and
    // digit inside a name are not taken for a place marker.
    QString line = QStringLiteral("%1 %2 %3 %4>%5 by %6")
                       .arg(t->value("type").toInt())
                       .arg(t->value("name").toString(), t->value("amount").value<Decimal>().toString(),
                            nameOf(t->value("envelope")), nameOf(t->value("destinationEnvelope")),
                            nameOf(t->value("creator")));
    // Payments without a minimum keep the short form: the card's payment of 75 ends in "min 25
    // escrow 0 fee 2", its payment of 0 does not.
    if (t->value("minimumAmount").isValid())
        line += QStringLiteral(" min %1 escrow %2 fee %3")
                    .arg(t->value("minimumAmount").value<Decimal>().toString(),
                         t->value("escrowAmount").value<Decimal>().toString(),
                         t->value("annualFeeAmount").value<Decimal>().toString());
    return line;
}

inline QStringList futureOf(ObjectContext &context)
{
    QStringList lines;
    for (ManagedObject *t : context.fetch(DataModel::Transaction))
        if (t->value("future").toBool())
            lines.append(describe(t));
    // Sorting makes two contexts comparable whatever order they fetch in.
    lines.sort();
    return lines;
}

class Recorder : public ProgressRecorder
{
public:
    void recordPlanChangeProgress(double fraction) override
    {
        steps.append(fraction);
        // Once a single report arrives on another thread, the flag stays false for good.
        onMainThread = onMainThread && MainThread::isMainThread();
    }
    // The start value must be 0.0: with an integer 0 the sum would be kept as an int and fractions
    // would be lost.
    double total() const { return std::accumulate(steps.begin(), steps.end(), 0.0); }
    QList<double> steps;
    bool onMainThread = true;
};

// Counts lookups and can be told to fail the n-th transaction.
class CountingObjects : public PlanSaverStoredObjects
{
public:
    ManagedObject *retrieveEntity(const QString &entity, const QString &name, ObjectContext &context) override
    {
        // Counted under a key such as "Expense/Rent" before the lookup runs, so a lookup that
        // finds nothing counts too.
        ++lookups[entity + "/" + name];
        return PlanSaverStoredObjects::retrieveEntity(entity, name, context);
    }
    ManagedObject *createTransaction(const QVariantMap &keys, ObjectContext &context, Error *error) override
    {
        // The count rises before the comparison, so it starts at 1 and the default failOn of 0
        // never matches. With failOn at 4, three transactions get through first.
        if (++made == failOn) {
            *error = Error::withMessage("The ledger refused it");
            return nullptr;
        }
        return PlanSaverStoredObjects::createTransaction(keys, context, error);
    }
    QHash<QString, int> lookups;
    int made = 0;
    int failOn = 0;
};

// A household with one of every kind of item, saved to a file, with an old plan in its ledger.
class PlanSaving : public ::testing::Test
{
protected:
    PlanSaving()
    {
        checking = household.account("Checking", 0);
        savings = household.account("Savings", 1);
        auto *vacation = household.insert<ManagedBudgetObject>(DataModel::Budget, "Vacation");
        vacation->setAccount(checking);
        card = household.debt("Card", true);
        card->setAccount(checking);
        for (const char *name : {"Purchases", "Cash advances"}) {
            auto *item = household.insert<ManagedLineItem>(DataModel::LineItem, name);
            item->setDebt(card);
            // This reads the debt through the item, so setDebt must come first.
            item->setOrder(item->debt()->envelopes().size());
        }
        auto *salary = household.insert<ManagedIncomeObject>(DataModel::Income, "Salary");
        salary->setAccount(checking);
        // This source points at the budget of the account the salary is paid into, while the next
        // one moves money to Vacation. The rows mark this one as notational, and it yields no
        // transaction.
        auto *reserve =
            household.insert<ManagedFundingSourceObject>(DataModel::FundingSource, "Salary reserve");
        reserve->setIncome(salary);
        reserve->setEnvelope(checking->primaryBudget());
        auto *toVacation =
            household.insert<ManagedFundingSourceObject>(DataModel::FundingSource, "Salary to Vacation");
        toVacation->setIncome(salary);
        toVacation->setEnvelope(vacation);
        household.insert<ManagedExpenseObject>(DataModel::Expense, "Rent")->setPaymentSource(checking);
        // Paid with the card, so its transaction belongs in the card's balance envelope and not in
        // Checking's budget.
        household.insert<ManagedExpenseObject>(DataModel::Expense, "Fuel")->setPaymentSource(card);
        auto *move = household.insert<ManagedTransferObject>(DataModel::Transfer, "Save");
        move->setFromAccount(checking);
        move->setToAccount(savings);

        // The old plan, an unapplied entry of the user's, and an applied entry that must stay.
        household.transaction("Old payment", checking->primaryBudget(), TransactionType::Payment,
                              {2026, 4, 1}, true);
        household.transaction("Old rent", checking->primaryBudget(), TransactionType::Withdrawal,
                              {2026, 4, 2}, true);
        household.transaction("Groceries", checking->primaryBudget(), TransactionType::Withdrawal,
                              {2026, 3, 1}, false);

        path = folder.filePath("household.corvalen");
        Error error;
        // A constructor cannot use the ASSERT macros, so a failure here is reported and setup goes
        // on.
        EXPECT_TRUE(household.context->saveAs(path, &error)) << error.localizedDescription().toStdString();
        document.metadata = {{PlanSaver::PaymentPlanKey, 5},
                             {PlanSaver::PaymentPlanParametersKey, QVariantMap{{"sortOrder", 5}}},
                             {PlanSaver::PaymentPlanPayOffDateKey, QDate(2030, 1, 1)}};
        // Holds two lines, Old payment and Old rent; Groceries is not a future entry and is left
        // out.
        oldFuture = futureOf(*household.context);
        oldMetadata = document.metadata;
    }

    // Opens a separate context on the path, so it sees what was written and not what the household
    // holds in memory. A failed open fails the test and gives an empty list.
    QStringList futureInFile()
    {
        Error error;
        std::unique_ptr<ObjectContext> reopened =
            ObjectContext::openDocument(FinanceModel::model(), path, &error);
        EXPECT_TRUE(reopened) << error.localizedDescription().toStdString();
        return reopened ? futureOf(*reopened) : QStringList{};
    }

    void expectUnchanged(const char *what)
    {
        EXPECT_EQ(futureOf(*household.context), oldFuture) << what;
        EXPECT_EQ(futureInFile(), oldFuture) << what;
        EXPECT_EQ(document.metadata, oldMetadata) << what;
        EXPECT_FALSE(household.context->hasChanges()) << what;
        EXPECT_FALSE(document.refreshing) << what;
    }
    // Works on a second file beside the household's own. The result is null if that copy cannot be
    // opened, so callers must check it.
    std::unique_ptr<ObjectContext> madeInTheLedger(const ReportRowSeries &rows);

    static void drainPosts()
    {
        // Several rounds give events posted by earlier handlers a chance to run as well.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // The run keeps a pointer to the rows, so they must outlive it. Its interest total of 812.40
    // differs from the 999 in a card row, which shows where a saved figure came from.
    PlanSaver::Run run(const DictionaryRowSeries &rows)
    {
        QVariantMap parameters{{"sortOrder", 2}, {"reportOptions", QVariantMap{{"payoffOutOfOrder", false}}}};
        return {&rows, 2, parameters, QDate(2028, 7, 1), Decimal::parse(u"812.40")};
    }

    Household household;
    QTemporaryDir folder;
    QString path;
    // Built from the household's context, so it must stay declared after household, since members
    // are initialised in declaration order.
    FakeDocumentServices document{household.context.get()};
    ManagedAccountObject *checking, *savings;
    ManagedDebtObject *card;
    QStringList oldFuture;
    QVariantMap oldMetadata;
};

// These 12 rows make 11 transactions: two for Checking, none for Savings, one for the pair of
// transfer rows, one each for Salary, Vacation, Rent and Fuel, three for the first card row (its
// zero interest is skipped), and one for the second card row despite its zero amount. The
// notational reserve and the error row make none.
inline QList<QVariantMap> everyKindOfRow()
{
    return {
        row("Account", "Checking", {{"interest", money("1.25")}, {"amount", money("5")}}),
        row("Account", "Savings", {{"interest", money("-0.40")}}), // overdraft interest: nothing
        row("Transfer", "Save", {{"isTransferWithdrawal", true}, {"amount", money("100")}}),
        row("Transfer", "Save", {{"isTransferDeposit", true}, {"amount", money("100")}}),
        row("Income", "Salary", {{"amount", money("2000")}}),
        row("Income", "Salary reserve",
            {{"isFunding", true}, {"isNotational", true}, {"amount", money("300")}}),
        row("Income", "Salary to Vacation",
            {{"isFunding", true}, {"isNotational", false}, {"amount", money("150")}}),
        row("Expense", "Rent", {{"amount", money("900")}}),
        row("Expense", "Fuel", {{"amount", money("60")}}),
        row("Debt", "Card",
            {{"amount", money("75")},
             {"interestDictionary", QVariantMap{{"Purchases", money("3.10")},
                                                {"Cash advances", money("1.05")},
                                                {"Card balance", money("0")}}},
             {"minimumFee", money("25")},
             {"escrowAmount", money("0")},
             {"additionalFees", money("2")}}),
        row("Debt", "Card", {{"amount", money("0")}, {"totalInterestToDate", money("999")}}),
        {{"date", Due}, {"event", "Rent - short by $12.00"}, {"outOfMoney", true}}, // an error row
    };
}

} // namespace plan_saving
