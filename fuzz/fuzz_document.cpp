// Opening a damaged or hostile document. The input is read as a list of edits made with SQLite to
// a copy of the demo household (values of the wrong type, huge or odd numbers and dates, dangling
// or looping links, rows copied or removed, tables and columns dropped, stray bytes in the file),
// then the copy is opened the way the program opens a file. A refusal must leave the file as it
// was and say why; a document that opens goes through the opening passes, is saved and must open
// again.
#include "document/CachedReports.h"
#include "document/CorvalenDelegate.h"
#include "document/CorvalenDocument.h"
#include "document/opening/OpenTimePasses.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace {

struct Column
{
    QString name;
    QString type;
};

// The shape of a table in the unedited demo. The edits of a case do not update it, so a later edit
// may name a table or row that an earlier one has removed.
struct Table
{
    QString name;
    QList<Column> columns;
    QList<qint64> keys;
};

// Set up once before the first input and read by every case. The demo is kept as bytes so that
// each case can start from the same file without reading the resource again.
struct World
{
    QTemporaryDir dir;
    QByteArray demo;
    QList<Table> tables;
    CorvalenDelegate *delegate = nullptr;
};

World *world = nullptr;

// The abort is what makes the fuzzer record the current input as a finding.
void die(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "FAULT: %s %s\n", what, qPrintable(detail));
    std::abort();
}

bool exec(sqlite3 *db, const QString &sql)
{
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A statement that cannot be prepared gives an empty list, the same as one without rows.
QStringList column0(sqlite3 *db, const QString &sql)
{
    QStringList out;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(statement) == SQLITE_ROW)
        out.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    sqlite3_finalize(statement);
    return out;
}

