/*
 * Builds the predicate trees that pick ledger transactions by search text, dates and filter
 * numbers; it only builds them and keeps no state. The current and future filters decide which
 * conditions apply and pass searches on to searchPredicate(). That joins with OR the tests the
 * text can serve for, then requires the date range and the right list. Helpers try the text as an
 * amount, a month or a day, and a reading that fails adds no test.
 */
#include "document/TransactionSearch.h"

#include "finance/ClearedState.h"
#include "platform/CalendarDay.h"
#include "platform/DatePatternReader.h"
#include "platform/NaturalDateParser.h"
#include "platform/NumberTextFormatter.h"

#include <algorithm>

using Op = Predicate::Operator;

namespace {

Predicate containsText(const QString &keyPath, const QString &text)
{
    return Predicate::compare(keyPath, Op::Contains, text, Predicate::CaseInsensitive);
}

// A gate before the number parser, which lets through digits, commas, periods, the locale's own
// marks and spaces. Text of marks alone, such as ",", passes and is left to the parser to judge.
bool onlyDigitsAndMarks(const QString &text, const QLocale &locale)
{
    if (text.isEmpty())
        return false;
    const QString group = locale.groupSeparator();
    const QString decimal = locale.decimalPoint();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() || c == u',' || c == u'.')
            continue;
        if (!group.isEmpty() && text.mid(i, group.size()) == group) {
            // A mark may be longer than one character; the loop's own increment steps over the
            // last one.
            i += group.size() - 1;
            continue;
        }
        if (!decimal.isEmpty() && text.mid(i, decimal.size()) == decimal) {
            i += decimal.size() - 1;
            continue;
        }
        if (NumberTextFormatter::isSpace(c))
            continue;
        return false;
    }
    return true;
}

// A transaction's date text ("2026-03-04 00:00:00 +0000") holds only these; a text with anything
// else is never part of one, and the test is left out rather than run on every row for nothing.
bool couldBePartOfDateText(const QString &text)
{
    // An empty text would pass, but the caller has ruled that out. "2026-03" passes, while "12.50"
    // fails on its period.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'-' || c == u' ' || c == u':' || c == u'+';
    });
}

} // namespace

std::optional<Decimal> TransactionSearch::amountForSearch(const QString &search, const QLocale &locale)
{
    const QString text = search.trimmed();
    if (!onlyDigitsAndMarks(text, locale))
        return std::nullopt;
    return NumberTextFormatter(locale).parseMagnitude(text);
}

std::optional<QDate> TransactionSearch::readDate(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (const std::optional<QDate> spoken = NaturalDateParser::parse(trimmed))
        return spoken;
    // The written forms people use: the locale's own short and long dates, ISO, and the
    // month-name forms with and without the weekday.
    const QStringList patterns = {locale.dateFormat(QLocale::ShortFormat),
                                  locale.dateFormat(QLocale::LongFormat),
                                  locale.dateFormat(QLocale::NarrowFormat),
                                  QStringLiteral("yyyy-MM-dd"),
                                  QStringLiteral("MMMM d, yyyy"),
                                  QStringLiteral("MMM d, yyyy"),
                                  QStringLiteral("d MMMM yyyy"),
                                  QStringLiteral("d MMM yyyy")};
    // The first pattern that reads the text wins. The locale's formats stand first, so its own
    // order of day and month takes precedence for a text like "3/4/2026".
    for (const QString &pattern : patterns) {
        if (const std::optional<QDate> day = DatePatternReader(pattern, locale).read(trimmed))
            return day;
    }
    return std::nullopt;
}

QString TransactionSearch::searchMonthForSearchFilter(const QString &search, const QLocale &locale)
{
    const QString lowered = search.trimmed().toLower();
    if (lowered.isEmpty())
        return Nothing;
    // The whole name must match, whatever its case: in English "mar" and "March" both give "-03-",
    // while "marc" falls through to the date reading. The hyphens on both sides keep the month
    // from matching a day, since the day in "2026-03-04 00:00:00 +0000" is followed by a space.
    for (int month = 1; month <= 12; ++month) {
        const QString shortName = locale.monthName(month, QLocale::ShortFormat).toLower();
        const QString longName = locale.monthName(month, QLocale::LongFormat).toLower();
        // Some locales end the short name with a period ("janv."); the bare form counts too.
        QString bareShort = shortName;
        if (bareShort.endsWith(u'.'))
            bareShort.chop(1);
        if (lowered == shortName || lowered == longName || lowered == bareShort)
            return QStringLiteral("-%1-").arg(month, 2, 10, QChar(u'0'));
    }
    const std::optional<QDate> day = readDate(search, locale);
    if (!day || !day->isValid())
        return Nothing;
    // The same form that begins a date text, so a contains test finds every transaction of that
    // day.
    return day->toString(QStringLiteral("yyyy-MM-dd"));
}

