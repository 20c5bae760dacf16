/*
 * Measures the object store on one large document: opening it, its heap use, saving one edit,
 * cloning it and a filtered, sorted fetch. The document is written to a temporary folder the first
 * time its path is asked for, and every benchmark then opens its own context on that same file
 * through openDocument. The edits saved by one benchmark therefore stay in the file for those that
 * open it later; they touch only the memo. Helpers that set up the model, the application and the
 * file keep their results in function statics, so each is built once in a process.
 */
#include "platform/Decimal.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/ObjectContext.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <malloc.h>

// A ledger-shaped document: a few accounts and categories, and 50,000 transactions that point at
// both. The numbers to watch: open < 1 s, one-edit save < 50 ms, clone < 50 ms, < 2 KB a transaction.
namespace {

// Both the number of transactions written and the divisor for the bytes each one takes, so the two
// can't drift apart.
constexpr int TransactionCount = 50000;

std::shared_ptr<const ManagedObjectModel> benchModel()
{
    using Type = AttributeDescription::Type;
    // Built on the first call and shared from then on, so the file is written and reopened under
    // one and the same model.
    static const auto model = [] {
        auto m = std::make_shared<ManagedObjectModel>();
        EntityDescription account(QStringLiteral("Account"));
        // Each relationship is declared from both ends, naming its inverse: account.transactions
        // here pairs with transaction.account below. A rename has to be made on both sides.
        account.addAttribute(QStringLiteral("name"), Type::String)
            .addAttribute(QStringLiteral("balance"), Type::Decimal)
            .addToMany(QStringLiteral("transactions"), QStringLiteral("Transaction"),
                       QStringLiteral("account"));
        EntityDescription category(QStringLiteral("Category"));
        category.addAttribute(QStringLiteral("name"), Type::String)
            .addToMany(QStringLiteral("transactions"), QStringLiteral("Transaction"),
                       QStringLiteral("category"));
        EntityDescription transaction(QStringLiteral("Transaction"));
        transaction.addAttribute(QStringLiteral("name"), Type::String)
            .addAttribute(QStringLiteral("memo"), Type::String)
            .addAttribute(QStringLiteral("amount"), Type::Decimal)
            .addAttribute(QStringLiteral("date"), Type::Date)
            .addAttribute(QStringLiteral("cleared"), Type::Boolean, false)
            .addAttribute(QStringLiteral("future"), Type::Boolean, false)
            .addAttribute(QStringLiteral("type"), Type::Integer, 0)
            .addAttribute(QStringLiteral("order"), Type::Integer, 0)
            .addAttribute(QStringLiteral("checkNumber"), Type::String)
            .addAttribute(QStringLiteral("balance"), Type::Decimal, {}, true, true)
            .addToOne(QStringLiteral("account"), QStringLiteral("Account"), QStringLiteral("transactions"))
            .addToOne(QStringLiteral("category"), QStringLiteral("Category"), QStringLiteral("transactions"));
        m->addEntity(std::move(account));
        m->addEntity(std::move(category));
        m->addEntity(std::move(transaction));
        // Comes after all three entities are in: Account and Category refer to Transaction by name
        // before it has been added.
        m->finalize();
        return m;
    }();
    return model;
}

void ensureApplication()
{
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // are static like the application itself and not locals of the call.
    static int argc = 1;
    static char name[] = "StoreBench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

QString documentPath()
{
    // Static, because the folder is deleted with this object: the file has to last until the
    // process ends, through every benchmark.
    static QTemporaryDir dir;
    static const QString path = [] {
        ensureApplication();
        const QString p = dir.filePath(QStringLiteral("bench.cvl3"));
        ObjectContext context(benchModel());
        std::vector<ManagedObject *> accounts, categories;
        for (int i = 0; i < 8; ++i) {
            ManagedObject *a = context.insertNewObject(QStringLiteral("Account"));
            a->setValue(QStringLiteral("Account %1").arg(i), QStringLiteral("name"));
            accounts.push_back(a);
            ManagedObject *c = context.insertNewObject(QStringLiteral("Category"));
            c->setValue(QStringLiteral("Category %1").arg(i), QStringLiteral("name"));
            categories.push_back(c);
        }
        // The indexes are looked up once here, so filling 50,000 transactions doesn't search for
        // seven names on each.
        const EntityDescription *entity = context.model().entity(QStringLiteral("Transaction"));
        const int name = entity->attributeIndex(QStringLiteral("name"));
        const int amount = entity->attributeIndex(QStringLiteral("amount"));
        const int date = entity->attributeIndex(QStringLiteral("date"));
        const int cleared = entity->attributeIndex(QStringLiteral("cleared"));
        const int order = entity->attributeIndex(QStringLiteral("order"));
        const int account = entity->relationshipIndex(QStringLiteral("account"));
        const int category = entity->relationshipIndex(QStringLiteral("category"));
        // Holds until the lambda returns, so the transactions below are inserted and filled
        // without recording undo steps for them.
        ObjectContext::UndoRegistrationSuspender quiet(context);
        for (int i = 0; i < TransactionCount; ++i) {
            ManagedObject *t = context.insertNewObject(entity);
            t->setAttributeValue(name, QStringLiteral("Payee %1").arg(i % 977));
            // Whole cents from 0.00 to 49.99, repeating every 5,000 rows: row 1234 gets 12.34.
            t->setAttributeValue(amount, QVariant::fromValue(Decimal(int64_t(i % 5000)) / Decimal(100)));
            // 2,000 consecutive days from 1 January 2020, each shared by 25 transactions, which
            // leaves ties for a second sort key to settle.
            t->setAttributeValue(date, QDate(2020, 1, 1).addDays(i % 2000));
            t->setAttributeValue(cleared, i % 3 == 0);
            t->setAttributeValue(order, i);
            // 8 and 7 have no common factor, so the pairs of account and category repeat only
            // after 56 rows and don't move in step.
            t->setToOne(account, accounts[size_t(i % 8)]);
            t->setToOne(category, categories[size_t(i % 7)]);
        }
        Error error;
        // Without the document there is nothing to measure, so a failure ends the process.
        if (!context.saveAs(p, &error))
            qFatal("could not write the bench document: %s", qPrintable(error.localizedDescription()));
        return p;
    }();
    return path;
}

std::unique_ptr<ObjectContext> openDocument()
{
    Error error;
    auto context = ObjectContext::openDocument(benchModel(), documentPath(), &error);
    if (!context)
        qFatal("could not open the bench document: %s", qPrintable(error.localizedDescription()));
    return context;
}

// Heap bytes in use (the whole document, accounts and indexes included, over the transactions): unlike the
// resident size, not fooled by memory an earlier run gave back.
double heapBytes()
{
    // Large blocks that malloc maps separately are counted in hblkhd and not in uordblks, so the
    // sum of both is needed. mallinfo2 has size_t fields, where the older mallinfo wraps at int
    // size.
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

void BM_OpenDocument(benchmark::State &state)
{
    // Writes the document now, so the first timed open doesn't pay for building it.
    documentPath();
    for (auto _ : state) {
        // The context is destroyed at the end of each pass, so the time covers closing as well as
        // opening.
        auto context = openDocument();
        benchmark::DoNotOptimize(context.get());
    }
    state.counters["transactions"] = TransactionCount;
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

void BM_MemoryPerTransaction(benchmark::State &state)
{
    documentPath();
    double perTransaction = 0;
    for (auto _ : state) {
        // The path was asked for above, so building the file doesn't fall between the two
        // readings. Growth of 80,000,000 bytes, for example, would be 1,600 a transaction.
        const double before = heapBytes();
        auto context = openDocument();
        const double after = heapBytes();
        perTransaction = (after - before) / TransactionCount;
        benchmark::DoNotOptimize(context.get());
    }
    state.counters["bytes_per_transaction"] = perTransaction;
}
BENCHMARK(BM_MemoryPerTransaction)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OneEditSave(benchmark::State &state)
{
    auto context = openDocument();
    const QList<ManagedObject *> all = context->fetch(QStringLiteral("Transaction"), {}, {}, 1000);
    int i = 0;
    Error error;
    for (auto _ : state) {
        // The index wraps round the fetched list, while the number in the text keeps rising, so an
        // object met again in this loop still gets a new value to save.
        all[i % all.size()]->setValue(QStringLiteral("edit %1").arg(i), QStringLiteral("memo"));
        ++i;
        if (!context->save(&error))
            state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_OneEditSave)->Unit(benchmark::kMillisecond);

void BM_CloneForReport(benchmark::State &state)
{
    auto context = openDocument();
    for (auto _ : state) {
        // Each clone is released within its pass, so its destruction is timed too.
        auto clone = context->cloneForReport();
        benchmark::DoNotOptimize(clone.get());
    }
}
BENCHMARK(BM_CloneForReport)->Unit(benchmark::kMillisecond);

void BM_FetchPredicateTwoSorts(benchmark::State &state)
{
    auto context = openDocument();
    // Amounts from 10.01 up that aren't cleared. Each 5,000 rows hold 3,999 such amounts and a
    // third of them are cleared, leaving 2,666, so the ten blocks should give 26,660 matches.
    const Predicate predicate =
        Predicate::compare(QStringLiteral("amount"), Predicate::Operator::Greater, 10) &&
        Predicate::compare(QStringLiteral("cleared"), Predicate::Operator::Equal, false);
    // The date decides first; the name orders transactions of the same day.
    const QList<SortDescriptor> sort{SortDescriptor(QStringLiteral("date")),
                                     SortDescriptor(QStringLiteral("name"), true, true)};
    qsizetype found = 0;
    for (auto _ : state) {
        found = context->fetch(QStringLiteral("Transaction"), predicate, sort).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_FetchPredicateTwoSorts)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
