// Text the user types: amounts, percents, short and spoken dates, and the ledger's search, in a few
// locales. Any text is read or refused, never a crash, hang or exception; a decimal read back from
// its own text is itself.
#include "document/TransactionSearch.h"
#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "platform/Decimal.h"
#include "platform/NaturalDateParser.h"
#include "platform/PercentFormatter.h"
#include "platform/ShortDateFormatter.h"

#include <QLocale>
#include <cstdlib>

namespace {

// The list is built on the first call and kept, since the fuzzer calls the entry point many times
// in one process.
const QList<QLocale> &locales()
{
    // The locales disagree on separators, so one text takes different paths: by convention "1.234"
    // is a little over one in the United States and one thousand two hundred thirty-four in
    // Germany.
    static const QList<QLocale> all{QLocale(QLocale::English, QLocale::UnitedStates),
                                    QLocale(QLocale::German, QLocale::Germany),
                                    QLocale(QLocale::French, QLocale::France),
                                    QLocale(QLocale::Arabic, QLocale::Egypt),
                                    QLocale(QLocale::Japanese, QLocale::Japan)};
    return all;
}

// Aborts both when the value's own text is refused and when it reads as another number, so that a
// silent mismatch becomes a crash the fuzzer reports.
void sameWhenReadBack(const Decimal &value)
{
    const std::optional<Decimal> back = Decimal::fromString(value.toString());
    if (!back || *back != value)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Today is pinned before anything is parsed, so that an input which fails once fails again on
    // another day.
    Clock::setToday(QDate(2026, 3, 10));
    // The size is passed because the data need not end in a zero byte; invalid UTF-8 turns into
    // replacement characters instead of stopping the run.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<Decimal> value = Decimal::fromString(text))
        sameWhenReadBack(*value);
    (void)NaturalDateParser::parse(text);
    for (const QLocale &locale : locales()) {
        const CurrencyFormatter currency(locale);
        if (const std::optional<Decimal> amount = currency.parse(text)) {
            sameWhenReadBack(*amount);
            (void)currency.format(*amount);
        }
        const PercentFormatter percent(locale);
        if (const std::optional<Decimal> fraction = percent.parse(text))
            (void)percent.format(*fraction);
        const ShortDateFormatter dates(locale);
        if (const std::optional<QDate> day = dates.parse(text)) {
            // An optional that holds a value must hold a real calendar date; a null QDate wrapped
            // in one counts as a failure.
            if (!day->isValid())
                std::abort();
            (void)dates.format(*day);
        }
        (void)TransactionSearch::amountForSearch(text, locale);
        (void)TransactionSearch::searchMonthForSearchFilter(text, locale);
        (void)TransactionSearch::searchPredicate(text, QDate(2026, 1, 1), QDate(2026, 12, 31), false, locale);
    }
    return 0;
}
