// The kill test: a child process saves a document in a loop and is killed with SIGKILL at a
// random moment; the document is then opened again and must hold exactly the last save that
// finished or the one that was in flight, whole, with nothing left beside it. Every kill is a
// round; a round that cannot open the document, or finds half a save, fails the test.
//
//   store_kill_test --kills N [--seed S]   the test (CI runs a short round, ./dev killtest a long one)
//   store_kill_test --child PATH           the saving child (started by the test itself)

#include "platform/Decimal.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/ObjectContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace {

// Each generation rewrites this many entries, so a save that was only partly written shows up as a
// mix of old and new amounts.
constexpr int TrackedEntries = 400;

// The model is built once, on first use, and shared by each context opened in this process. The
// two relationships name each other as inverse, so both entities must be added before finalize()
// is called.
std::shared_ptr<const ManagedObjectModel> ledgerModel()
{
    using Type = AttributeDescription::Type;
    static const auto model = [] {
        auto m = std::make_shared<ManagedObjectModel>();
        EntityDescription ledger(QStringLiteral("Ledger"));
        ledger.addAttribute(QStringLiteral("generation"), Type::Integer, 0)
            .addToMany(QStringLiteral("entries"), QStringLiteral("Entry"), QStringLiteral("ledger"));
        EntityDescription entry(QStringLiteral("Entry"));
        entry.addAttribute(QStringLiteral("label"), Type::String)
            .addAttribute(QStringLiteral("amount"), Type::Decimal)
            .addToOne(QStringLiteral("ledger"), QStringLiteral("Ledger"), QStringLiteral("entries"));
        m->addEntity(std::move(ledger));
        m->addEntity(std::move(entry));
        m->finalize();
        return m;
    }();
    return model;
}

// Returns null when the document cannot be opened and puts the reason in why, which may be null.
std::unique_ptr<ObjectContext> open(const QString &path, QString *why)
{
    Error error;
    auto context = ObjectContext::openDocument(ledgerModel(), path, &error);
    if (!context && why)
        *why = error.localizedDescription();
    return context;
}

// Writes generation 0: the tracked entries hold 0 and there are no added ones, so the new document
// already satisfies checkWhole().
bool createDocument(const QString &path)
{
    ObjectContext context(ledgerModel());
    ManagedObject *ledger = context.insertNewObject(QStringLiteral("Ledger"));
    for (int i = 0; i < TrackedEntries; ++i) {
        ManagedObject *entry = context.insertNewObject(QStringLiteral("Entry"));
        entry->setValue(QStringLiteral("tracked"), QStringLiteral("label"));
        entry->setValue(QVariant::fromValue(Decimal(0)), QStringLiteral("amount"));
        entry->setValue(QVariant::fromValue(ledger), QStringLiteral("ledger"));
    }
    Error error;
    return context.saveAs(path, &error);
}

// Generation g: the ledger says g, every tracked entry holds g, and g entries were added.
QString checkWhole(ObjectContext &context, qint64 *generation)
{
    // Without exactly one ledger there is no generation to report, and the caller's value stays as
    // it was.
    const QList<ManagedObject *> ledgers = context.fetch(QStringLiteral("Ledger"));
    if (ledgers.size() != 1)
        return QStringLiteral("%1 ledgers").arg(ledgers.size());
    const qint64 g = ledgers.first()->value(QStringLiteral("generation")).toLongLong();
    *generation = g;
    // Counts each entry not labelled "tracked". In generation 7 there must be 7 of them, while the
    // 400 tracked ones each hold 7.
    int added = 0;
    for (ManagedObject *entry : context.fetch(QStringLiteral("Entry"))) {
        const Decimal amount = entry->value(QStringLiteral("amount")).value<Decimal>();
        if (entry->value(QStringLiteral("label")).toString() == QLatin1String("tracked")) {
            if (amount != Decimal(int64_t(g)))
                return QStringLiteral("a tracked entry holds %1 in generation %2")
                    .arg(amount.toString())
                    .arg(g);
        } else {
            ++added;
        }
    }
    if (added != g)
        return QStringLiteral("%1 added entries in generation %2").arg(added).arg(g);
    return {};
}

// Saves one generation after another until it is killed. It returns only on failure: 2 when the
// document cannot be opened, 3 when a save fails. The lines it prints are the parent's sole record
// of how far it got.
int runChild(const QString &path)
{
    QString why;
    auto context = open(path, &why);
    if (!context) {
        std::fprintf(stdout, "cannot open: %s\n", qPrintable(why));
        return 2;
    }
    ManagedObject *ledger = context->fetch(QStringLiteral("Ledger")).first();
    // Collected once before the loop; entries added later have another label and are not
    // rewritten.
    QList<ManagedObject *> tracked;
    for (ManagedObject *entry : context->fetch(QStringLiteral("Entry")))
        if (entry->value(QStringLiteral("label")).toString() == QLatin1String("tracked"))
            tracked.append(entry);
    // The parent waits for this line before it starts its delay. Output to a pipe is buffered, so
    // without the flush the line would stay in the child.
    std::fprintf(stdout, "ready\n");
    std::fflush(stdout);
    // Goes on from the generation found in the document, which after a kill may be the finished
    // save or the one in flight.
    for (qint64 g = ledger->value(QStringLiteral("generation")).toLongLong() + 1;; ++g) {
        ledger->setValue(g, QStringLiteral("generation"));
        for (ManagedObject *entry : tracked)
            entry->setValue(QVariant::fromValue(Decimal(int64_t(g))), QStringLiteral("amount"));
        // One more entry per generation keeps the number of added entries equal to g, as
        // checkWhole() expects.
        ManagedObject *added = context->insertNewObject(QStringLiteral("Entry"));
        added->setValue(QStringLiteral("added %1").arg(g), QStringLiteral("label"));
        added->setValue(QVariant::fromValue(ledger), QStringLiteral("ledger"));
        // Announced and flushed before the save starts. A kill can come after the save is
        // committed but before "done" is printed; the parent then accepts g because it has seen
        // this line.
        std::fprintf(stdout, "begin %lld\n", static_cast<long long>(g));
        std::fflush(stdout);
        Error error;
        // Every third save writes a fresh file over the old one, as Save As does.
        const bool saved = g % 3 == 0 ? context->saveAs(path, &error) : context->save(&error);
        if (!saved) {
            std::fprintf(stdout, "failed %s\n", qPrintable(error.localizedDescription()));
            return 3;
        }
        // Printed only after the save returned success, so from here on the document must not fall
        // back behind g.
        std::fprintf(stdout, "done %lld\n", static_cast<long long>(g));
        std::fflush(stdout);
    }
}

