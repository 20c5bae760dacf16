/*
 * Builds large ledgers and times one small change at a time against them. The save benchmark uses
 * a bare two-entity model, writes the document to a temporary folder, opens it again and then
 * edits and saves one transaction per iteration. The add benchmarks use the finance model and a
 * ledger that was never saved, and wrap each new transaction in its own undo group. Filling
 * happens before the timed loops, with undo registration off, so it leaves no undo steps behind.
 */
#include "finance/FinanceModel.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/TransactionTypes.h"
#include "finance/UndoGroup.h"
#include "foundation/DataModel.h"
#include "platform/UndoManager.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/ObjectContext.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// What one change costs in a large document: a save after one edit among 500,000 transactions
// (target < 5 ms) and one transaction added through its envelope among 50,000, with the check the
// window's edited mark makes after it (target < 1 ms). Both must cost what changed, not the size.
namespace {

// BENCHMARK_MAIN makes no Qt application, so the first caller makes it here and later calls change
// nothing. QCoreApplication keeps using argc and argv after its constructor, which is why they are
// static too.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "DocumentChangesBench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Built once and shared, so the document is written and opened again with the same model. The two
// relationships name each other as inverses, and finalize comes after both entities are added
// because each refers to the other by name.
std::shared_ptr<const ManagedObjectModel> plainLedgerModel()
{
    using T = AttributeDescription::Type;
    static const auto model = [] {
        auto m = std::make_shared<ManagedObjectModel>();
        EntityDescription account(QStringLiteral("Account"));
        account.addAttribute(QStringLiteral("name"), T::String)
            .addToMany(QStringLiteral("transactions"), QStringLiteral("Transaction"),
                       QStringLiteral("account"));
        EntityDescription transaction(QStringLiteral("Transaction"));
        transaction.addAttribute(QStringLiteral("name"), T::String)
            .addAttribute(QStringLiteral("memo"), T::String)
            .addAttribute(QStringLiteral("amount"), T::Decimal)
            .addAttribute(QStringLiteral("date"), T::Date)
            .addAttribute(QStringLiteral("type"), T::Integer, 0)
            .addToOne(QStringLiteral("account"), QStringLiteral("Account"), QStringLiteral("transactions"));
        m->addEntity(std::move(account));
        m->addEntity(std::move(transaction));
        m->finalize();
        return m;
    }();
    return model;
}

// A saved document of `count` transactions in 8 accounts, opened again.
std::unique_ptr<ObjectContext> largeDocument(int count, QTemporaryDir &dir)
{
    ensureApplication();
    const QString path = dir.filePath(QStringLiteral("large.cvl3"));
    {
        // The block ends the writing context before the file is opened again, so the returned
        // context holds what it read from the file and nothing left over from the writing.
        ObjectContext context(plainLedgerModel());
        ObjectContext::UndoRegistrationSuspender quiet(context);
        std::vector<ManagedObject *> accounts;
        for (int i = 0; i < 8; ++i) {
            accounts.push_back(context.insertNewObject(QStringLiteral("Account")));
            accounts.back()->setValue(QStringLiteral("Account %1").arg(i), QStringLiteral("name"));
        }
        const EntityDescription *entity = context.model().entity(QStringLiteral("Transaction"));
        // Indexes are looked up once here, which spares a search by name for each value of each
        // transaction.
        const int name = entity->attributeIndex(QStringLiteral("name"));
        const int amount = entity->attributeIndex(QStringLiteral("amount"));
        const int date = entity->attributeIndex(QStringLiteral("date"));
        const int account = entity->relationshipIndex(QStringLiteral("account"));
        for (int i = 0; i < count; ++i) {
            ManagedObject *t = context.insertNewObject(entity);
            t->setAttributeValue(name, QStringLiteral("Payee %1").arg(i % 977));
            // Amounts run from 0.00 to 49.99 and repeat after 5000 entries. Entry 1234 becomes
            // 12.34 for Payee 257, dated 2023-05-19, in the third account.
            t->setAttributeValue(amount, QVariant::fromValue(Decimal(int64_t(i % 5000)) / Decimal(100)));
            t->setAttributeValue(date, QDate(2020, 1, 1).addDays(i % 2000));
            t->setToOne(account, accounts[size_t(i % 8)]);
        }
        Error error;
        if (!context.saveAs(path, &error))
            qFatal("could not write the bench document: %s", qPrintable(error.localizedDescription()));
    }
    Error error;
    auto context = ObjectContext::openDocument(plainLedgerModel(), path, &error);
    if (!context)
        qFatal("could not open the bench document: %s", qPrintable(error.localizedDescription()));
    return context;
}

void BM_OneEditSave(benchmark::State &state)
{
    // Declared before the context, so the folder is removed after the context that uses the file
    // in it is gone.
    QTemporaryDir dir;
    auto context = largeDocument(int(state.range(0)), dir);
    const QList<ManagedObject *> some = context->fetch(QStringLiteral("Transaction"), {}, {}, 1000);
    int i = 0;
    Error error;
    for (auto _ : state) {
        // The running number makes each text new, so there is a changed memo for each save to
        // write.
        some[i % some.size()]->setValue(QStringLiteral("edit %1").arg(i), QStringLiteral("memo"));
        ++i;
        if (!context->save(&error))
            state.SkipWithError("save failed");
    }
    state.counters["transactions"] = double(state.range(0));
}
// A fixed count keeps the library from calling the function repeatedly to find one, which would
// write and open the 500,000 transactions again each time.
BENCHMARK(BM_OneEditSave)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(200);

// One account's primary budget holding `count` transactions, none saved yet: the worst case for
// anything that looks at the unsaved insertions.
struct Ledger
{
    explicit Ledger(int count) : context(std::make_unique<ObjectContext>(FinanceModel::model()))
    {
        ensureApplication();
        context->disableUndoRegistration();
        account = static_cast<ManagedAccountObject *>(context->insertNewObject(DataModel::Account));
        account->setName(QStringLiteral("Checking"));
        account->setDefaultOrder();
        budget = account->primaryBudget();
        // Held back while filling, so the balance isn't refreshed for each insertion.
        budget->setCanRecalculateBalance(false);
        for (int i = 0; i < count; ++i)
            add(i);
        budget->setCanRecalculateBalance(true);
        // Processed while undo registration is still off, so the fill doesn't end up in the first
        // timed edit's undo group.
        context->processPendingChanges();
        context->enableUndoRegistration();
    }

