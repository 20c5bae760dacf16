#pragma once

#include <QString>

// The keys of a run's options, and of the per-event entries the stored items read from the
// options dictionary they are handed (the run's own items take an EventOptions instead).
namespace ReportOptions {
inline const QString UseCachedReports = QStringLiteral("useCachedReports");
inline const QString PayoffOutOfOrder = QStringLiteral("payoffOutOfOrder");
inline const QString MapEventDateToIncome = QStringLiteral("mapEventDateToIncome");
inline const QString Amount = QStringLiteral("amount");
inline const QString CannotBeReduced = QStringLiteral("cannotBeReduced");
inline const QString UnmappedEventDate = QStringLiteral("unmappedEventDate");
// The asked amount that means "pay only the minimum".
inline const QString Minimum = QStringLiteral("minimum");
} // namespace ReportOptions
