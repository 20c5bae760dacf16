/*
 * Keeps the result of a run on disk, one file per document and plan, and hands it back when a
 * later request matches. Storing flattens rows and figures into one map, encodes it as CBOR and
 * replaces the file in a single step. Looking up decodes that map, compares document, end date,
 * flags and build version, and then checks for unsaved changes before it rebuilds the rows. A
 * mismatch or unreadable file gives no result. Both directions take the file name from the
 * document's identifier, which is created in the metadata when missing, so even a lookup can
 * change the metadata.
 */
#include "finance/plans/ReportCache.h"

#include "finance/plans/ReportRowSeries.h"
#include "foundation/DocumentServices.h"
#include "platform/CborArchive.h"
#include "platform/store/ObjectContext.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUuid>

namespace {

// Rows carry colours, which the strict archive does not hold: they travel as "#aarrggbb" text
// under the colour keys and come back as colours.
bool isColorKey(const QString &key)
{
    // The test is case-sensitive and looks at the end of the name: "rowColor" and "row_color"
    // match, "colorName" does not. A colour stored under a name that fails it comes back as text.
    return key.endsWith(QLatin1String("Color")) || key.endsWith(QLatin1String("_color")) || key == u"color";
}

// Works down through nested maps and lists on copies, so the caller's row is not changed. Opaque
// red becomes "#ffff0000"; values of other types pass through as they are.
QVariant toArchivable(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QColor>())
        return value.value<QColor>().name(QColor::HexArgb);
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            *it = toArchivable(*it);
        return map;
    }
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QVariantList list = value.toList();
        for (QVariant &element : list)
            element = toArchivable(element);
        return list;
    }
    return value;
}

QVariant fromArchived(const QVariant &value, bool underColorKey)
{
    if (underColorKey && value.metaType() == QMetaType::fromType<QString>()) {
        // Text that does not parse as a colour stays text, so nothing is lost under a key that
        // merely looks like a colour key.
        const QColor color = QColor::fromString(value.toString());
        return color.isValid() ? QVariant::fromValue(color) : value;
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            *it = fromArchived(*it, isColorKey(it.key()));
        return map;
    }
    if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        QVariantList list = value.toList();
        // List elements have no key, so text directly in a list stays text, while maps inside the
        // list are still converted by their own keys.
        for (QVariant &element : list)
            element = fromArchived(element, false);
        return list;
    }
    return value;
}

bool isUsableIdentifier(const QString &identifier)
{
    // Malformed text parses to the null UUID, so one test turns down both.
    return !QUuid::fromString(identifier).isNull();
}

std::optional<QDate> dateOf(const QVariant &value)
{
    // The type must be exactly a date; text that could be converted to one counts as absent.
    if (value.metaType() != QMetaType::fromType<QDate>() || !value.toDate().isValid())
        return std::nullopt;
    return value.toDate();
}

bool hasBothFlags(const QVariantMap &options)
{
    return options.contains(ReportCache::PayoffOutOfOrderKey) &&
           options.contains(ReportCache::MapEventDateToIncomeKey);
}

std::optional<QVariantMap> readRecord(const QString &path)
{
    QFile file(path);
    // An empty path, which stands for no cache folder, and a file that cannot be opened both count
    // as no record.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return CborArchive::decode(file.readAll(), nullptr);
}

bool fitsRun(const QVariantMap &record, const QString &identifier, const QVariantMap &options,
             const std::optional<QDate> &endDate)
{
    if (record.value(ReportCache::DocumentIdentifierKey).toString() != identifier)
        return false;
    // Both sides are optional: two absent dates match, but a record without an end date does not
    // fit a request that has one.
    if (dateOf(record.value(ReportCache::EndDateKey)) != endDate)
        return false;
    // A missing flag reads as 0 and so equals false, while a stored true equals a requested 1.
    for (const QString &flag : {ReportCache::PayoffOutOfOrderKey, ReportCache::MapEventDateToIncomeKey})
        if (record.value(flag).toInt() != options.value(flag).toInt())
            return false;
    // A record written without both flags has no version entry and is turned down here.
    return record.contains(ReportCache::AppVersionKey) &&
           record.value(ReportCache::AppVersionKey).toString() == ReportCache::buildVersion();
}

bool hasUnsavedChanges(DocumentServices &document)
{
    ObjectContext *context = document.managedObjectContext();
    // Without a context nothing can be confirmed, so the answer is the one that keeps the cached
    // result from being used.
    if (!context)
        return true;
    ObjectContext::Locker locked(*context);
    return context->hasChanges();
}

std::optional<QList<QVariantMap>> rowsOf(const QVariant &stored)
{
    if (stored.metaType() != QMetaType::fromType<QVariantList>())
        return std::nullopt;
    QList<QVariantMap> rows;
    for (const QVariant &row : stored.toList()) {
        // One entry that is not a map rejects the whole list, so a partial run is never returned.
        // An empty list is valid and gives zero rows.
        if (row.metaType() != QMetaType::fromType<QVariantMap>())
            return std::nullopt;
        rows.append(fromArchived(row, false).toMap());
    }
    return rows;
}

