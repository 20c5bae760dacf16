#include "WorkerWait.h"
#include "finance/BalanceSummary.h"
#include "finance/LedgerOrder.h"
#include "finance/plans/DictionaryRowSeries.h"
#include "finance/plans/PlanSaver.h"
#include "finance/plans/PlanSaverStoredObjects.h"
#include "finance/plans/ReportRowsSeries.h"

#include "../../foundation/FakeDocumentServices.h"
#include "../Household.h"
#include "foundation/ProgressRecorder.h"
#include "platform/Exception.h"
#include "platform/MainThread.h"
#include "platform/store/EntityDescription.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

QVariant money(const char *text)
{
    return QVariant::fromValue(Decimal::parse(QString::fromLatin1(text)));
}

const QDate Due(2026, 5, 1);
const QDate Unmapped(2026, 5, 3);

QVariantMap row(const char *entity, const char *nameLookup, QVariantMap keys)
{
    keys.insert("entity", entity);
    keys.insert("nameLookup", nameLookup);
    keys.insert("date", Due);
    keys.insert("unmappedEventDate", Unmapped);
    return keys;
}

// One line per transaction, enough to tell every creation key apart.
QString describe(ManagedObject *t)
{
    auto nameOf = [](const QVariant &v) {
        ManagedObject *o = v.value<ManagedObject *>();
        return o ? o->value("name").toString() : QString("-");
    };
    QString line = QStringLiteral("%1 %2 %3 %4>%5 by %6")
                       .arg(t->value("type").toInt())
                       .arg(t->value("name").toString(), t->value("amount").value<Decimal>().toString(),
                            nameOf(t->value("envelope")), nameOf(t->value("destinationEnvelope")),
                            nameOf(t->value("creator")));
    if (t->value("minimumAmount").isValid())
        line += QStringLiteral(" min %1 escrow %2 fee %3")
                    .arg(t->value("minimumAmount").value<Decimal>().toString(),
                         t->value("escrowAmount").value<Decimal>().toString(),
                         t->value("annualFeeAmount").value<Decimal>().toString());
    return line;
}

QStringList futureOf(ObjectContext &context)
{
    QStringList lines;
    for (ManagedObject *t : context.fetch(DataModel::Transaction))
        if (t->value("future").toBool())
            lines.append(describe(t));
    lines.sort();
    return lines;
}

class Recorder : public ProgressRecorder
{
public:
    void recordPlanChangeProgress(double fraction) override
    {
        steps.append(fraction);
        onMainThread = onMainThread && MainThread::isMainThread();
    }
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
        ++lookups[entity + "/" + name];
        return PlanSaverStoredObjects::retrieveEntity(entity, name, context);
    }
    ManagedObject *createTransaction(const QVariantMap &keys, ObjectContext &context, Error *error) override
    {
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
            item->setOrder(item->debt()->envelopes().size());
        }
        auto *salary = household.insert<ManagedIncomeObject>(DataModel::Income, "Salary");
        salary->setAccount(checking);
        auto *reserve =
            household.insert<ManagedFundingSourceObject>(DataModel::FundingSource, "Salary reserve");
        reserve->setIncome(salary);
        reserve->setEnvelope(checking->primaryBudget());
        auto *toVacation =
            household.insert<ManagedFundingSourceObject>(DataModel::FundingSource, "Salary to Vacation");
        toVacation->setIncome(salary);
        toVacation->setEnvelope(vacation);
        household.insert<ManagedExpenseObject>(DataModel::Expense, "Rent")->setPaymentSource(checking);
        household.insert<ManagedExpenseObject>(DataModel::Expense, "Fuel")->setPaymentSource(card);
        auto *move = household.insert<ManagedTransferObject>(DataModel::Transfer, "Save");
        move->setFromAccount(checking);
        move->setToAccount(savings);

        // The old plan, an unapplied entry of the user's, and an applied entry that must stay.
        household.transaction("Old payment", checking->primaryBudget(), 3, {2026, 4, 1}, true);
        household.transaction("Old rent", checking->primaryBudget(), 1, {2026, 4, 2}, true);
        household.transaction("Groceries", checking->primaryBudget(), 1, {2026, 3, 1}, false);

        path = folder.filePath("household.corvalen");
        Error error;
        EXPECT_TRUE(household.context->saveAs(path, &error)) << error.localizedDescription().toStdString();
        document.metadata = {{PlanSaver::PaymentPlanKey, 5},
                             {PlanSaver::PaymentPlanParametersKey, QVariantMap{{"sortOrder", 5}}},
                             {PlanSaver::PaymentPlanPayOffDateKey, QDate(2030, 1, 1)}};
        oldFuture = futureOf(*household.context);
        oldMetadata = document.metadata;
    }

    QStringList futureInFile()
    {
        Error error;
        std::unique_ptr<ObjectContext> reopened =
            ObjectContext::openDocument(FinanceModel::model(), path, &error);
        EXPECT_TRUE(reopened) << error.localizedDescription().toStdString();
        return reopened ? futureOf(*reopened) : QStringList{};
    }

    void expectUnchanged(const char *what);
    std::unique_ptr<ObjectContext> madeInTheLedger(const ReportRowSeries &rows);

    static void drainPosts()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    PlanSaver::Run run(const DictionaryRowSeries &rows)
    {
        QVariantMap parameters{{"sortOrder", 2}, {"reportOptions", QVariantMap{{"payoffOutOfOrder", false}}}};
        return {&rows, 2, parameters, QDate(2028, 7, 1), Decimal::parse(u"812.40")};
    }

    Household household;
    QTemporaryDir folder;
    QString path;
    FakeDocumentServices document{household.context.get()};
    ManagedAccountObject *checking, *savings;
    ManagedDebtObject *card;
    QStringList oldFuture;
    QVariantMap oldMetadata;
};