// Figures for the closing line. Only failures decides the exit status; the others show whether the
// kills really hit saves in progress.
struct Tally
{
    int rounds = 0;
    int hotJournals = 0;
    int leftovers = 0;
    int inFlight = 0; // rounds that found the save that was in flight, already committed
    int failures = 0;
};

// Runs every round on the same document, so damage or leftovers from one kill meet the next.
// Returns 0 only when no round failed.
int runKills(int kills, unsigned seed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("household.cvl3"));
    if (!dir.isValid() || !createDocument(path)) {
        std::fprintf(stderr, "could not create the document\n");
        return 1;
    }
    // The same seed repeats the delays, but not the exact point of each kill, which also depends
    // on how fast the child runs.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 40000); // microseconds after the child is ready
    Tally tally;
    // The generation found by the last round, and what the next must still find if its child dies
    // before announcing a save.
    qint64 expected = 0;
    for (int round = 0; round < kills; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), path});
        if (!child.waitForStarted(10000) || !child.waitForReadyRead(10000)) {
            std::fprintf(stderr, "round %d: the child did not start\n", round);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        child.kill(); // SIGKILL: no destructor, no flush, no rollback
        child.waitForFinished(10000);
        // Both start from the last known generation and the last line of each sort wins. After
        // "begin 8", "done 8", "begin 9" the document may hold 8 or 9; after "begin 8", "done 8"
        // only 8.
        qint64 begun = expected, done = expected;
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("begin "))
                begun = line.mid(6).toLongLong();
            else if (line.startsWith("done "))
                done = line.mid(5).toLongLong();
            else if (line.startsWith("failed") || line.startsWith("cannot"))
                std::fprintf(stderr, "round %d: the child said %s\n", round, line.constData());
        }
        // Listed before the document is reopened, because opening is expected to clear up what the
        // kill left; the list taken afterwards must hold the document alone.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        tally.hotJournals += before.contains(QStringLiteral("household.cvl3-journal"));
        tally.leftovers += std::count_if(before.begin(), before.end(), [](const QString &name) {
            return name.contains(QLatin1String(".tmp"));
        });
        QString why;
        auto reopened = open(path, &why);
        ++tally.rounds;
        if (!reopened) {
            std::fprintf(stderr, "round %d: locked out: %s\n", round, qPrintable(why));
            ++tally.failures;
            // A document that cannot be opened would fail each later round as well, so the run
            // ends here.
            break;
        }
        // Stays -1 when checkWhole() finds no single ledger.
        qint64 generation = -1;
        const QString fault = checkWhole(*reopened, &generation);
        const QStringList after = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        // Wholeness comes first: the generation number of half a save proves nothing. At most one
        // failure is counted per round.
        if (!fault.isEmpty()) {
            std::fprintf(stderr, "round %d: half a save: %s\n", round, qPrintable(fault));
            ++tally.failures;
        } else if (generation != done && generation != begun) {
            std::fprintf(
                stderr,
                "round %d: generation %lld, but the last finished save was %lld and %lld was in flight\n",
                round, static_cast<long long>(generation), static_cast<long long>(done),
                static_cast<long long>(begun));
            ++tally.failures;
        } else if (after != QStringList{QStringLiteral("household.cvl3")}) {
            std::fprintf(stderr, "round %d: files left beside the document: %s\n", round,
                         qPrintable(after.join(u' ')));
            ++tally.failures;
        }
        // Adds 1 when the save in flight was found on disk. Without the second test, a round whose
        // last save had been reported as done would count too.
        tally.inFlight += generation == begun && begun != done;
        expected = generation;
    }
    std::printf("%d kills, seed %u: %d journals of killed saves and %d leftover temporary files found, %d "
                "in-flight saves "
                "found committed, %d failures, last generation %lld\n",
                tally.rounds, seed, tally.hotJournals, tally.leftovers, tally.inFlight, tally.failures,
                static_cast<long long>(expected));
    return tally.failures == 0 ? 0 : 1;
}

} // namespace

// The application object comes first because runKills() asks it for the path of the program to
// start again as the child.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() >= 3 && arguments[1] == QLatin1String("--child"))
        return runChild(arguments[2]);
    int kills = 50;
    // Used unless --seed is given; the closing line prints it, so a run's delays can be repeated.
    unsigned seed = std::random_device{}();
    // Options are read as pairs of name and value. A name at the end without a value is passed
    // over, and so is an unknown pair.
    for (qsizetype i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments[i] == QLatin1String("--kills"))
            kills = arguments[i + 1].toInt();
        else if (arguments[i] == QLatin1String("--seed"))
            seed = arguments[i + 1].toUInt();
    }
    return runKills(kills, seed);
}
