/*
 * Times single edits on one saved ledger, and the copying of a whole document into a report
 * context. The ledger is built on first use and shared by the benchmarks, so additions, changed
 * amounts and applied transactions remain for those that run later, while deletions are undone.
 * Most edits go through one helper that opens an undo group, makes the edit and processes the
 * pending changes. A second document, opened from the file the first one saved, shows what copying
 * costs when the objects come from disk.
 */
#include "tests/foundation/FakeDocumentServices.h"

#include "finance/FinanceModel.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/TransactionTypes.h"
#include "finance/UndoGroup.h"
#include "foundation/DataModel.h"
#include "platform/Clock.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/Predicate.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// What one ledger edit costs in a saved document of 50,000 transactions, the envelope's balance
// refresh and its account's included, with the ledger's range filter in place (so the filtered
// summary is kept too): adding, editing, re-dating, deleting and applying one transaction
// (target well under 10 ms each), and copying the document into a report context (< 50 ms).
namespace {

const QDate Today(2027, 1, 1);
constexpr int TransactionCount = 50000;

class SavedLedger
{
public:
    // The clock is fixed first because the filter and the transactions' dates are counted from the
    // same day. The context is registered before the ledger is built, so it is known to the
    // registry from the first transaction on.
    SavedLedger() : m_context(FinanceModel::model()), m_document(&m_context)
    {
        Clock::setToday(Today);
        m_scope.registry.registerDocument(m_context, &m_document);
        // The ledger's default range: uncleared ones, and cleared ones of the last 30 days.
        using Op = Predicate::Operator;
        // The cut-off is 2026-12-02. Entry 1, stored with cleared 1 and dated 2026-12-24, passes
        // by its date. Entry 5, also 1 but dated 2026-11-26, is left out, and entry 8 passes with
        // cleared 0 whatever its date. Planned ones fail the first condition.
        m_document.transactionsPredicate =
            Predicate::compare(QStringLiteral("future"), Op::Equal, false) &&
            (!Predicate::compare(QStringLiteral("cleared"), Op::Equal, 1) ||
             Predicate::compare(QStringLiteral("date"), Op::GreaterOrEqual, Today.addDays(-30)));
        build();
        Error error;
        if (!m_context.saveAs(m_dir.filePath(QStringLiteral("ledger.cvl3")), &error))
            qFatal("could not save the bench document: %s", qPrintable(error.localizedDescription()));
    }
    // Runs before the members are destroyed, so the context is still alive when it is
    // unregistered.
    ~SavedLedger() { m_scope.registry.unregisterDocument(m_context); }

    ObjectContext &context() { return m_context; }
    ManagedBudgetObject *budget() const { return m_budget; }
    ManagedBudgetObject *savings() const { return m_savings; }
    const QList<ManagedTransactionObject *> &middle() const { return m_middle; }
    // Handed out for changing: applying a planned transaction takes it off this list.
    QList<ManagedTransactionObject *> &planned() { return m_planned; }

    // A report copy as the document makes it for a run.
    std::unique_ptr<ObjectContext> reportCopy() { return reportCopyOf(m_context); }
    std::unique_ptr<ObjectContext> reportCopyOf(ObjectContext &context)
    {
        auto copy = context.cloneForReport();
        // Registered before the accounts are prepared, so the copy is already known as a report
        // context when prepForROC runs on them.
        m_scope.registry.registerReportObjectContext(*copy);
        for (ManagedObject *object : copy->fetch(DataModel::Account))
            if (auto *account = dynamic_cast<ManagedCorvalenObject *>(object))
                account->prepForROC();
        return copy;
    }
    QString path() const { return m_context.storePath(); }
    ContextRegistry &registry() { return m_scope.registry; }