    // Every third entry is a deposit, amounts run from 1.00 to 10.96, and dates advance 7 days for
    // every 13 entries. The values are set before the budget takes the transaction, so it joins
    // complete.
    void add(int i)
    {
        auto *t = static_cast<ManagedTransactionObject *>(context->insertNewObject(DataModel::Transaction));
        t->setType(i % 3 == 0 ? TransactionType::Deposit : TransactionType::Withdrawal);
        t->setAmount(Decimal(int64_t(100 + i % 997)) / Decimal(100));
        t->setDate(QDate(2023, 1, 1).addDays((i * 7) / 13));
        t->setName(QStringLiteral("Entry %1").arg(i % 50));
        budget->addTransactionsObject(t);
    }

    std::unique_ptr<ObjectContext> context;
    ManagedAccountObject *account = nullptr;
    ManagedBudgetObject *budget = nullptr;
};

// `refresh` off: what the store and the edited mark cost (the envelope's balance refresh held
// back); on: the whole edit as the ledger makes it today, balance refresh included.
void addTransactions(benchmark::State &state, bool refresh)
{
    Ledger ledger(int(state.range(0)));
    ledger.budget->setCanRecalculateBalance(refresh);
    // The first refresh counts the whole ledger once; the edits after it are what is measured.
    ledger.budget->recalculateAuditedBalance();
    UndoManager *undo = ledger.context->undoManager();
    // Continues the numbering of the fill: the first timed entry is number 50000, a withdrawal of
    // 2.50.
    int i = int(state.range(0));
    bool edited = false;
    for (auto _ : state) {
        UndoGroup group(undo);
        ledger.add(i++);
        // Processed inside the group, so what this registers for undo belongs to the same step as
        // the insertion.
        ledger.context->processPendingChanges();
        // Closed by hand rather than at the end of the scope, because the question below is one
        // asked after a group has ended.
        group.close();
        edited = ledger.context->hasStoredChanges(); // what the window asks after every undo group
        benchmark::DoNotOptimize(edited);
    }
    state.counters["transactions"] = double(state.range(0));
}

void BM_AddTransactionAndEditedMark(benchmark::State &state)
{
    addTransactions(state, false);
}
// The fixed count also limits growth: the ledger ends at 52,000 transactions, 4 % above where it
// began.
BENCHMARK(BM_AddTransactionAndEditedMark)->Arg(50000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_AddTransactionWithBalanceRefresh(benchmark::State &state)
{
    addTransactions(state, true);
}
BENCHMARK(BM_AddTransactionWithBalanceRefresh)->Arg(50000)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace

BENCHMARK_MAIN();