QList<QVariantMap> everyKindOfRow()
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

} // namespace

TEST_F(PlanSaving, SavedPlanHoldsATransactionPerMoneyMovingRow)
{
    const DictionaryRowSeries rows(everyKindOfRow());
    CountingObjects objects;
    Recorder recorder;
    const PlanSaver::Written written =
        PlanSaver::createTransactionsForDocument(document, run(rows), &recorder, objects);
    drainPosts();

    const QStringList expected{
        "0 Interest accrued 1.25 Debts and Expenses>- by Checking",
        "0 Salary 2000 Debts and Expenses>- by Salary",
        "1 Maintenance fee 5 Debts and Expenses>- by Checking",
        "1 Rent 900 Debts and Expenses>- by Rent",
        "10 Interest accrued 1.05 Cash advances>- by Card",
        "10 Interest accrued 3.1 Purchases>- by Card",
        "2 Salary funding for Vacation 150 Debts and Expenses>Vacation by Salary",
        "2 Transfer 100 Debts and Expenses>Debts and Expenses by Save",
        "3 Payment for Card 0 Debts and Expenses>Card balance by Card",
        "3 Payment for Card 75 Debts and Expenses>Card balance by Card min 25 escrow 0 fee 2",
        "4 Fuel 60 Card balance>- by Fuel",
    };
    EXPECT_EQ(futureOf(*household.context), expected);
    EXPECT_EQ(futureInFile(), expected);
    EXPECT_EQ(written.deleted, 2);
    EXPECT_EQ(written.created, expected.size());
    EXPECT_FALSE(household.context->hasChanges());
    for (ManagedObject *t : household.context->fetch(DataModel::Transaction))
        if (t->value("future").toBool()) {
            EXPECT_TRUE(t->value("fromPaymentPlan").toBool());
            EXPECT_EQ(t->value("date").toDate(), Due);
            EXPECT_EQ(t->value("eventDate").toDate(), Unmapped);
            EXPECT_EQ(t->value("originalAmount"), t->value("amount"));
        }
    // The applied entry stays.
    EXPECT_EQ(household.context->fetch(DataModel::Transaction).size(), expected.size() + 1);
    // Each name is looked up once for the whole save.
    for (auto it = objects.lookups.cbegin(); it != objects.lookups.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();

    // The figures are the run's, not the last row's.
    EXPECT_EQ(document.metadata.value(PlanSaver::PaymentPlanKey), 2);
    EXPECT_EQ(document.metadata.value(PlanSaver::PaymentPlanParametersKey), run(rows).parameters);
    EXPECT_EQ(document.metadata.value(PlanSaver::PaymentPlanPayOffDateKey), QDate(2028, 7, 1));
    EXPECT_EQ(document.metadata.value(PlanSaver::PaymentPlanTotalInterestPaidKey), money("812.40"));
    EXPECT_EQ(document.metadata.value(PlanSaver::UpgradedPlanWarningKey), false);
    EXPECT_TRUE(document.metadata.value(PlanSaver::PaymentPlanDateKey).toDateTime().isValid());
    EXPECT_FALSE(document.refreshing);
    EXPECT_FALSE(document.metadataLocked);

    ASSERT_EQ(recorder.steps.size(), rows.rowCount() + 2);
    EXPECT_NEAR(recorder.total(), 1.0, 1e-5);
}

TEST_F(PlanSaving, FailedSaveLeavesTheOldPlanAndItsMetadata)
{
    struct Case
    {
        const char *what;
        QList<QVariantMap> rows;
        int failOn;
    };
    QList<QVariantMap> goneLast = everyKindOfRow();
    goneLast.append(row("Expense", "Gym", {{"amount", money("30")}}));
    QList<QVariantMap> noPaymentEnvelope = everyKindOfRow();
    noPaymentEnvelope.append(row("Debt", "Loan", {{"amount", money("30")}}));
    ManagedDebtObject *loan = household.debt("Loan", false);
    loan->setAccount(checking);
    loan->envelopes().first()->setArchived(true);
    // The account itself refuses to name a budget when none of its budgets is the primary one.
    QList<QVariantMap> noPrimaryBudget = everyKindOfRow();
    noPrimaryBudget.append(row("Account", "Brokerage", {{"interest", money("2")}}));
    auto *brokerage = household.insert<ManagedAccountObject>(DataModel::Account, "Brokerage");
    household.insert<ManagedBudgetObject>(DataModel::Budget, "Bonds")->setAccount(brokerage);
    Error error;
    ASSERT_TRUE(household.context->save(&error));
    const Case cases[] = {
        {"a row names an object that is gone", goneLast, 0},
        {"a debt without a payment envelope", noPaymentEnvelope, 0},
        {"an account without a primary budget", noPrimaryBudget, 0},
        {"the ledger refuses a transaction", everyKindOfRow(), 4},
    };
    for (const Case &c : cases) {
        const DictionaryRowSeries rows(c.rows);
        CountingObjects objects;
        objects.failOn = c.failOn;
        EXPECT_THROW(PlanSaver::createTransactionsForDocument(document, run(rows), nullptr, objects),
                     Exception)
            << c.what;
        drainPosts();
        expectUnchanged(c.what);
    }
}

TEST_F(PlanSaving, FailedWriteLeavesTheOldPlanAndItsMetadata)
{
    // The file is swapped for one that is not a document, so the copy's own connection cannot
    // write; the original comes back afterwards to show it was not written either.
    const QString kept = folder.filePath("kept.corvalen");
    ASSERT_TRUE(QFile::rename(path, kept));
    {
        QFile garbage(path);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
    }
    const DictionaryRowSeries rows(everyKindOfRow());
    PlanSaverStoredObjects objects;
    EXPECT_THROW(PlanSaver::createTransactionsForDocument(document, run(rows), nullptr, objects), Exception);
    drainPosts();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(kept, path));
    expectUnchanged("failed write");
}