    // Makes the transaction from a dictionary of values instead of setting them one by one. With
    // planned set only the future mark differs, since the date is worked out in the same way and
    // still lies before Today.
    ManagedTransactionObject *add(ManagedBudgetObject *budget, int i, bool planned = false)
    {
        // QVariant remembers the exact pointer type it was given, so the budget is stored as a
        // plain ManagedObject pointer.
        const auto object = [](ManagedObject *o) { return QVariant::fromValue(o); };
        QVariantMap values{
            {ManagedTransactionObject::EnvelopeKey, object(budget)},
            {ManagedTransactionObject::TypeKey,
             TransactionTypes::stored(i % 3 == 0 ? TransactionType::Deposit : TransactionType::Withdrawal)},
            {ManagedTransactionObject::NameKey, QStringLiteral("Entry %1").arg(i % 50)},
            {ManagedTransactionObject::AmountKey,
             QVariant::fromValue(Decimal(int64_t(100 + i % 997)) / Decimal(100))},
            {ManagedTransactionObject::DateKey, Today.addDays(-1 - (i * 7) % 3000)},
            {ManagedTransactionObject::ClearedKey, i % 4 == 0 ? 0 : 1},
            {ManagedTransactionObject::FutureKey, planned}};
        Error error;
        return ManagedTransactionObject::createTransactionWithDictionary(values, &error, &m_context);
    }

private:
    // Fills the checking account's primary budget and a second envelope, Savings, with the balance
    // refresh held back in both. Each is then refreshed once, over its complete content.
    void build()
    {
        ObjectContext::UndoRegistrationSuspender quiet(m_context);
        auto *account = dynamic_cast<ManagedAccountObject *>(m_context.insertNewObject(DataModel::Account));
        account->setName(QStringLiteral("Checking"));
        account->setDefaultOrder();
        m_budget = account->primaryBudget();
        m_savings = dynamic_cast<ManagedBudgetObject *>(m_context.insertNewObject(DataModel::Budget));
        m_savings->setName(QStringLiteral("Savings"));
        account->addEnvelopesObject(m_savings);
        m_budget->setCanRecalculateBalance(false);
        m_savings->setCanRecalculateBalance(false);
        // A large deposit first, so the funds check never refuses a withdrawal.
        add(m_budget, 0)->setAmount(Decimal(int64_t(10000000)));
        for (int i = 1; i < TransactionCount; ++i) {
            // One entry in ten goes to Savings, 4,999 in all, which leaves 45,001 in the primary
            // budget.
            ManagedTransactionObject *t = add(i % 10 == 0 ? m_savings : m_budget, i);
            if (i % 5000 == 2500)
                m_middle.append(t);
        }
        // These come on top of TransactionCount, so the saved file holds 52,000 transactions.
        for (int i = 0; i < 2000; ++i)
            m_planned.append(add(m_budget, i, true));
        m_budget->setCanRecalculateBalance(true);
        m_savings->setCanRecalculateBalance(true);
        m_budget->recalculateAuditedBalance();
        m_savings->recalculateAuditedBalance();
        // Still inside the undo suspension, so the fill's pending changes aren't left for the
        // first timed undo group.
        m_context.processPendingChanges();
    }

    QTemporaryDir m_dir;
    // Declared before the context, so the registry outlives it. The document below comes after the
    // context because it is given the context's address.
    ScopedRegistry m_scope;
    ObjectContext m_context;
    FakeDocumentServices m_document;
    ManagedBudgetObject *m_budget = nullptr;
    ManagedBudgetObject *m_savings = nullptr;
    // Ten transactions from across the ledger, numbers 2500 to 47500 in steps of 5000. They are
    // plain pointers owned by the context.
    QList<ManagedTransactionObject *> m_middle;
    QList<ManagedTransactionObject *> m_planned;
};

SavedLedger &ledger()
{
    static SavedLedger instance;
    return instance;
}

// The same ledger as opening its file gives it: every transaction read from the file and none
// added since, which is how a run usually finds a document.
class OpenedLedger
{
public:
    // Reads the file as the saved ledger's constructor wrote it. The benchmarks don't save, so
    // edits they have made to the shared ledger aren't in this copy.
    explicit OpenedLedger(SavedLedger &saved)
        : m_saved(saved), m_context(open(saved.path())), m_document(m_context.get())
    {
        saved.registry().registerDocument(*m_context, &m_document);
    }
    ~OpenedLedger() { m_saved.registry().unregisterDocument(*m_context); }

    std::unique_ptr<ObjectContext> reportCopy() { return m_saved.reportCopyOf(*m_context); }

private:
    static std::unique_ptr<ObjectContext> open(const QString &path)
    {
        Error error;
        auto context = ObjectContext::openDocument(FinanceModel::model(), path, &error);
        if (!context)
            qFatal("could not open the bench document: %s", qPrintable(error.localizedDescription()));
        return context;
    }

