#pragma once

#include "platform/Decimal.h"
#include "platform/store/Predicate.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVariantMap>
#include <optional>

// The ledger's filters as predicate trees. What the user types is only ever bound as a value in
// the tree, so quotes, backslashes and percent signs find what they say.
class TransactionSearch
{
public:
    // Text that no date text and no amount ever equals.
    static inline const QString Nothing = QStringLiteral("NUFFIN");

    // Name, date text, month or day, amount, envelope, destination envelope or creator holds the
    // text, within [start, end]; in the current list, transactions added since opening stay.
    static Predicate searchPredicate(const std::optional<QString> &search, const QDate &start,
                                     const QDate &end, bool future, const QLocale &locale = QLocale());

    // "-03-" for a month name, the day's "yyyy-MM-dd" for a date text, otherwise Nothing.
    static QString searchMonthForSearchFilter(const QString &search, const QLocale &locale = QLocale());

    // The amount a search names, read with the locale's grouping and decimal marks, exactly;
    // nullopt when the text holds anything but digits and the two marks, or is no number.
    static std::optional<Decimal> amountForSearch(const QString &search, const QLocale &locale = QLocale());

    // The current-transactions filter from the date-filter dictionary (rangeFilter, startDate,
    // endDate, searchFilter), counting range days back from today.
    static Predicate currentTransactionsPredicate(const QVariantMap &transactionFilter, const QDate &today,
                                                  const QLocale &locale = QLocale());

    // The payment-plan filter: 1 payable, -1 short, 50 past due, anything else the whole plan;
    // a non-empty search narrows it.
    static Predicate futureTransactionsPredicate(int paymentPlanFilter, const QString &search,
                                                 const QDate &today, const QLocale &locale = QLocale());

private:
    static std::optional<QDate> readDate(const QString &text, const QLocale &locale);
};