void PlanSaving::expectUnchanged(const char *what)
{
    EXPECT_EQ(futureOf(*household.context), oldFuture) << what;
    EXPECT_EQ(futureInFile(), oldFuture) << what;
    EXPECT_EQ(document.metadata, oldMetadata) << what;
    EXPECT_FALSE(household.context->hasChanges()) << what;
    EXPECT_FALSE(document.refreshing) << what;
}

TEST_F(PlanSaving, WorkerPostsProgressAndTheMainThreadTakesThePlanIn)
{
    const DictionaryRowSeries rows(everyKindOfRow());
    PlanSaverStoredObjects objects;
    Recorder recorder;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        PlanSaver::createTransactionsForDocument(document, run(rows), &recorder, objects);
        done = true;
    });
    // The worker never waits for this thread, so it may finish before anything is taken in.
    runEventsUntil(done, "the plan saver's worker");
    worker.join();
    drainPosts();

    EXPECT_TRUE(recorder.onMainThread);
    ASSERT_EQ(recorder.steps.size(), rows.rowCount() + 2);
    EXPECT_NEAR(recorder.total(), 1.0, 1e-5);
    EXPECT_EQ(futureOf(*household.context).size(), 11);
    EXPECT_EQ(document.metadata.value(PlanSaver::PaymentPlanKey), 2);
}