    SavedLedger &m_saved;
    std::unique_ptr<ObjectContext> m_context;
    FakeDocumentServices m_document;
};

OpenedLedger &openedLedger()
{
    // ledger() finishes its construction before this object's begins, so at exit this one is
    // destroyed first and can still unregister through the other's registry.
    static OpenedLedger instance(ledger());
    return instance;
}

// One edit as the ledger makes it: one undo group, then the pending changes processed.
template <class Edit> void timeEdits(benchmark::State &state, Edit edit)
{
    SavedLedger &saved = ledger();
    UndoManager *undo = saved.context().undoManager();
    int i = 0;
    for (auto _ : state) {
        {
            // The pending changes are processed before the group closes, which makes the edit and
            // its follow-up changes one undo step. The balance is read after the block, still
            // within the timed part.
            UndoGroup group(undo);
            edit(saved, i++);
            saved.context().processPendingChanges();
        }
        benchmark::DoNotOptimize(saved.budget()->balance());
    }
    state.counters["transactions"] = TransactionCount;
}

void BM_AddOneTransaction(benchmark::State &state)
{
    // Numbering goes on from the fill, so the new entries follow the same pattern of types,
    // amounts and dates.
    timeEdits(state, [](SavedLedger &saved, int i) { saved.add(saved.budget(), TransactionCount + i); });
}
BENCHMARK(BM_AddOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_EditOneAmount(benchmark::State &state)
{
    timeEdits(state, [](SavedLedger &saved, int i) {
        ManagedTransactionObject *t = saved.middle().at(i % saved.middle().size());
        // Adding 1 guarantees a real change each time. Over 200 iterations each of the ten
        // transactions is raised 20 times.
        t->setAmount(t->amount() + Decimal(1));
    });
}
BENCHMARK(BM_EditOneAmount)->Unit(benchmark::kMillisecond)->Iterations(200);

// A new date is counted at the envelope's next refresh, asked for here.
void BM_RedateOne(benchmark::State &state)
{
    timeEdits(state, [](SavedLedger &saved, int i) {
        ManagedTransactionObject *t = saved.middle().at(i % saved.middle().size());
        t->setDate(t->date().addDays(i % 2 ? 40 : -40));
        saved.budget()->recalculateAuditedBalance();
    });
}
BENCHMARK(BM_RedateOne)->Unit(benchmark::kMillisecond)->Iterations(200);

// Deleting one and refreshing, then (untimed) undoing it so the ledger keeps its size.
void BM_DeleteOne(benchmark::State &state)
{
    SavedLedger &saved = ledger();
    UndoManager *undo = saved.context().undoManager();
    int i = 0;
    for (auto _ : state) {
        ManagedTransactionObject *t = saved.middle().at(i++ % saved.middle().size());
        // Taken before the deletion, because the transaction can't be asked for its envelope
        // afterwards.
        ManagedEnvelopeObject *envelope = t->envelope();
        {
            UndoGroup group(undo);
            saved.context().deleteObject(t);
            saved.context().processPendingChanges();
        }
        envelope->recalculateAuditedBalance();
        state.PauseTiming();
        // The list of ten isn't rebuilt, so the next round relies on undo bringing back the same
        // object at the same address. The group above has closed by now, so one undo reverses the
        // whole deletion.
        undo->undo();
        // Brings the balance back in line with the restored transaction while the clock is
        // stopped, so the next timed refresh has just its own deletion to count.
        envelope->recalculateAuditedBalance();
        state.ResumeTiming();
    }
    state.counters["transactions"] = TransactionCount;
}
BENCHMARK(BM_DeleteOne)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_ApplyOnePlanned(benchmark::State &state)
{
    timeEdits(state, [](SavedLedger &saved, int) {
        // Each planned transaction is taken off the list and applied once. The 2,000 prepared
        // cover the 200 iterations, and with an empty list the edit does nothing.
        if (saved.planned().isEmpty())
            return;
        Error error;
        saved.planned().takeFirst()->applyToLedger(&error);
    });
}
BENCHMARK(BM_ApplyOnePlanned)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_CopyIntoReportContext(benchmark::State &state)
{
    SavedLedger &saved = ledger();
    for (auto _ : state) {
        auto copy = saved.reportCopy();
        benchmark::DoNotOptimize(copy.get());
        state.PauseTiming();
        // Destroying a copy this large takes time of its own, so it is done while the clock is
        // stopped.
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["transactions"] = TransactionCount;
}
BENCHMARK(BM_CopyIntoReportContext)->Unit(benchmark::kMillisecond)->Iterations(20);

// The copy of the document as read from its file: nothing that only this session set (a new
// transaction's marks) makes a copy's values differ from the document's.
void BM_CopyOfOpenedDocument(benchmark::State &state)
{
    // Fetched before the loop, so opening the file on the first call isn't timed.
    OpenedLedger &opened = openedLedger();
    for (auto _ : state) {
        auto copy = opened.reportCopy();
        benchmark::DoNotOptimize(copy.get());
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["transactions"] = TransactionCount;
}
BENCHMARK(BM_CopyOfOpenedDocument)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // Made before the benchmarks run, since the shared ledgers are built inside them on first use.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
