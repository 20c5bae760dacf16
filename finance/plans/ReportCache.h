#pragma once

#include "platform/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

class DocumentServices;
class ReportRowSeries;

// The stored result of the last finished run of each document and plan, so that the scenario pane
// asking again for a plan it has just computed needs no new simulation.
//
// A file per document and plan in the document's cached-results folder, named after the
// document's identifier (kept in its metadata, made when missing) and the plan number. The record
// repeats the identifier and is used only when it matches, so a file never serves another
// document whatever its name. Written atomically; a failed write leaves the earlier file.
class ReportCache
{
public:
    static inline const QString DocumentIdentifierKey = QStringLiteral("documentIdentifier");
    // Run options read here.
    static inline const QString UseCachedReportsKey = QStringLiteral("useCachedReports");
    static inline const QString PayoffOutOfOrderKey = QStringLiteral("payoffOutOfOrder");
    static inline const QString MapEventDateToIncomeKey = QStringLiteral("mapEventDateToIncome");
    // Record keys.
    static inline const QString ReportRowsKey = QStringLiteral("reportRows");
    static inline const QString EndDateKey = QStringLiteral("endDate");
    static inline const QString OuttaDebtOnDateKey = QStringLiteral("outtaDebtOnDate");
    static inline const QString TotalInterestPaidKey = QStringLiteral("totalInterestPaid");
    static inline const QString AppVersionKey = QStringLiteral("appVersion");

    struct Result
    {
        QList<QVariantMap> rows;
        std::optional<QDate> outtaDebtOnDate;
        std::optional<Decimal> totalInterestPaid;
    };

    // The stored result when the options allow it, the record was made for this document under
    // the same end date and flags by this build, and the document has no unsaved changes.
    static std::optional<Result> cachedResult(DocumentServices &document, int plan,
                                              const QVariantMap &options,
                                              const std::optional<QDate> &endDate);
    // Replaces the plan's record. Options lacking either flag store a record no run will use, so
    // the next run of that plan simulates afresh. False when nothing could be written.
    static bool storeResult(DocumentServices &document, int plan, const QVariantMap &options,
                            const std::optional<QDate> &endDate, const ReportRowSeries &rows,
                            const Result &figures);

    // Where the plan's record lives; empty when the document has no folder for it.
    static QString filePath(DocumentServices &document, int plan);
    // The document's identifier, made and recorded in the metadata when missing or unfit for a
    // file name.
    static QString documentIdentifier(DocumentServices &document);
    // Which build wrote a record; one from any other build is not used.
    static QString buildVersion();
};