TEST_F(PlanSaving, EmptyRunDeletesTheOldPlanAndRecordsNoFigures)
{
    const DictionaryRowSeries rows;
    PlanSaverStoredObjects objects;
    Recorder recorder;
    PlanSaver::Run empty{&rows, 7, {{"sortOrder", 7}}, std::nullopt, std::nullopt};
    PlanSaver::createTransactionsForDocument(document, empty, &recorder, objects);
    drainPosts();

    EXPECT_TRUE(futureOf(*household.context).isEmpty());
    EXPECT_TRUE(futureInFile().isEmpty());
    EXPECT_EQ(document.metadata.value(PlanSaver::PaymentPlanKey), 7);
    EXPECT_FALSE(document.metadata.contains(PlanSaver::PaymentPlanPayOffDateKey));
    EXPECT_FALSE(document.metadata.contains(PlanSaver::PaymentPlanTotalInterestPaidKey));
    EXPECT_EQ(recorder.steps, (QList<double>{0.5, 0.5}));
}

TEST_F(PlanSaving, MainContextChangesOnlyWhenThePlanIsTakenIn)
{
    // The ledger's refresh writes into a copy of its own making.
    const std::unique_ptr<ObjectContext> copy = household.context->cloneForReport();
    const DictionaryRowSeries rows(everyKindOfRow());
    PlanSaverStoredObjects objects;
    const PlanSaver::Written written = PlanSaver::writePlan(*copy, run(rows), nullptr, objects);

    EXPECT_EQ(futureOf(*household.context), oldFuture);
    EXPECT_EQ(document.metadata, oldMetadata);
    EXPECT_EQ(futureInFile().size(), 11);

    PlanSaver::adoptPlan(document, run(rows), written);
    EXPECT_EQ(futureOf(*household.context), futureOf(*copy));
    EXPECT_EQ(document.metadata.value(PlanSaver::PaymentPlanKey), 2);
    EXPECT_FALSE(household.context->hasChanges());
}

TEST_F(PlanSaving, RunsOwnDebtRowBecomesInterestAndPayment)
{
    ReportRow debtRow;
    debtRow.date = Due;
    debtRow.unmappedEventDate = Unmapped;
    debtRow.setEntity(ReportRow::Entity::Debt);
    debtRow.setText(ReportRow::Text::NameLookup, "Card");
    debtRow.setMoney(ReportRow::Money::Amount, Decimal::parse(u"40"));
    debtRow.setMoney(ReportRow::Money::MinimumFee, Decimal::parse(u"15"));
    debtRow.setInterestDictionary({{"Purchases", Decimal::parse(u"2.5")}});
    const ReportRows rows{debtRow};

    PlanSaverStoredObjects objects;
    const QList<QVariantMap> made =
        PlanSaver::transactionsForRow(ReportRowsSeries(rows), 0, *household.context, objects);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0].value("type"), PlanSaver::Interest);
    EXPECT_EQ(made[0].value("amount"), money("2.5"));
    EXPECT_EQ(made[1].value("type"), PlanSaver::Payment);
    EXPECT_EQ(made[1].value("amount"), money("40"));
    EXPECT_EQ(made[1].value("minimumAmount"), money("15"));
    EXPECT_EQ(made[1].value("eventDate"), Unmapped);
    EXPECT_FALSE(made[1].contains("escrowAmount")) << "a figure the row lacks is left out";
}

namespace {

QString textOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("nil");
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>().toString();
    if (value.metaType() == QMetaType::fromType<QDate>())
        return value.toDate().toString(Qt::ISODate);
    return value.toString();
}

// Every account has a budget of the same name, so envelopes go by their owner too.
QString labelOf(ManagedObject *object)
{
    if (!object)
        return QStringLiteral("-");
    QString label = object->value("name").toString();
    if (auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(object))
        if (ManagedPaymentSourceObject *owner = envelope->paymentSource())
            label = owner->name() + "/" + label;
    return label;
}