Predicate TransactionSearch::searchPredicate(const std::optional<QString> &search, const QDate &start,
                                             const QDate &end, bool future, const QLocale &locale)
{
    const QString text = search.value_or(QString());
    // An invalid date leaves that end of the range open.
    const QDate from = start.isValid() ? start : CalendarDay::distantPast();
    const QDate to = end.isValid() ? end : CalendarDay::distantFuture();

    QList<Predicate> textTests;
    if (!search || text.isEmpty()) {
        // Without a text, one test that is true for every row leaves the choice to the dates and
        // the list.
        textTests << Predicate::truePredicate();
    } else {
        textTests << containsText(QStringLiteral("name"), text);
        if (couldBePartOfDateText(text))
            textTests << containsText(QStringLiteral("dateText"), text);
        const QString month = searchMonthForSearchFilter(text, locale);
        if (month != Nothing)
            textTests << containsText(QStringLiteral("dateText"), month);
        // One text can serve several tests: "2026" is looked for in names and date texts and, if
        // the parser takes it, is also compared with the amount. The amount must be equal, so "12"
        // does not find 12.50.
        if (const std::optional<Decimal> amount = amountForSearch(text, locale))
            textTests << Predicate::compare(QStringLiteral("amount"), Op::Equal,
                                            QVariant::fromValue(*amount));
        textTests << containsText(QStringLiteral("envelope.name"), text)
                  << containsText(QStringLiteral("destinationEnvelope.name"), text)
                  << containsText(QStringLiteral("creator.name"), text);
    }
    // Both ends of the range are included, and the range binds whichever text test matched.
    const Predicate found = Predicate::orPredicate(textTests) &&
                            Predicate::compare(QStringLiteral("date"), Op::GreaterOrEqual, from) &&
                            Predicate::compare(QStringLiteral("date"), Op::LessOrEqual, to);
    const Predicate inList = Predicate::compare(QStringLiteral("future"), Op::Equal, future);
    if (future)
        return inList && found;
    // What the user added since opening stays in sight whatever the search.
    const Predicate newlyAdded = Predicate::compare(QStringLiteral("newlyAdded"), Op::Equal, true);
    // Newly added transactions skip the text and the date range but not the list test, so a
    // planned one does not turn up among the current ones.
    return inList && (found || newlyAdded);
}

Predicate TransactionSearch::currentTransactionsPredicate(const QVariantMap &transactionFilter,
                                                          const QDate &today, const QLocale &locale)
{
    const QVariant search = transactionFilter.value(QStringLiteral("searchFilter"));
    const QVariant start = transactionFilter.value(QStringLiteral("startDate"));
    const QVariant end = transactionFilter.value(QStringLiteral("endDate"));
    // An empty search string counts as no search, so by itself it does not switch off the range
    // filter below.
    const bool hasSearch = search.isValid() && !search.toString().isEmpty();
    if (hasSearch || start.isValid() || end.isValid()) {
        // A search or either date takes over completely: rangeFilter is not read then. A missing
        // date converts to an invalid one, which searchPredicate() treats as an open end.
        return searchPredicate(hasSearch ? std::optional<QString>(search.toString()) : std::nullopt,
                               start.toDate(), end.toDate(), false, locale);
    }
    // A missing entry reads as 0, which lets in cleared transactions of every age. With -1 the
    // limit lies in the distant future, which keeps out cleared ones dated before it. Any other
    // number counts days back: 30 on 2026-03-31 gives 2026-03-01, that day included.
    const int range = transactionFilter.value(QStringLiteral("rangeFilter")).toInt();
    QDate filterDate;
    if (range == -1)
        filterDate = CalendarDay::distantFuture();
    else if (range == 0)
        filterDate = CalendarDay::distantPast();
    else
        filterDate = today.addDays(-range);
    const Predicate cleared =
        Predicate::compare(QStringLiteral("cleared"), Op::Equal, static_cast<int>(ClearedState::Cleared));
    // The date limit holds for cleared transactions only; the others stay in the list however old
    // they are.
    return Predicate::compare(QStringLiteral("future"), Op::Equal, false) &&
           (!cleared ||
            (cleared && Predicate::compare(QStringLiteral("date"), Op::GreaterOrEqual, filterDate)));
}

Predicate TransactionSearch::futureTransactionsPredicate(int paymentPlanFilter, const QString &search,
                                                         const QDate &today, const QLocale &locale)
{
    QList<Predicate> parts{Predicate::compare(QStringLiteral("future"), Op::Equal, true)};
    // The filter number is itself the value compared with hasFundsToApply, so the two must keep
    // the same coding.
    if (paymentPlanFilter == 1 || paymentPlanFilter == -1)
        parts << Predicate::compare(QStringLiteral("hasFundsToApply"), Op::Equal, paymentPlanFilter);
    else if (paymentPlanFilter == 50)
        parts << Predicate::compare(QStringLiteral("date"), Op::Less, today);
    // Invalid dates leave the range open, so the search narrows by text only and the payment-plan
    // test still applies.
    if (!search.isEmpty())
        parts << searchPredicate(search, QDate(), QDate(), true, locale);
    return Predicate::andPredicate(parts);
}
