/*
 * Values repeating money items: how much an item comes to in a year, what share of its kind that
 * is, and how much falls due soon. An item observes its own date, amount and colour keys; a change
 * in the first two recomputes the upcoming amount through OccurrenceSum, a change of colour
 * re-announces the pie. Yearly figures are not cached: each request walks all items of the same
 * entity in the context. Reads and writes by key try this class's table first and then
 * ActionObject. After a fetch, the upcoming amount stays 0 until a posted refresh has run.
 */
#include "finance/MonthlyObject.h"

#include "finance/ManagedTransactionObject.h"
#include "finance/OccurrenceSum.h"
#include "foundation/colors/MicroPieWidget.h"
#include "platform/AbstractMethodException.h"
#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "platform/MainThread.h"
#include "platform/ShortDateFormatter.h"
#include "platform/UserDefaults.h"
#include "platform/store/EntityDescription.h"
#include "platform/store/ObjectContext.h"

#include <QBuffer>
#include <QImage>

namespace {
const QString PieImageKey = QStringLiteral("percentageOfTotalAsImageData");
const QString UnarchiveFormat = QStringLiteral("Cannot unarchive %1: Please unarchive account %2 first.");
} // namespace

MonthlyObject::MonthlyObject()
{
    // Watching itself catches every way the dates or the amount change: setters, edits by key,
    // the repeat engine, undo and redo alike.
    observeObject(this, refreshKeys() + QStringList{ColorDataKey.name()});
}

MonthlyObject::~MonthlyObject() = default;

// Notices about this object's own keys end here and do not reach the base class. The sender is
// compared as well as the key, so a key of the same name on another observed object still goes to
// ActionObject.
void MonthlyObject::observeValueForKeyPath(const QString &keyPath, Observable *object,
                                           const ValueChange &change)
{
    if (object == this && keyPath == ColorDataKey.name()) {
        colorChanged();
        return;
    }
    if (object == this && refreshKeys().contains(keyPath)) {
        refreshUpcomingAmount();
        return;
    }
    ActionObject::observeValueForKeyPath(keyPath, object, change);
}

// An amount of 100 that repeats 12 times a year gives 1200. The count passes through float before
// the Decimal multiplication, so a fractional count carries single-precision rounding into the
// result.
Decimal MonthlyObject::yearlyAmount() const
{
    const float perYear = float(repeatRuleFields().repeatTimesPerYear());
    return amount() * Decimal::fromFloat(perYear);
}

// The span starts today, so occurrences already overdue are walked past and add nothing. The
// result is nullopt, not 0, while the object is not loaded, which lets callers tell "unknown" from
// "nothing due".
std::optional<Decimal> MonthlyObject::amountUntil(const QDate &limit) const
{
    if (!loaded())
        return std::nullopt;
    return OccurrenceSum::between(repeatRuleFields(), amount(), Clock::today(), limit);
}

std::optional<Decimal> MonthlyObject::amountRemainingThisYear() const
{
    return amountUntil(QDate(Clock::today().year(), 12, 31));
}

// Report contexts and objects without a context keep the value they have. Both ends of the span
// count: with the default of 30 days, a weekly item of 20 next due today falls on days 0, 7, 14,
// 21 and 28, so the result is 100.
void MonthlyObject::refreshUpcomingAmount()
{
    if (!loaded() || !context() || inReportObjectContext() || context()->isReportContext())
        return;
    QVariant days = UserDefaults::standard().value(SnapshotDurationKey);
    const int duration = days.isValid() ? days.toInt() : DefaultSnapshotDuration;
    const std::optional<Decimal> value = amountUntil(Clock::today().addDays(duration));
    setAmountToEndOfMonth(value.value_or(Decimal()));
}

// An equal value returns before any notice, so repeated refreshes don't make observers
// recalculate. The key announced here is not one of refreshKeys(), so the object's observation of
// itself does not start another refresh.
void MonthlyObject::setAmountToEndOfMonth(const Decimal &amount)
{
    if (m_amountToEndOfMonth == amount)
        return;
    // Derived data: announced for the lists' sums, but neither an edit nor an undo step.
    willChangeValueForKey(AmountToEndOfMonthKey.name());
    m_amountToEndOfMonth = amount;
    didChangeValueForKey(AmountToEndOfMonthKey.name());
}