// Every stored value of a transaction, related objects by label, so that transactions of two
// contexts compare key by key.
QString storedValues(ManagedObject *t)
{
    QStringList values;
    for (const AttributeDescription *attribute : t->entity()->attributes())
        if (!attribute->transient)
            values.append(attribute->name + "=" + textOf(t->value(attribute->name)));
    for (const RelationshipDescription *relationship : t->entity()->relationships()) {
        const QVariant related = t->value(relationship->name);
        values.append(relationship->name + "=" +
                      (relationship->toMany ? QString::number(related.toList().size())
                                            : labelOf(related.value<ManagedObject *>())));
    }
    return values.join(", ");
}

QStringList planOf(ObjectContext &context)
{
    QStringList plan;
    for (ManagedObject *t : context.fetch(DataModel::Transaction))
        if (t->value("future").toBool())
            plan.append(storedValues(t));
    plan.sort();
    return plan;
}

// Each envelope's ledger balance and its balance with the plan counted.
QStringList balancesOf(ObjectContext &context)
{
    QStringList lines;
    for (ManagedObject *object : context.fetch(DataModel::Envelope)) {
        auto *envelope = dynamic_cast<ManagedEnvelopeObject *>(object);
        if (!envelope)
            continue;
        const SharedBalanceSummary planned = envelope->auditedBalanceForTransactionsWithPaymentPlan(true);
        const std::optional<Decimal> withPlan =
            planned ? planned->decimalForKey(BalanceSummary::BalanceKey) : std::nullopt;
        lines.append(QStringLiteral("%1 %2 planned %3")
                         .arg(labelOf(envelope), envelope->balance().toString(),
                              withPlan ? withPlan->toString() : QStringLiteral("none")));
    }
    lines.sort();
    return lines;
}

QString nameAndAmount(const ManagedTransactionObject *t)
{
    return t->name() + " " + t->amount().toString();
}

// The plan's transactions recorded in an envelope, in ledger order.
QList<ManagedTransactionObject *> plannedIn(const ManagedEnvelopeObject *envelope)
{
    QList<ManagedTransactionObject *> planned;
    for (ManagedObject *object : envelope->transactions())
        if (auto *t = dynamic_cast<ManagedTransactionObject *>(object); t && t->future())
            planned.prepend(t); // against the order they were made in, so only their keys decide
    LedgerOrder::sort(planned);
    return planned;
}

} // namespace

// The rows made into transactions by the ledger's own creation, row after row, in a copy of the
// file as it was before the save with its old plan deleted, saved and opened again: what the
// saved plan must read back as.
std::unique_ptr<ObjectContext> PlanSaving::madeInTheLedger(const ReportRowSeries &rows)
{
    const QString copy = folder.filePath("ledger.corvalen");
    EXPECT_TRUE(QFile::copy(path, copy));
    Error error;
    std::unique_ptr<ObjectContext> ledger = ObjectContext::openDocument(FinanceModel::model(), copy, &error);
    EXPECT_TRUE(ledger) << error.localizedDescription().toStdString();
    if (!ledger)
        return ledger;
    for (ManagedObject *t : ledger->fetch(DataModel::Transaction))
        if (t->value("future").toBool())
            ledger->deleteObject(t);
    ledger->processPendingChanges();
    PlanSaverStoredObjects objects;
    for (qsizetype r = 0; r < rows.rowCount(); ++r)
        for (const QVariantMap &keys : PlanSaver::transactionsForRow(rows, r, *ledger, objects))
            EXPECT_TRUE(
                ManagedTransactionObject::createTransactionWithDictionary(keys, &error, ledger.get()));
    EXPECT_TRUE(ledger->save(&error)) << error.localizedDescription().toStdString();
    ledger.reset();
    ledger = ObjectContext::openDocument(FinanceModel::model(), copy, &error);
    EXPECT_TRUE(ledger) << error.localizedDescription().toStdString();
    return ledger;
}