QString quote(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

void readTables(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    for (const QString &name :
         column0(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        Table table{name, {}, {}};
        // Names and types come from two queries and are paired by position.
        const QStringList names = column0(db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(name));
        const QStringList types = column0(db, QStringLiteral("SELECT type FROM pragma_table_info('%1')").arg(name));
        for (qsizetype i = 0; i < names.size(); ++i)
            table.columns.append({names[i], types.value(i)});
        // Tables without a pk column keep an empty key list, which whereRow and valueSql allow
        // for.
        if (names.contains(QStringLiteral("pk")))
            for (const QString &key : column0(db, QStringLiteral("SELECT pk FROM %1").arg(quote(name))))
                table.keys.append(key.toLongLong());
        world->tables.append(table);
    }
    sqlite3_close(db);
}

// Reads the input a byte at a time; zero once it runs out.
struct Input
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    // Running dry gives zeros instead of an error, so an input of any length describes a complete
    // case.
    uint8_t byte() { return at < size ? data[at++] : 0; }
    QByteArray bytes(size_t count)
    {
        // Cut to what is left; at never passes size, so the subtraction cannot wrap round.
        count = std::min(count, size - at);
        QByteArray out(reinterpret_cast<const char *>(data + at), qsizetype(count));
        at += count;
        return out;
    }
};

// Doubles single quotes so that text from the input stays one literal: it's becomes 'it''s'.
QString sqlText(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Gives a ready SQL literal, quotes included. A byte below the palette's size picks an entry
// directly; the rest are shared out by their remainder on division by 4. Adding an entry changes
// what saved inputs mean, because it moves that boundary.
QString valueSql(Input &in)
{
    static const char *const palette[] = {
        "NULL", "0", "1", "-1", "2", "3", "7", "12", "99", "1000000", "9223372036854775807",
        "-9223372036854775808", "2147483648", "-2147483649", "2.5", "1e300", "-1e300", "0.0", "-0.0",
        "'abc'", "''", "' '", "'0'", "'-0'", "'1e400'", "'1e-400'", "'1e127'", "'-1e128'", "'1e-127'",
        "'99999999999999999999999999999999999999'", "'999999999999999999999999999999999999999999'",
        "'0.000000000000000000000000000000000000001'", "'12.5'", "'-12.50'", "'NaN'", "'inf'",
        "'1,000.00'", "'1.2.3'", "'+'", "'-'", "'.'", "'e5'", "'5e'", "'2020-02-30'", "'2020-13-01'",
        "'2024-02-29'", "'2023-02-29'", "'0001-01-01'", "'9999-12-31'", "'-4713-01-01'",
        "'275760-09-13'", "'1970-01-01'", "'2026-03-10'", "'2026-03-11'", "'1900-01-01'",
        "'2026-03-10T09:00:00.000Z'", "'2026-03-10T25:00:00Z'", "'Budget'", "'Account'", "'Debt'",
        "'LineItem'", "'Income'", "'Expense'", "'Transfer'", "'Transaction'", "'Rate'", "'MetaData'",
        "'Nobody'", "X''", "X'00'", "X'FFFFFFFF'", "'0.05'", "'100'", "'-100'", "'0.00'"};
    constexpr int paletteSize = int(sizeof palette / sizeof *palette);
    const int pick = in.byte();
    if (pick < paletteSize)
        return QString::fromLatin1(palette[pick]);
    switch (pick % 4) {
    case 0: // a key of some row, to make links point where they should not
    {
        // The table is drawn afresh, so the key often belongs to another table than the column
        // being written.
        const Table &table = world->tables[in.byte() % world->tables.size()];
        return table.keys.isEmpty() ? QStringLiteral("1") : QString::number(table.keys[in.byte() % table.keys.size()]);
    }
    case 1: // text or bytes from the input
        return sqlText(QString::fromUtf8(in.bytes(in.byte() % 24)));
    case 2:
        return QStringLiteral("X'%1'").arg(QString::fromLatin1(in.bytes(in.byte() % 32).toHex()));
    default: // a number built from the input
        // Two bytes give 0 to 65535, so the number lies between -20000 and 45535.
        return QString::number(qint64(in.byte()) * 256 + in.byte() - 20000);
    }
}

// The condition "1" is true for every row; it also serves tables without known keys. Other picks
// wrap round the key list: with 10 keys, pick 23 takes keys[3].
QString whereRow(const Table &table, Input &in)
{
    if (table.keys.isEmpty())
        return QStringLiteral("1");
    const int pick = in.byte();
    if (pick == 255)
        return QStringLiteral("1"); // every row
    return QStringLiteral("pk = %1").arg(table.keys[pick % table.keys.size()]);
}

// Makes one edit from the input: a byte for the table, one for the column, one for the kind of
// edit. Kinds 0 to 11 write a new value, so 12 of the 16 remainders go to the commonest sort of
// damage.
void mutate(sqlite3 *db, Input &in, QStringList &log)
{
    const Table &table = world->tables[in.byte() % world->tables.size()];
    if (table.columns.isEmpty())
        return;
    const Column &column = table.columns[in.byte() % table.columns.size()];
    QString sql;
    switch (in.byte() % 16) {
    case 12: // a copy of a row, under a new key
    {
        // The key column is left out so that the copy does not bring the original's key along. The
        // list stands twice in the statement, which keeps source and target columns in the same
        // order.
        QStringList names;
        for (const Column &c : table.columns)
            if (c.name != QLatin1String("pk"))
                names.append(quote(c.name));
        sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %1 WHERE %3")
                  .arg(quote(table.name), names.join(u','), whereRow(table, in));
        break;
    }
    case 13:
        sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(quote(table.name), whereRow(table, in));
        break;
    case 14:
        // Byte values below 32, one in eight, drop the whole table; the others drop a single
        // column.
        sql = in.byte() < 32 ? QStringLiteral("DROP TABLE %1").arg(quote(table.name))
                             : QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(quote(table.name), quote(column.name));
        break;
    case 15: // one column's value copied from another column of the same row
    {
        const Column &other = table.columns[in.byte() % table.columns.size()];
        sql = QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4")
                  .arg(quote(table.name), quote(column.name), quote(other.name), whereRow(table, in));
        break;
    }
    default:
        sql = QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4")
                  .arg(quote(table.name), quote(column.name), valueSql(in), whereRow(table, in));
        break;
    }
    // A statement SQLite refuses is passed over, and the log keeps just those that took effect.
    if (exec(db, sql))
        log.append(sql);
}

QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A short write ends the run, since a cut-off demo would be a different case from the one the
// input describes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        die("cannot write", path);
}

// Goes through the opening passes without a user: the balance audit comes first, then the
// advancing of items, and a sheet is closed only when there is something on it.
void runOpeningPasses(CorvalenDocument &document)
{
    OpenTimePasses passes(document);
    passes.auditBalances();
    if (!passes.balancesToAudit().isEmpty())
        passes.closeAuditSheet(0);
    if (!passes.advancingItems().isEmpty())
        passes.closeAdvanceSheet(0);
}

} // namespace