// The position in the returned list is also the position in the fetched list, which the pies rely
// on to place their slices. `ownIndex` stays -1 when there is no context or this object is not
// among those fetched, so callers must test it before indexing.
QList<float> MonthlyObject::yearlyAmountsOfKind(qsizetype *ownIndex) const
{
    QList<float> amounts;
    *ownIndex = -1;
    if (!context())
        return amounts;
    const QList<ManagedObject *> kind = retrieveEntitiesNamed(entity()->name(), *context());
    for (ManagedObject *object : kind) {
        if (object == this)
            *ownIndex = amounts.size();
        // An object of another type still takes a slot, with 0, so that the later positions do not
        // shift.
        const auto *item = dynamic_cast<const MonthlyObject *>(object);
        amounts.append(item ? float(item->yearlyAmount().toDouble()) : 0.0f);
    }
    return amounts;
}

// A fraction, not a figure out of 100: a yearly 600 in a total of 2400 gives 0.25. Each call
// fetches and sums the whole kind again, so the cost grows with the number of items.
double MonthlyObject::percentageOfTotal() const
{
    if (!loaded())
        return 0;
    qsizetype own = -1;
    const QList<float> amounts = yearlyAmountsOfKind(&own);
    float total = 0;
    for (float value : amounts)
        total += value;
    // With nothing to share there is no share; a division by 0 would show as nonsense.
    if (own < 0 || total == 0)
        return 0;
    return double(amounts[own] / total);
}

QString MonthlyObject::percentageOfTotalToolTip() const
{
    if (!loaded())
        return {};
    return MicroPieWidget::formatPercentage(percentageOfTotal(), pieWidgetString().text);
}

// Gathers everything the pie needs in one pass over the list; `before` stops growing at this item,
// while `total` runs on to the end. Empty data stands for "no picture" when the item is not loaded
// or not listed.
QByteArray MonthlyObject::percentageOfTotalAsImageData() const
{
    if (!loaded())
        return {};
    qsizetype own = -1;
    const QList<float> amounts = yearlyAmountsOfKind(&own);
    if (own < 0)
        return {};
    float total = 0;
    float before = 0;
    for (qsizetype i = 0; i < amounts.size(); ++i) {
        if (i < own)
            before += amounts[i];
        total += amounts[i];
    }
    return pieImageData(amounts[own], before, total, pieWidgetString());
}

// With yearly amounts 100, 200 and 300 and this item third, `before` becomes 300 and `own` 300. On
// false neither output has been written, so the caller must not read them.
bool MonthlyObject::yearlyAmountBeforeAndOwn(float *before, float *own) const
{
    qsizetype index = -1;
    const QList<float> amounts = yearlyAmountsOfKind(&index);
    if (index < 0)
        return false;
    *before = 0;
    for (qsizetype i = 0; i < index; ++i)
        *before += amounts[i];
    *own = amounts[index];
    return true;
}