QVariantMap recordFor(const QString &identifier, const QVariantMap &options,
                      const std::optional<QDate> &endDate, const ReportRowSeries &rows,
                      const ReportCache::Result &figures)
{
    QVariantMap record{{ReportCache::DocumentIdentifierKey, identifier}};
    // Absent stands for "none" for the three optional figures.
    if (endDate)
        record.insert(ReportCache::EndDateKey, *endDate);
    if (figures.outtaDebtOnDate)
        record.insert(ReportCache::OuttaDebtOnDateKey, *figures.outtaDebtOnDate);
    if (figures.totalInterestPaid)
        record.insert(ReportCache::TotalInterestPaidKey, QVariant::fromValue(*figures.totalInterestPaid));
    // Such a run could not be matched later, so its record ends without rows or version.
    if (!hasBothFlags(options))
        return record;
    for (const QString &flag : {ReportCache::PayoffOutOfOrderKey, ReportCache::MapEventDateToIncomeKey})
        record.insert(flag, options.value(flag).toBool());
    QVariantList stored;
    stored.reserve(rows.rowCount());
    for (qsizetype i = 0; i < rows.rowCount(); ++i)
        stored.append(toArchivable(rows.rowDictionary(i)));
    record.insert(ReportCache::ReportRowsKey, stored);
    record.insert(ReportCache::AppVersionKey, ReportCache::buildVersion());
    return record;
}

} // namespace

QString ReportCache::buildVersion()
{
    return QCoreApplication::applicationVersion();
}

QString ReportCache::documentIdentifier(DocumentServices &document)
{
    QString identifier = document.metadataValueForKey(DocumentIdentifierKey).toString();
    if (isUsableIdentifier(identifier))
        return identifier;
    // The first read takes no lock, which keeps the usual case cheap. The lock is released by
    // hand, so no return may be added before the unlock.
    document.lockMetadata();
    // Another worker may have made one while this one waited for the lock.
    identifier = document.metadataValueForKey(DocumentIdentifierKey).toString();
    if (!isUsableIdentifier(identifier)) {
        identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
        document.setMetadataValue(identifier, DocumentIdentifierKey);
    }
    document.unlockMetadata();
    return identifier;
}

QString ReportCache::filePath(DocumentServices &document, int plan)
{
    // Checked before the identifier is asked for, so a document without a cache folder gets none
    // created here. With a folder, plan 3 gives the identifier followed by ".3.rpt".
    const QString folder = document.cachedReportsFolder();
    if (folder.isEmpty())
        return {};
    // The identifier is a UUID, so the name can hold nothing but hex digits, dashes and dots.
    return QDir(folder).filePath(QStringLiteral("%1.%2.rpt").arg(documentIdentifier(document)).arg(plan));
}

std::optional<ReportCache::Result> ReportCache::cachedResult(DocumentServices &document, int plan,
                                                             const QVariantMap &options,
                                                             const std::optional<QDate> &endDate)
{
    if (!options.value(UseCachedReportsKey).toBool())
        return std::nullopt;
    const std::optional<QVariantMap> record = readRecord(filePath(document, plan));
    // The context is locked last, and only for a record that already fits. With unsaved changes
    // the stored figures may no longer describe the objects in memory.
    if (!record || !fitsRun(*record, documentIdentifier(document), options, endDate) ||
        hasUnsavedChanges(document))
        return std::nullopt;
    std::optional<QList<QVariantMap>> rows = rowsOf(record->value(ReportRowsKey));
    if (!rows)
        return std::nullopt;
    Result result{std::move(*rows), dateOf(record->value(OuttaDebtOnDateKey)), std::nullopt};
    const QVariant interest = record->value(TotalInterestPaidKey);
    // A missing figure stays absent instead of turning into zero.
    if (interest.metaType() == QMetaType::fromType<Decimal>())
        result.totalInterestPaid = interest.value<Decimal>();
    return result;
}

bool ReportCache::storeResult(DocumentServices &document, int plan, const QVariantMap &options,
                              const std::optional<QDate> &endDate, const ReportRowSeries &rows,
                              const Result &figures)
{
    const QString path = filePath(document, plan);
    if (path.isEmpty())
        return false;
    const QByteArray archive = CborArchive::encode(
        recordFor(documentIdentifier(document), options, endDate, rows, figures), nullptr);
    // Checked before the file is opened, so a failed encoding leaves an earlier result in place.
    if (archive.isEmpty())
        return false;
    // Data goes to a temporary file that takes the real name at commit, so a reader sees the old
    // record or the new one, never half of one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write skips the commit, and the temporary file is then discarded with the object.
    return file.write(archive) == archive.size() && file.commit();
}