// The fuzzer calls this once before the first input. Settings, backups and caches are pointed into
// the temporary folder, so the cases do not touch the user's own.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Has to come before the application object, which picks its platform plugin as it is built;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, because the application object must live on after this function returns.
    static QApplication app(*argc, *argv);
    world = new World;
    QStandardPaths::setTestModeEnabled(true);
    UserDefaults::useFile(world->dir.filePath(QStringLiteral("settings.ini")));
    CorvalenDelegate::registerDefaults();
    UserDefaults::standard().setValue(0, QStringLiteral("backupFrequency"));
    UserDefaults::standard().setValue(world->dir.filePath(QStringLiteral("backups")),
                                      QStringLiteral("backupDirectory"));
    CachedReports::setFolder(world->dir.filePath(QStringLiteral("cache")));
    // A fixed clock makes an input behave the same on whatever day it is replayed. The date is
    // also in the value palette, together with the day after, so edits can land right on today.
    Clock::setToday(QDate(2026, 3, 10));
    Clock::setNowUtc(QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::UTC));
    world->delegate = new CorvalenDelegate;
    QFile demo(QStringLiteral(":/demo.cvl3"));
    if (!demo.open(QIODevice::ReadOnly))
        die("no demo household");
    world->demo = demo.readAll();
    // SQLite needs a file to read the tables from, so the demo is written out once under a name
    // the cases do not use.
    const QString base = world->dir.filePath(QStringLiteral("base.cvl3"));
    writeFile(base, world->demo);
    readTables(base);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = world->dir.filePath(QStringLiteral("case.cvl3"));
    QFile::remove(path);
    // SQLite would take a journal left by an earlier case as an unfinished transaction and roll it
    // back into the new file.
    QFile::remove(path + QStringLiteral("-journal"));
    writeFile(path, world->demo);
    Input in{data, size};
    QStringList log;
    {
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &db);
        // One transaction holds the whole case, so the edits reach the file together instead of
        // being committed one by one.
        exec(db, QStringLiteral("BEGIN"));
        const int edits = in.byte() % 8 + 1;
        // The first byte allows 1 to 8 edits, but they stop when the input runs out, otherwise the
        // zeros would go on editing. An empty input therefore opens the demo unchanged.
        for (int i = 0; i < edits && in.more(); ++i)
            mutate(db, in, log);
        exec(db, QStringLiteral("COMMIT"));
        sqlite3_close(db);
    }
    // Done after SQLite has closed the file, so that the damage lies beneath anything SQL could
    // express. The offset comes from two bytes, which reach the first 65536 bytes of the file at
    // most.
    if (in.byte() == 0xA5) { // a few stray bytes written into the file itself
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        const int count = in.byte() % 8 + 1;
        for (int i = 0; i < count; ++i) {
            const qint64 at = (qint64(in.byte()) << 8 | in.byte()) % file.size();
            file.seek(at);
            const char c = char(in.byte());
            file.write(&c, 1);
        }
    }
    // Prints the accepted edits as SQL for replaying a finding by hand; the stray bytes are not
    // listed.
    if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
        for (const QString &sql : log)
            std::fprintf(stderr, "%s;\n", qPrintable(sql));
    // Taken after the last edit and before opening, so that a difference can come only from the
    // opening itself.
    const QByteArray before = digest(path);
    Error error;
    std::shared_ptr<CorvalenDocument> document = CorvalenDocument::openDocument(path, &error);
    // Refusing a damaged file is a good outcome, provided that it gives a reason and leaves the
    // bytes alone.
    if (!document) {
        if (error.localizedDescription().isEmpty())
            die("a refusal without a reason");
        if (digest(path) != before)
            die("a refused file was changed", error.localizedDescription());
        return 0;
    }
    runOpeningPasses(*document);
    Error saveError;
    const bool saved = document->saveDocument(&saveError);
    // Lets go of the document before the file is opened a second time, so the check below does not
    // run beside this case's own hold on it.
    document.reset();
    // A save may fail on damaged data as long as it says why; such a file is not opened again.
    if (!saved) {
        if (saveError.localizedDescription().isEmpty())
            die("a failed save without a reason");
        return 0;
    }
    Error reopenError;
    if (!CorvalenDocument::openDocument(path, &reopenError))
        die("a document saved after opening does not open again", reopenError.localizedDescription());
    return 0;
}