QByteArray MonthlyObject::pieImageData(float own, float before, float total, const PieLabel &label) const
{
    // Guards both divisions below; a negative total is turned away here too.
    if (total <= 0.01f)
        return {};
    // Consecutive items of the list tile the circle clockwise from the top.
    const float startAngle = before / total * -360.0f + 90.0f;
    // The angle is in degrees and falls as `before` grows. With `before` 300 and `total` 1200, the
    // slice starts at -90 + 90 = 0, a quarter turn clockwise from the top; the first item, with
    // `before` 0, starts at 90.
    const QImage image =
        MicroPieWidget::pieChartOfSize(QSize(23, 23), double(own / total), double(startAngle), label.text,
                                       QPointF(2, 2), color(), QColor::fromRgbF(0.85f, 0.85f, 0.85f, 1.0f));
    if (image.isNull())
        return {};
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

// Has no usable default: the tooltip and the pie image both call it once the item is loaded, so a
// concrete kind must override it before either is asked for.
MonthlyObject::PieLabel MonthlyObject::pieWidgetString() const
{
    throw AbstractMethodException(
        QStringLiteral("MonthlyObjects do not have PieWidget strings. Please subclass"));
}

Decimal MonthlyObject::getBalance()
{
    throw AbstractMethodException(
        QStringLiteral("MonthlyObjects do not know how to getBalance. Please subclass"));
}

// Looks the account up by key, so a subclass decides what "account" answers. A null string means
// there is none; advancingRowWithDateInfo tests for exactly that to leave the key out.
QString MonthlyObject::accountName() const
{
    const auto *account = dynamic_cast<const ManagedCorvalenObject *>(
        value(QStringLiteral("account")).value<ManagedObject *>());
    return account ? account->name() : QString();
}

QColor MonthlyObject::activeColor() const
{
    if (amount() == Decimal())
        return QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    return ActionObject::activeColor();
}

AdvancingRows MonthlyObject::advancingRowWithDateInfo(const DateInfo &dateInfo, const QColor &color,
                                                      bool credit)
{
    QVariantMap row{{AdvancingProxyDictionary::ObjectKey, QVariant::fromValue<ManagedObject *>(this)},
                    {AdvancingProxyDictionary::AmountKey, QVariant::fromValue(amountOnDate(dateInfo.date))},
                    {AdvancingProxyDictionary::ColorKey, color},
                    {AdvancingProxyDictionary::CreditKey, credit}};
    // A missing value leaves its key out; the other keys stay.
    if (dateInfo.date.isValid())
        row.insert(AdvancingProxyDictionary::DateKey, dateInfo.date);
    if (const QString account = accountName(); !account.isNull())
        row.insert(AdvancingProxyDictionary::AccountKey, account);
    if (const QString event = eventName(); !event.isNull())
        row.insert(AdvancingProxyDictionary::EventKey, event);
    return {AdvancingProxyDictionary::proxyDictionaryWithDictionary(row)};
}

QString MonthlyObject::tooltip() const
{
    if (amount() == Decimal())
        return InactiveEventTooltip;
    return ActionObject::tooltip();
}

// An archived item whose account is archived too has to wait for the account. `reason` may be null
// when the caller wants only the answer; in the other cases the base class decides.
bool MonthlyObject::canBeUnarchivedWithReason(QString *reason) const
{
    const auto *account = dynamic_cast<const ManagedCorvalenObject *>(
        value(QStringLiteral("account")).value<ManagedObject *>());
    if (isArchivedObject() && account && account->isArchivedObject()) {
        if (reason)
            *reason = UnarchiveFormat.arg(name(), accountName());
        return false;
    }
    return ActionObject::canBeUnarchivedWithReason(reason);
}

bool MonthlyObject::isCurrentTransaction(const ManagedTransactionObject &transaction) const
{
    return !transaction.future();
}

// Any `op` other than "max" selects the smallest amount. The result is null when no created
// transaction passes isCurrentTransaction, which a subclass may narrow or widen.
ManagedTransactionObject *MonthlyObject::transactionWithAmountFilter(const QString &op) const
{
    const bool largest = op == QLatin1String("max");
    ManagedTransactionObject *chosen = nullptr;
    for (ManagedObject *object : createdTransactions()) {
        auto *transaction = dynamic_cast<ManagedTransactionObject *>(object);
        if (!transaction || !isCurrentTransaction(*transaction))
            continue;
        if (!chosen) {
            chosen = transaction;
            continue;
        }
        const Decimal a = transaction->amount();
        const Decimal b = chosen->amount();
        const bool better = largest ? a > b : a < b;
        // Among equal amounts the most recent one stands for them.
        if (better || (a == b && transaction->date() > chosen->date()))
            chosen = transaction;
    }
    return chosen;
}

QStringList MonthlyObject::exportHeaders() const
{
    static const QStringList headers{QStringLiteral("Name"),
                                     QStringLiteral("Amount"),
                                     QStringLiteral("Account"),
                                     QStringLiteral("Next date"),
                                     QStringLiteral("Repeat Rule"),
                                     QStringLiteral("Ending on"),
                                     QStringLiteral("Remaining this year")};
    return headers;
}

// The cells must stay in the order of exportHeaders(), since only position ties a value to its
// title. Missing values become empty cells rather than being dropped, which would shift those
// after them.
QStringList MonthlyObject::exportColumns() const
{
    const QStringList titles = repeatRules();
    const std::optional<Decimal> remaining = amountRemainingThisYear();
    // "never" applies only when ends() is 0; a rule that ends but has no valid end date leaves the
    // cell empty.
    QString ending = QStringLiteral("never");
    if (ends() != 0)
        ending = endDate().isValid() ? endDate().toString(Qt::ISODate) : QString();
    return {name(),
            isMissing(AmountKey) ? QString() : CurrencyFormatter::shared().format(amount()),
            accountName(),
            nextDate().isValid() ? ShortDateFormatter::shared().format(nextDate()) : QString(),
            titles.value(repeatRule()),
            ending,
            remaining ? CurrencyFormatter::shared().format(*remaining) : QString()};
}

const QStringList &MonthlyObject::refreshKeys()
{
    static const QStringList keys{
        NextDateKey.name(),         AmountKey.name(),     RepeatMultiplierKey.name(), RepeatRuleKey.name(),
        CustomRepeatRuleKey.name(), DaysOfWeekKey.name(), DaysOfMonthKey.name(),      MonthsOfYearKey.name()};
    return keys;
}

// Adds Decimals, so unlike the totals behind the shares it does not go through float for the sum.
// Objects of other types are skipped, and a null context gives 0.
Decimal MonthlyObject::yearlyTotalInContext(ObjectContext *context, const QString &entityName)
{
    Decimal total;
    if (!context)
        return total;
    for (ManagedObject *object : retrieveEntitiesNamed(entityName, *context))
        if (const auto *item = dynamic_cast<const MonthlyObject *>(object))
            total += item->yearlyAmount();
    return total;
}

void MonthlyObject::setAmount(const Decimal &amount)
{
    setDecimal(AmountKey, amount);
}

const KeyTable<MonthlyObject> &MonthlyObject::keyTable()
{
    using M = MonthlyObject;
    static const KeyTable<M> table{
        // `amount` by key runs setAmount, as an edit in a list does.
        {AmountKey.name(), nullptr,
         [](M &m, const QVariant &v) { m.setAmount(v.isValid() ? v.value<Decimal>() : Decimal()); }, false},
        {AmountToEndOfMonthKey.name(), [](const M &m) { return QVariant::fromValue(m.m_amountToEndOfMonth); },
         [](M &m, const QVariant &v) {
             m.setAmountToEndOfMonth(v.isValid() ? v.value<Decimal>() : Decimal());
         },
         false},
        // The derived keys the lists show.
        {QStringLiteral("yearlyAmount"), [](const M &m) { return QVariant::fromValue(m.yearlyAmount()); }},
        {QStringLiteral("percentageOfTotal"), [](const M &m) { return QVariant(m.percentageOfTotal()); }},
        {QStringLiteral("percentageOfTotalToolTip"),
         [](const M &m) { return QVariant(m.percentageOfTotalToolTip()); }},
        {PieImageKey, [](const M &m) { return QVariant(m.percentageOfTotalAsImageData()); }},
    };
    return table;
}

// Because the table comes first, an amount written by key goes through the virtual setAmount, and
// a subclass's override runs for it as well.
void MonthlyObject::setValue(const QVariant &value, const QString &key)
{
    if (!keyTable().write(*this, value, key))
        ActionObject::setValue(value, key);
}

QVariant MonthlyObject::value(const QString &key) const
{
    QVariant result;
    if (keyTable().read(*this, key, result))
        return result;
    return ActionObject::value(key);
}

// The pie's declared dependency is the share, which a new colour leaves unchanged, so the image
// key has to be announced explicitly.
void MonthlyObject::colorChanged()
{
    updateValueForKey(PieImageKey);
}

void MonthlyObject::setUpFetched()
{
    ActionObject::setUpFetched();
    m_amountToEndOfMonth = Decimal();
    // A worker's objects keep 0: only the main thread's loop turns again to refresh them.
    if (!context() || context()->isReportContext() || inReportObjectContext() || !MainThread::isMainThread())
        return;
    // Once the load has finished: the whole document is there to walk by then.
    std::weak_ptr<char> alive = m_lifeToken;
    MainThread::performAfter(0, [this, alive] {
        if (alive.lock())
            refreshUpcomingAmount();
    });
}