TEST_F(PlanSaving, SavedPlanEqualsTransactionsMadeInTheLedger)
{
    const DictionaryRowSeries rows(everyKindOfRow());
    const std::unique_ptr<ObjectContext> ledger = madeInTheLedger(rows);
    ASSERT_TRUE(ledger);
    PlanSaverStoredObjects objects;
    PlanSaver::createTransactionsForDocument(document, run(rows), nullptr, objects);
    drainPosts();

    const QStringList expected = planOf(*ledger);
    ASSERT_EQ(expected.size(), 11);
    EXPECT_EQ(planOf(*household.context), expected);
    Error error;
    const std::unique_ptr<ObjectContext> reopened =
        ObjectContext::openDocument(FinanceModel::model(), path, &error);
    ASSERT_TRUE(reopened) << error.localizedDescription().toStdString();
    EXPECT_EQ(planOf(*reopened), expected);
    // The plan is counted where the ledger counts it, and nowhere else.
    EXPECT_EQ(balancesOf(*household.context), balancesOf(*ledger));
    EXPECT_EQ(balancesOf(*reopened), balancesOf(*ledger));
}

TEST_F(PlanSaving, PlanKeepsTheRunsRowOrderInTheLedger)
{
    // A second payment of the same expense on the same day and a second interest and fee of the
    // same account: only the order they were made in tells them apart in the ledger.
    QList<QVariantMap> list = everyKindOfRow();
    list.append(row("Expense", "Rent", {{"amount", money("40")}}));
    list.append(row("Account", "Checking", {{"interest", money("0.75")}, {"amount", money("3")}}));
    const DictionaryRowSeries rows(list);
    const QStringList rowOrder{"Interest accrued 1.25",
                               "Maintenance fee 5",
                               "Transfer 100",
                               "Salary 2000",
                               "Salary funding for Vacation 150",
                               "Rent 900",
                               "Payment for Card 75",
                               "Payment for Card 0",
                               "Rent 40",
                               "Interest accrued 0.75",
                               "Maintenance fee 3"};
    const QHash<QString, QStringList> byCreator{
        {"Checking",
         {"Interest accrued 1.25", "Maintenance fee 5", "Interest accrued 0.75", "Maintenance fee 3"}},
        {"Rent", {"Rent 900", "Rent 40"}},
        {"Card", {"Payment for Card 75", "Payment for Card 0"}},
    };
    ManagedBudgetObject *budget = checking->primaryBudget();
    int kept = 0;
    for (ManagedObject *object : budget->transactions())
        if (auto *t = dynamic_cast<ManagedTransactionObject *>(object); t && !t->future())
            kept = std::max(kept, t->order());

    // Saving again replaces the plan: the old plan's transactions no longer count.
    QList<int> firstOrders;
    for (const char *save : {"first save", "second save"}) {
        PlanSaverStoredObjects objects;
        PlanSaver::createTransactionsForDocument(document, run(rows), nullptr, objects);
        drainPosts();

        QList<ManagedTransactionObject *> planned = plannedIn(budget);
        QHash<QString, QStringList> seen;
        for (const ManagedTransactionObject *t : planned)
            seen[t->creator() ? t->creator()->name() : QString()].append(nameAndAmount(t));
        for (auto it = byCreator.cbegin(); it != byCreator.cend(); ++it)
            EXPECT_EQ(seen.value(it.key()), it.value()) << save << " " << it.key().toStdString();

        std::stable_sort(planned.begin(), planned.end(),
                         [](auto *a, auto *b) { return a->order() < b->order(); });
        QStringList made;
        QList<int> orders;
        for (const ManagedTransactionObject *t : planned) {
            made.append(nameAndAmount(t));
            orders.append(t->order());
        }
        EXPECT_EQ(made, rowOrder) << save;
        ASSERT_FALSE(orders.isEmpty()) << save;
        EXPECT_GT(orders.first(), kept) << save << ": after the envelope's own entries";
        EXPECT_EQ(std::adjacent_find(orders.begin(), orders.end(), std::greater_equal<int>()), orders.end())
            << save << ": one order per transaction";
        if (firstOrders.isEmpty())
            firstOrders = orders;
        else
            EXPECT_EQ(orders, firstOrders) << save;
    }
}

namespace {

QString describeKeys(const QVariantMap &keys)
{
    auto nameOf = [](const QVariant &v) {
        ManagedObject *o = v.value<ManagedObject *>();
        return o ? o->value("name").toString() : QString("-");
    };
    return QStringLiteral("%1 %2 %3>%4")
        .arg(keys.value("type").toInt())
        .arg(keys.value("name").toString(), nameOf(keys.value("envelope")),
             nameOf(keys.value("destinationEnvelope")));
}

} // namespace

// The line items a debt's payment, interest and charges go to are the debt's own choice. Each case
// builds on the one before.
TEST_F(PlanSaving, DebtsChooseTheLineItemsOfTheirTransactions)
{
    const DictionaryRowSeries rows(QList<QVariantMap>{
        row("Debt", "Card",
            {{"amount", money("75")},
             {"interestDictionary",
              QVariantMap{{"Purchases", money("3.10")}, {"Cash advances", money("1.05")}}}}),
        row("Expense", "Fuel", {{"amount", money("60")}}),
    });
    ManagedLineItem *purchases = card->envelopeWithName("Purchases");
    ManagedLineItem *advances = card->envelopeWithName("Cash advances");
    ASSERT_TRUE(purchases && advances);
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        QStringList expected;
    };
    const Case cases[] = {
        {"nothing owed: the first line item",
         [] {},
         {"10 Interest accrued Cash advances>-", "10 Interest accrued Purchases>-",
          "3 Payment for Card Debts and Expenses>Card balance", "4 Fuel Card balance>-"}},
        {"cash advances owe: the first that owes",
         [&] {
             household.transaction("Advance", advances, ManagedTransactionObject::Charge, {2026, 3, 1})
                 ->setAmount(Decimal::parse(u"50"));
         },
         {"10 Interest accrued Cash advances>-", "10 Interest accrued Purchases>-",
          "3 Payment for Card Debts and Expenses>Cash advances", "4 Fuel Cash advances>-"}},
        {"an archived line item takes no interest",
         [&] { purchases->setArchived(true); },
         {"10 Interest accrued Cash advances>-", "3 Payment for Card Debts and Expenses>Cash advances",
          "4 Fuel Cash advances>-"}},
        {"charges go to the purchase line item",
         [&] { card->setPurchaseEnvelope(card->envelopeWithName("Card balance")); },
         {"10 Interest accrued Cash advances>-", "3 Payment for Card Debts and Expenses>Cash advances",
          "4 Fuel Card balance>-"}},
    };
    for (const Case &c : cases) {
        c.arrange();
        PlanSaverStoredObjects objects;
        QStringList made;
        for (qsizetype r = 0; r < rows.rowCount(); ++r)
            for (const QVariantMap &keys :
                 PlanSaver::transactionsForRow(rows, r, *household.context, objects))
                made.append(describeKeys(keys));
        EXPECT_EQ(made, c.expected) << c.what;
    }
}

// Keys creation would drop without a word are refused, and nothing is left behind.
TEST_F(PlanSaving, KeysCreationWouldDropAreRefused)
{
    const QVariantMap good{{"future", true},
                           {"type", int(ManagedTransactionObject::Withdrawal)},
                           {"amount", money("10")},
                           {"envelope", QVariant::fromValue<ManagedObject *>(checking->primaryBudget())}};
    struct Case
    {
        const char *key;
        QVariant value;
        const char *message;
    };
    const Case cases[] = {
        {"checkNumber", 12, "A new transaction takes no value named checkNumber"},
        {"envelope", QVariant::fromValue<ManagedObject *>(checking),
         "The envelope of a transaction must be a budget or a line item"},
        {"destinationEnvelope", QVariant::fromValue<ManagedObject *>(card),
         "The destinationEnvelope of a transaction must be a budget or a line item"},
    };
    PlanSaverStoredObjects objects;
    const qsizetype before = household.context->fetch(DataModel::Transaction).size();
    for (const Case &c : cases) {
        QVariantMap keys = good;
        keys.insert(c.key, c.value);
        Error error;
        EXPECT_EQ(objects.createTransaction(keys, *household.context, &error), nullptr) << c.key;
        EXPECT_EQ(error.localizedDescription(), c.message);
    }
    EXPECT_EQ(household.context->fetch(DataModel::Transaction).size(), before);
    Error error;
    EXPECT_NE(objects.createTransaction(good, *household.context, &error), nullptr);
}
