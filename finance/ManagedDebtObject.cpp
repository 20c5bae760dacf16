#include "finance/ManagedDebtObject.h"
#include "finance/rules/DebtTerms.h"
#include "finance/rules/LineItemOrdering.h"
#include "finance/rules/MinimumComposition.h"

#include "finance/DebtRunSteps.h"
#include "finance/DebtShares.h"
#include "finance/IncomeDateMapping.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "finance/PlanMeasures.h"
#include "finance/TransactionRecord.h"
#include "foundation/ApplicationServices.h"
#include "foundation/DataModel.h"
#include "foundation/DocumentServices.h"
#include "foundation/ImageWindow.h"
#include "foundation/colors/ColorPalette.h"
#include "foundation/repeat/DateInfoCache.h"
#include "foundation/repeat/NextDateEngine.h"
#include "foundation/repeat/RepeatRule.h"
#include "foundation/repeat/RepeatTitles.h"
#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "platform/MainThread.h"
#include "platform/PercentFormatter.h"
#include "platform/QifDateFormatter.h"
#include "platform/ShortDateFormatter.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "platform/store/ObjectContext.h"

#include <algorithm>
#include <limits>

namespace {
constexpr int EveryMonth = 2;
const QDate DistantFuture(4001, 1, 1);

QString money(const Decimal &amount)
{
    return CurrencyFormatter::shared().format(amount);
}

Error validationError(const QString &message, const ManagedObject *object)
{
    return Error(Error::CocoaDomain, Error::ValidationCode,
                 {{Error::LocalizedDescriptionKey, message},
                  {Error::ValidationObjectKey, QVariant::fromValue(const_cast<ManagedObject *>(object))}});
}

bool refuse(const QString &message, const ManagedObject *object, Error *error)
{
    if (error)
        Error::errorByAppendingDictionary(validationError(message, object).userInfo(), error);
    return false;
}

// The debt's line items in one of the five orders it offers.
struct LineItemOrder
{
    int order;
    bool operator()(ManagedLineItem *a, ManagedLineItem *b) const
    {
        return LineItemOrdering::before(
            order, a, b, [](ManagedLineItem *item) { return item->interestOnNextDate().value_or(Decimal()); },
            [](ManagedLineItem *item) { return item->balance(); },
            [](ManagedLineItem *item) { return item->order(); });
    }
};

} // namespace

QString ManagedDebtObject::entityName()
{
    return DataModel::Debt;
}

ManagedAccountObject *ManagedDebtObject::account() const
{
    return toOneOf<ManagedAccountObject>(AccountKey);
}

void ManagedDebtObject::setAccount(ManagedAccountObject *account)
{
    setToOneOf(AccountKey, account);
}

QList<ManagedLineItem *> ManagedDebtObject::envelopes() const
{
    return toManyOf<ManagedLineItem>(EnvelopesKey);
}

ManagedLineItem *ManagedDebtObject::purchaseEnvelope() const
{
    return toOneOf<ManagedLineItem>(PurchaseEnvelopeKey);
}

void ManagedDebtObject::setPurchaseEnvelope(ManagedLineItem *lineItem)
{
    setToOneOf(PurchaseEnvelopeKey, lineItem);
}

void ManagedDebtObject::addEnvelopesObject(ManagedLineItem *lineItem)
{
    if (!lineItem)
        return;
    UndoManager *undo = context() ? context()->undoManager() : nullptr;
    if (context())
        context()->processPendingChanges();
    if (undo)
        undo->beginUndoGrouping();
    startObserving(lineItem);
    addObject(lineItem, EnvelopesKey);
    if (undo)
        undo->endUndoGrouping();
}

void ManagedDebtObject::removeEnvelopesObject(ManagedLineItem *lineItem)
{
    if (!lineItem)
        return;
    UndoManager *undo = context() ? context()->undoManager() : nullptr;
    if (context())
        context()->processPendingChanges();
    if (undo)
        undo->beginUndoGrouping();
    stopObserving(lineItem);
    removeObject(lineItem, EnvelopesKey);
    if (undo)
        undo->endUndoGrouping();
}

void ManagedDebtObject::setAnnualFee(const Decimal &fee)
{
    setDecimal(AnnualFeeKey, fee);
    refreshUpcomingAmount();
}

Decimal ManagedDebtObject::escrowAmount() const
{
    return DebtTerms::escrowDue(balance(), storedEscrowAmount());
}

void ManagedDebtObject::setIsRevolving(bool revolving)
{
    setBool(IsRevolvingKey, revolving);
    if (!revolving) {
        for (ManagedExpenseObject *expense : expenses())
            expense->setPaymentSource(nullptr);
        setPurchaseEnvelope(nullptr);
        return;
    }
    setEscrowAmount(Decimal());
    setCreditLimit(Decimal());
    if (!purchaseEnvelope())
        setPurchaseEnvelope(firstEnvelope());
}

// ---- line items in the debt's order ----

int ManagedDebtObject::lineItemOrdering() const
{
    return isMissing(EnvelopeOrderKey) ? 0 : LineItemOrdering::normalized(envelopeOrder());
}

QList<ManagedLineItem *> ManagedDebtObject::sortedEnvelopes() const
{
    QList<ManagedLineItem *> items = envelopes();
    items.removeIf([](const ManagedLineItem *item) { return item->isDeleted(); });
    std::stable_sort(items.begin(), items.end(), LineItemOrder{lineItemOrdering()});
    return items;
}

QList<ManagedLineItem *> ManagedDebtObject::unarchivedSortedEnvelopes() const
{
    return unarchivedObjectsInArray(sortedEnvelopes());
}

ManagedLineItem *ManagedDebtObject::firstEnvelope() const
{
    const QList<ManagedLineItem *> items = unarchivedSortedEnvelopes();
    return items.isEmpty() ? nullptr : items.first();
}

ManagedLineItem *ManagedDebtObject::firstNonZeroEnvelope() const
{
    const QList<ManagedLineItem *> items = unarchivedSortedEnvelopes();
    for (ManagedLineItem *item : items)
        if (!item->balance().isZero())
            return item;
    return items.isEmpty() ? nullptr : items.first();
}

ManagedLineItem *ManagedDebtObject::primaryLineItem() const
{
    if (ManagedLineItem *purchases = purchaseEnvelope())
        return purchases;
    return firstNonZeroEnvelope();
}

ManagedEnvelopeObject *ManagedDebtObject::primaryEnvelope() const
{
    return primaryLineItem();
}

ManagedEnvelopeObject *ManagedDebtObject::paymentEnvelope() const
{
    return firstNonZeroEnvelope();
}

ManagedLineItem *ManagedDebtObject::envelopeWithName(const QString &name) const
{
    for (ManagedLineItem *item : unarchivedSortedEnvelopes())
        if (item->name() == name)
            return item;
    return nullptr;
}

bool ManagedDebtObject::isComplex() const
{
    const QList<ManagedLineItem *> items = unarchivedObjectsInArray(envelopes());
    if (items.size() > 1 || maximumPayment() || !escrowAmount().isZero() || isRevolving())
        return true;
    if (items.isEmpty())
        return false;
    return firstEnvelope()->isComplex();
}

// ---- money ----

Decimal ManagedDebtObject::balance() const
{
    Decimal sum;
    for (ManagedLineItem *item : envelopes())
        if (!item->isDeleted())
            sum += item->balance();
    return sum;
}

Decimal ManagedDebtObject::occurrencesPerYear() const
{
    return Decimal::fromFloat(repeatRuleFields().repeatTimesPerYear());
}

Decimal ManagedDebtObject::periodicInterest(const Decimal &principal, const Decimal &rate) const
{
    // Computed, not looked up: the shared cache builds a text key for every call, which costs
    // more than the two products and the division it saves.
    return ActionObject::periodicInterest(principal, rate, periodsPerYearForInterest());
}

Decimal ManagedDebtObject::periodsPerYearForInterest() const
{
    return m_runPeriodsPerYear ? *m_runPeriodsPerYear : multiplierForCompounding();
}

QList<ManagedLineItem *> ManagedDebtObject::unarchivedEnvelopes() const
{
    QList<ManagedLineItem *> items = envelopes();
    items.removeIf([](const ManagedLineItem *item) { return item->isDeleted() || item->archived(); });
    return items;
}

ManagedDebtObject::LineItemAmounts ManagedDebtObject::interestAndFeeDictionaryOnDate(const QDate &date) const
{
    // Each line item's own amount: no order is needed, and ordering by interest would compute it
    // twice over.
    LineItemAmounts interest;
    for (ManagedLineItem *item : unarchivedEnvelopes())
        interest.insert(item, item->interestOnDate(date));
    return interest;
}

Decimal ManagedDebtObject::interestAndFeeOnDate(const QDate &, const LineItemAmounts &interest)
{
    Decimal sum;
    for (const Decimal &amount : interest)
        sum += amount;
    return sum.roundedToCents();
}

Decimal ManagedDebtObject::interestAndFeeOnDate(const QDate &date) const
{
    return interestAndFeeOnDate(date, interestAndFeeDictionaryOnDate(date));
}

Decimal ManagedDebtObject::interestAndFee() const
{
    return interestAndFeeOnDate(nextDate());
}

ManagedDebtObject::LineItemAmounts
ManagedDebtObject::applyInterestAndFeeOnDate(const QDate &date, const LineItemAmounts &interest)
{
    LineItemAmounts applied;
    const QList<ManagedLineItem *> items = unarchivedEnvelopes();
    for (ManagedLineItem *item : items)
        applied.insert(item, item->applyInterest(interest.value(item), date));
    return applied;
}

Decimal ManagedDebtObject::effectiveInterestRateOnDate(const QDate &date) const
{
    return interestAndFeeOnDate(date) / balance();
}

Decimal ManagedDebtObject::effectiveInterestRate() const
{
    return effectiveInterestRateOnDate(nextDate());
}

ManagedDebtObject::LineItemAmounts
ManagedDebtObject::minimumFeeDictionaryOnDate(const QDate &date, const LineItemAmounts &pendingInterest) const
{
    LineItemAmounts minimums;
    for (ManagedLineItem *item : unarchivedEnvelopes())
        minimums.insert(item, item->minimumFeeOnDate(date, item->balance(), pendingInterest.value(item)));
    return minimums;
}

Decimal ManagedDebtObject::minimumFeeOnDate(const QDate &date, const LineItemAmounts &minimums) const
{
    MinimumComposition composition(minimumComposition());
    for (const Decimal &amount : minimums)
        composition.add(amount);
    return composition.withFloorAndFees(enforcedMinimumPayment(), additionalFeesOnDate(date));
}

Decimal ManagedDebtObject::additionalFeesOnDate(const QDate &) const
{
    return DebtTerms::additionalFees(escrowAmount(), paymentTowardsAnnualFee());
}

Decimal ManagedDebtObject::paymentTowardsAnnualFee() const
{
    return DebtTerms::annualFeeShare(annualFee(), occurrencesPerYear());
}

Decimal ManagedDebtObject::minimumFeeOnDate(const QDate &date) const
{
    const LineItemAmounts interest = interestAndFeeDictionaryOnDate(date);
    const Decimal withFees = minimumFeeOnDate(date, minimumFeeDictionaryOnDate(date, interest));
    return MinimumComposition::capped(withFees, balance() + interestAndFeeOnDate(date));
}

Decimal ManagedDebtObject::minimumFee() const
{
    return minimumFeeOnDate(nextDate());
}

Decimal ManagedDebtObject::minimumFeeAsPercentageOfBalance() const
{
    return minimumFee() / balance();
}

Decimal ManagedDebtObject::dolpScore() const
{
    const Decimal minimum = minimumFee();
    return minimum.isPositive() ? balance() / minimum : Decimal();
}

Decimal ManagedDebtObject::yearlyMinimumFees() const
{
    return minimumFee() * occurrencesPerYear();
}

namespace {

// The start dates of every period of the kind, archived line items and periods included.
PlanMeasures::PeriodStarts periodStarts(const ManagedDebtObject &debt, bool rates)
{
    PlanMeasures::PeriodStarts starts;
    for (ManagedLineItem *item : debt.envelopes()) {
        if (item->isDeleted())
            continue;
        QList<QDate> dates;
        for (ManagedRateObject *period : rates ? item->rates() : item->minimumFees())
            dates << period->startDate();
        starts << dates;
    }
    return starts;
}

} // namespace

RateComparison ManagedDebtObject::nextEffectiveInterestRateIncreaseDate() const
{
    return PlanMeasures::nextChange(
        effectiveInterestRate(), periodStarts(*this, true),
        [this](const QDate &day) { return effectiveInterestRateOnDate(day); }, PlanMeasures::Direction::Up);
}

RateComparison ManagedDebtObject::nextEffectiveInterestRateDecreaseDate() const
{
    return PlanMeasures::nextChange(
        effectiveInterestRate(), periodStarts(*this, true),
        [this](const QDate &day) { return effectiveInterestRateOnDate(day); }, PlanMeasures::Direction::Down);
}

RateComparison ManagedDebtObject::nextInterestAndFeeIncreaseDate() const
{
    return PlanMeasures::nextChange(
        interestAndFee(), periodStarts(*this, true),
        [this](const QDate &day) { return interestAndFeeOnDate(day); }, PlanMeasures::Direction::Up);
}

RateComparison ManagedDebtObject::nextInterestAndFeeDecreaseDate() const
{
    return PlanMeasures::nextChange(
        interestAndFee(), periodStarts(*this, true),
        [this](const QDate &day) { return interestAndFeeOnDate(day); }, PlanMeasures::Direction::Down);
}

RateComparison ManagedDebtObject::nextMinimumFeeIncreaseDate() const
{
    return PlanMeasures::nextChange(
        minimumFee(), periodStarts(*this, false), [this](const QDate &day) { return minimumFeeOnDate(day); },
        PlanMeasures::Direction::Up);
}

RateComparison ManagedDebtObject::nextMinimumFeeDecreaseDate() const
{
    return PlanMeasures::nextChange(
        minimumFee(), periodStarts(*this, false), [this](const QDate &day) { return minimumFeeOnDate(day); },
        PlanMeasures::Direction::Down);
}

Decimal ManagedDebtObject::highestFutureEffectiveInterestRate() const
{
    return PlanMeasures::highestFuture(effectiveInterestRate(), periodStarts(*this, true), nextDate(),
                                       [this](const QDate &day) { return effectiveInterestRateOnDate(day); });
}

Decimal ManagedDebtObject::highestFutureInterestAndFee() const
{
    return PlanMeasures::highestFuture(interestAndFee(), periodStarts(*this, true), nextDate(),
                                       [this](const QDate &day) { return interestAndFeeOnDate(day); });
}

Decimal ManagedDebtObject::highestFutureMinimumFee() const
{
    return PlanMeasures::highestFuture(minimumFee(), periodStarts(*this, false), nextDate(),
                                       [this](const QDate &day) { return minimumFeeOnDate(day); });
}

Decimal ManagedDebtObject::availableCredit() const
{
    return DebtTerms::availableCredit(isRevolving(), creditLimit(), balance());
}

Decimal ManagedDebtObject::totalCreditLimits() const
{
    Decimal sum;
    for (ManagedDebtObject *debt : allDebtsInContext(context()))
        if (const std::optional<Decimal> limit = debt->creditLimit(); limit && !limit->isZero())
            sum += *limit;
    return sum;
}

Decimal ManagedDebtObject::totalAvailableCredit() const
{
    return totalAvailableCreditInContext(context());
}

Decimal ManagedDebtObject::amountUntil(const QDate &limit) const
{
    RepeatRule rule = repeatRuleFields();
    if (!rule.nextDate.isValid() || rule.nextDate > limit)
        return Decimal();
    DateInfoCache cache;
    NextDateEngine engine(rule, cache);
    const QDate today = Clock::today();
    // The minimums of later dates are taken on today's balances.
    Decimal sum;
    DateInfo occurrence = engine.nextDateInfo();
    for (int guard = 0; occurrence.date.isValid() && occurrence.date <= limit && guard < 100000; ++guard) {
        if (occurrence.date >= today)
            sum += minimumFeeOnDate(occurrence.date);
        const DateInfoPtr next = engine.dateAfterDateInfo(occurrence);
        if (!next || next->date <= occurrence.date)
            break;
        occurrence = *next;
    }
    return sum;
}

void ManagedDebtObject::refreshUpcomingAmount()
{
    if (!loaded() || !shouldRefreshUpcomingAmount() || !context())
        return;
    const QDate limit = Clock::today().addDays(UserDefaults::standard().intValue(SnapshotDurationSetting));
    const Decimal upcoming = amountUntil(limit);
    context()->processPendingChanges();
    ObjectContext::UndoRegistrationSuspender quiet(*context());
    if (upcoming != amountToEndOfMonth())
        setAmountToEndOfMonth(upcoming);
}

bool ManagedDebtObject::shouldRefreshUpcomingAmount() const
{
    return m_canRefreshUpcomingAmount && !inReportObjectContext();
}

// ---- the debts of one context ----

// ---- the run ----

void ManagedDebtObject::initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options)
{
    ManagedPaymentSourceObject::initializeForReportWithSortOrder(sortOrder, options);
    m_runPeriodsPerYear.reset();
    if (sortOrder != -1 && inReportMode())
        m_runPeriodsPerYear = multiplierForCompounding();
    for (ManagedLineItem *item : unarchivedSortedEnvelopes())
        item->initializeForReportWithSortOrder(sortOrder, options);
    if (IncomeDateMapping::applies(*this, options))
        IncomeDateMapping::mapFirstOccurrence(*this, account());
}

bool ManagedDebtObject::isActive() const
{
    return !balance().isZero() && ManagedPaymentSourceObject::isActive();
}

QDate ManagedDebtObject::advanceToNextDateWithOptions(const QVariantMap &options)
{
    setBillingPeriod(billingPeriod() + Decimal(1));
    // The sunset belongs to the occurrence that just ran: it is recorded under that event's date,
    // so a rollback to any day up to the next due date keeps it, and one to that event redoes it.
    const QDate ran = eventDate();
    const QDate next = ManagedPaymentSourceObject::advanceToNextDateWithOptions(options);
    for (ManagedLineItem *item : unarchivedSortedEnvelopes())
        item->sunsetOnDate(next, ran);
    return next;
}

QDate ManagedDebtObject::rollbackToLastDate()
{
    const QDate date = ManagedPaymentSourceObject::rollbackToLastDate();
    const DateInfoPtr record = cachedDateInfoForDate(date);
    restoreEnvelopeBalancesFromBeforeDate(record ? record->eventDate() : date);
    setBillingPeriod(billingPeriod() - Decimal(1));
    return date;
}

QDate ManagedDebtObject::rollbackToBeforeDate(const QDate &date)
{
    const QDate result = ManagedPaymentSourceObject::rollbackToBeforeDate(date);
    restoreEnvelopeBalancesFromBeforeDate(date);
    return result;
}

void ManagedDebtObject::restoreEnvelopeBalancesFromBeforeDate(const QDate &date)
{
    // The history from the date on is dropped at once: a line item that records nothing after
    // the rollback (one emptied by a sunset) must not bring back a balance of the undone future.
    for (ManagedLineItem *item : sortedEnvelopes()) {
        item->restoreAmountFromBeforeDate(date);
        item->discardHistoryFromDate(date);
        item->setFutureImperfect(true);
    }
}

DateInfoPtr ManagedDebtObject::dateAfter(const QDate &date, qint32 dayIndex, quint32 repeatTimes,
                                         const QVariantMap &options)
{
    DateInfoPtr record = ManagedPaymentSourceObject::dateAfter(date, dayIndex, repeatTimes, options);
    const ManagedAccountObject *payer = account();
    if (!record || !payer || !IncomeDateMapping::applies(*this, options))
        return record;
    // The occurrence this one follows in the chain is the one just before it.
    const QDate previous = cachedDateInfoForDate(date, dayIndex) ? date : QDate();
    IncomeDateMapping::mapRecord(*record, previous, [payer](const QDate &due) {
        return IncomeDateMapping::lastIncomeDateBefore(payer, due);
    });
    return record;
}

AdvancingRows ManagedDebtObject::advancingCallbackWithDateInfo(const DateInfo &dateInfo)
{
    return DebtRunSteps::advancingEntries(*this, dateInfo);
}

QStringList ManagedDebtObject::associatedAccounts() const
{
    QStringList names{accountName()};
    if (isRevolving())
        names << name();
    return names;
}

void ManagedDebtObject::chargeAmount(const Decimal &amount, const QDate &date)
{
    DebtRunSteps::charge(*this, amount, date);
}

void ManagedDebtObject::validateChargeOfAmount(const Decimal &amount) const
{
    DebtRunSteps::validateCharge(*this, amount);
}

QList<ManagedDebtObject *> ManagedDebtObject::allDebtsInContext(ObjectContext *context)
{
    QList<ManagedDebtObject *> debts;
    if (!context)
        return debts;
    for (ManagedObject *object : retrieveEntitiesNamed(DataModel::Debt, *context))
        if (auto *debt = dynamic_cast<ManagedDebtObject *>(object))
            debts.append(debt);
    return debts;
}

QList<ManagedDebtObject *> ManagedDebtObject::outstandingDebtsInContext(ObjectContext *context)
{
    QList<ManagedDebtObject *> outstanding;
    for (ManagedDebtObject *debt : allDebtsInContext(context))
        if (!debt->archived() && debt->balance().isPositive())
            outstanding.append(debt);
    return outstanding;
}

Decimal ManagedDebtObject::totalDebtInArray(const QList<ManagedDebtObject *> &debts)
{
    Decimal sum;
    for (ManagedDebtObject *debt : debts)
        sum += debt->balance();
    return sum;
}

Decimal ManagedDebtObject::totalDebtInContext(ObjectContext *context)
{
    return totalDebtInArray(outstandingDebtsInContext(context));
}

Decimal ManagedDebtObject::totalAvailableCreditInArray(const QList<ManagedDebtObject *> &debts)
{
    Decimal sum;
    for (ManagedDebtObject *debt : debts)
        sum += debt->availableCredit();
    return sum;
}

Decimal ManagedDebtObject::totalAvailableCreditInContext(ObjectContext *context)
{
    return totalAvailableCreditInArray(allDebtsInContext(context));
}

Decimal ManagedDebtObject::totalYearlyMinimumFeesInContext(ObjectContext *context)
{
    Decimal sum;
    for (ManagedDebtObject *debt : allDebtsInContext(context))
        sum += debt->yearlyMinimumFees();
    return sum;
}

QVariantList ManagedDebtObject::debtSnapshotInContext(ObjectContext *context)
{
    QVariantList snapshot;
    for (ManagedDebtObject *debt : allDebtsInContext(context))
        snapshot.append(QVariantMap{{QStringLiteral("name"), debt->name()},
                                    {QStringLiteral("balance"), QVariant::fromValue(debt->balance())},
                                    {QStringLiteral("color"), debt->color()}});
    return snapshot;
}

// ---- settings ----

const QStringList &ManagedDebtObject::importantKeys()
{
    thread_local const QStringList keys{
        QStringLiteral("adjustingBalance"), QStringLiteral("repeatMultiplier"),
        QStringLiteral("repeatRule"),       QStringLiteral("customRepeatRule"),
        QStringLiteral("daysOfWeek"),       QStringLiteral("daysOfMonth"),
        QStringLiteral("monthsOfYear"),     QStringLiteral("minimumComposition"),
        QStringLiteral("annualFee"),        QStringLiteral("escrowAmount"),
        QStringLiteral("envelopes"),        QStringLiteral("enforcedMinimumPayment")};
    return keys;
}

void ManagedDebtObject::setName(const QString &newName)
{
    ManagedPaymentSourceObject::setName(newName);
    if (DocumentServices *services = document())
        services->setChartsMayNeedRefresh(true);
    ImageWindow::revealForName(newName, ImageWindow::ItemPicture);
}

void ManagedDebtObject::setRepeatRule(int rule, bool changeDays)
{
    ManagedPaymentSourceObject::setRepeatRule(rule, changeDays);
    if (rule != RepeatRule::Never)
        return;
    ManagedLineItem *first = firstEnvelope();
    ManagedRateObject *minimum = first ? first->firstMinimumFee() : nullptr;
    if (!minimum)
        return;
    minimum->setMonthlyFee(balance());
    // Taking the lesser of the percentage and the fee (or an unknown combination) would ask for
    // less than the balance; the greater always asks for at least the fee.
    if (minimum->composition() != 0 && minimum->composition() != 2)
        minimum->setComposition(2);
}

void ManagedDebtObject::setNextDate(const QDate &date)
{
    ManagedPaymentSourceObject::setNextDate(date);
    const QList<ManagedLineItem *> items = sortedEnvelopes();
    if (items.isEmpty())
        return;
    if (!isComplex()) {
        ManagedLineItem *first = items.first();
        if (first->minimumFees().size() == 1)
            first->minimumFees().first()->setStartDate(date);
        if (first->rates().size() == 1)
            first->rates().first()->setStartDate(date);
        return;
    }
    for (ManagedLineItem *item : items)
        for (const QList<ManagedRateObject *> &periods : {item->sortedMinimumFees(), item->sortedRates()})
            if (!periods.isEmpty() && date < periods.first()->startDate())
                periods.first()->setStartDate(date);
}

void ManagedDebtObject::setArchived(bool archived)
{
    UndoManager *undo = context() ? context()->undoManager() : nullptr;
    if (context())
        context()->processPendingChanges();
    if (undo)
        undo->beginUndoGrouping();
    ManagedPaymentSourceObject::setArchived(archived);
    if (ManagedLineItem *first = firstEnvelope())
        first->updateValueForKey(QStringLiteral("canSetBalance"));
    if (undo)
        undo->endUndoGrouping();
}

void ManagedDebtObject::setColor(const QColor &color)
{
    ManagedPaymentSourceObject::setColor(color);
    updateValueForKeys(
        {QStringLiteral("percentageOfTotalAsImageData"), QStringLiteral("percentageOfTotalIncomeAsImageData"),
         QStringLiteral("percentageOfCashOutputAsImageData"), QStringLiteral("percentageOfAvailableCredit"),
         QStringLiteral("percentageOfTotalCredit")});
}

std::optional<Decimal> ManagedDebtObject::freeRate() const
{
    ManagedLineItem *first = firstEnvelope();
    ManagedRateObject *rate = first ? first->firstRate() : nullptr;
    return rate ? std::optional<Decimal>(rate->apr()) : std::nullopt;
}

void ManagedDebtObject::setFreeRate(const Decimal &rate)
{
    ManagedLineItem *first = firstEnvelope();
    if (ManagedRateObject *period = first ? first->firstRate() : nullptr)
        period->setApr(rate);
}

std::optional<Decimal> ManagedDebtObject::freeMonthlyFee() const
{
    ManagedLineItem *first = firstEnvelope();
    ManagedRateObject *minimum = first ? first->firstMinimumFee() : nullptr;
    return minimum ? std::optional<Decimal>(minimum->monthlyFee()) : std::nullopt;
}

void ManagedDebtObject::setFreeMonthlyFee(const Decimal &fee)
{
    ManagedLineItem *first = firstEnvelope();
    if (ManagedRateObject *minimum = first ? first->firstMinimumFee() : nullptr)
        minimum->setMonthlyFee(fee);
}

QList<ManagedObject *> ManagedDebtObject::expensesPaid() const
{
    return toMany(relationshipIndex(ExpensesKey)).toList();
}

bool ManagedDebtObject::validateRepeatRule(QVariant &value, Error *error) const
{
    if (value.toInt() == RepeatRule::Never && isComplex())
        return refuse(QStringLiteral("Only simple debts can be set to never repeat."), this, error);
    return true;
}

bool ManagedDebtObject::validateIsRevolving(QVariant &value, Error *error)
{
    if (value.toBool()) {
        // Filled in as the debt is turned revolving; a save of one already revolving changes nothing.
        if (isRevolving())
            return true;
        if (!creditLimit())
            setCreditLimit(Decimal());
        if (!purchaseEnvelope())
            setPurchaseEnvelope(primaryLineItem());
        return true;
    }
    const qsizetype paid = expensesPaid().size();
    if (paid == 0)
        return true;
    return refuse(QStringLiteral("%1 must remain revolving:\n%2 expenses paid with it").arg(name()).arg(paid),
                  this, error);
}

bool ManagedDebtObject::validateCreditLimit(QVariant &value, Error *) const
{
    if (!value.isValid() && isRevolving())
        value = QVariant::fromValue(Decimal());
    return true;
}

bool ManagedDebtObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    if (key == RepeatRuleKey.name() && !validateRepeatRule(value, error))
        return false;
    if (key == IsRevolvingKey.name() && !validateIsRevolving(value, error))
        return false;
    if (key == CreditLimitKey.name())
        validateCreditLimit(value, error);
    return ManagedPaymentSourceObject::validateValue(value, key, error);
}

QVariant ManagedDebtObject::value(const QString &key) const
{
    const auto money = [](const Decimal &amount) { return QVariant::fromValue(amount); };
    if (key == QLatin1String("balance"))
        return money(balance());
    if (key == EscrowAmountKey.name())
        return money(escrowAmount()); // nothing owed, no escrow due
    if (key == QLatin1String("minimumFee"))
        return money(minimumFee());
    if (key == QLatin1String("interestAndFee"))
        return money(interestAndFee());
    if (key == QLatin1String("availableCredit"))
        return money(availableCredit());
    if (key == QLatin1String("dolpScore"))
        return money(dolpScore());
    if (key == QLatin1String("isComplex"))
        return isComplex();
    if (key == LineItemsKey) {
        QVariantList items;
        for (ManagedLineItem *item : sortedEnvelopes())
            items.append(QVariant::fromValue(static_cast<ManagedObject *>(item)));
        return items;
    }
    if (key == QLatin1String("percentageOfTotalAsImageData"))
        return percentageOfTotalAsImageData();
    if (key == QLatin1String("percentageOfTotalIncomeAsImageData"))
        return percentageOfTotalIncomeAsImageData();
    if (key == QLatin1String("percentageOfCashOutputAsImageData"))
        return percentageOfCashOutputAsImageData();
    if (key == QLatin1String("percentageOfAvailableCredit"))
        return percentageOfAvailableCredit();
    if (key == QLatin1String("percentageOfTotalCredit"))
        return percentageOfTotalCredit();
    if (key == QLatin1String("freeRate"))
        return freeRate() ? money(*freeRate()) : QVariant();
    if (key == QLatin1String("freeMonthlyFee"))
        return freeMonthlyFee() ? money(*freeMonthlyFee()) : QVariant();
    if (key == QLatin1String("percentageOfTotalToolTip"))
        return percentageOfTotalToolTip();
    if (key == QLatin1String("percentageOfTotalIncomeToolTip"))
        return percentageOfTotalIncomeToolTip();
    if (key == QLatin1String("percentageOfCashOutputToolTip"))
        return percentageOfCashOutputToolTip();
    if (key == QLatin1String("percentageOfAvailableCreditToolTip"))
        return percentageOfAvailableCreditToolTip();
    if (key == QLatin1String("percentageOfTotalCreditToolTip"))
        return percentageOfTotalCreditToolTip();
    return ManagedPaymentSourceObject::value(key);
}

void ManagedDebtObject::setValue(const QVariant &value, const QString &key)
{
    if (key == NameKey.name())
        setName(value.toString());
    else if (key == RepeatRuleKey.name())
        setRepeatRule(value.toInt());
    else if (key == NextDateKey.name())
        setNextDate(value.toDate());
    else if (key == IsRevolvingKey.name())
        setIsRevolving(value.toBool());
    else if (key == AnnualFeeKey.name())
        setAnnualFee(value.isValid() ? value.value<Decimal>() : Decimal());
    else if (key == QLatin1String("freeRate"))
        setFreeRate(value.isValid() ? value.value<Decimal>() : Decimal());
    else if (key == QLatin1String("freeMonthlyFee"))
        setFreeMonthlyFee(value.isValid() ? value.value<Decimal>() : Decimal());
    else
        ManagedPaymentSourceObject::setValue(value, key);
}

bool ManagedDebtObject::canBeArchivedWithReason(QString *reason) const
{
    QString refusal;
    const Decimal owed = balance();
    if (owed.isPositive()) {
        refusal = QStringLiteral("Cannot archive %1: Outstanding balance of %2 must be paid off first")
                      .arg(name(), money(owed));
    } else {
        for (ManagedObject *expense : expensesPaid())
            if (auto *paid = dynamic_cast<ManagedCorvalenObject *>(expense); paid && !paid->archived()) {
                refusal =
                    QStringLiteral("Cannot archive %1: Please clear associated expenses first").arg(name());
                break;
            }
    }
    if (refusal.isEmpty())
        return true;
    if (reason)
        *reason = refusal;
    return false;
}

bool ManagedDebtObject::canBeUnarchivedWithReason(QString *reason) const
{
    ManagedAccountObject *payer = account();
    if (archived() && payer && payer->archived()) {
        if (reason)
            *reason = QStringLiteral("Cannot unarchive %1: Please unarchive account %2 first.")
                          .arg(name(), payer->name());
        return false;
    }
    return ManagedPaymentSourceObject::canBeUnarchivedWithReason(reason);
}

bool ManagedDebtObject::shouldBeArchived() const
{
    if (!canBeArchivedWithReason(nullptr) || !autoArchive())
        return false;
    if (!isRevolving() && balance().isZero())
        return true;
    return ManagedPaymentSourceObject::shouldBeArchived();
}

// ---- lists ----

QDate ManagedDebtObject::nextIncomeDateForAccount() const
{
    ManagedAccountObject *payer = account();
    return payer ? nextDateForAccount(DataModel::Income, payer, context()) : DistantFuture;
}

bool ManagedDebtObject::dueBeforeNextIncome() const
{
    return !archived() && nextDate().isValid() && nextDate() <= nextIncomeDateForAccount();
}

QString ManagedDebtObject::tooltip() const
{
    if (isRevolving() && availableCredit().isNegative())
        return QStringLiteral("This debt is over its credit limit of %1")
            .arg(money(creditLimit().value_or(Decimal())));
    if (dueBeforeNextIncome())
        return isActive() ? QStringLiteral("This debt will be due before you receive more income")
                          : QStringLiteral("This debt is not active");
    return ManagedPaymentSourceObject::tooltip();
}

std::optional<QColor> ManagedDebtObject::rowColorAtIndex(int row, bool inOutlineView) const
{
    if (archived())
        return ManagedPaymentSourceObject::rowColorAtIndex(row, inOutlineView);
    if (isRevolving() && availableCredit().isNegative())
        return ColorPalette::invalidColorAtIndex(row);
    if (!inOutlineView && dueBeforeNextIncome())
        return ColorPalette::warningColorAtIndex(row);
    return ManagedPaymentSourceObject::rowColorAtIndex(row, inOutlineView);
}

QColor ManagedDebtObject::activeColor() const
{
    return recentAction() ? QColor(128, 0, 128) : ManagedPaymentSourceObject::activeColor();
}

QVariantList ManagedDebtObject::repeatRules() const
{
    QVariantList rules;
    const QStringList titles = RepeatTitles::repeatRules(repeatRuleFields());
    for (int i = 0; i < titles.size(); ++i)
        rules.append(QVariantMap{{QStringLiteral("rule"), titles[i]}, {QStringLiteral("value"), i}});
    return rules;
}

std::optional<double> ManagedDebtObject::percentageOfTotalDebt() const
{
    return DebtShares::ofTotalDebt(*this);
}

QString ManagedDebtObject::percentageOfTotalToolTip() const
{
    return DebtShares::ofTotalToolTip(*this);
}

QString ManagedDebtObject::percentageOfAvailableCreditToolTip() const
{
    return DebtShares::ofAvailableCreditToolTip(*this);
}

QString ManagedDebtObject::percentageOfTotalCreditToolTip() const
{
    return DebtShares::ofTotalCreditToolTip(*this);
}

QByteArray ManagedDebtObject::percentageOfTotalAsImageData() const
{
    return DebtShares::ofTotalAsImageData(*this);
}

QString ManagedDebtObject::percentageOfTotalIncomeToolTip() const
{
    return DebtShares::ofTotalIncomeToolTip(*this);
}

QString ManagedDebtObject::percentageOfCashOutputToolTip() const
{
    return DebtShares::ofCashOutputToolTip(*this);
}

QByteArray ManagedDebtObject::percentageOfTotalIncomeAsImageData() const
{
    return DebtShares::ofTotalIncomeAsImageData(*this);
}

QByteArray ManagedDebtObject::percentageOfCashOutputAsImageData() const
{
    return DebtShares::ofCashOutputAsImageData(*this);
}

QByteArray ManagedDebtObject::percentageOfAvailableCredit() const
{
    return DebtShares::ofAvailableCredit(*this);
}

QByteArray ManagedDebtObject::percentageOfTotalCredit() const
{
    return DebtShares::ofTotalCredit(*this);
}

// ---- export ----

QString ManagedDebtObject::exportSectionHeader() const
{
    return QStringLiteral("Debts");
}

QStringList ManagedDebtObject::exportHeaders() const
{
    return {QStringLiteral("Name"),
            QStringLiteral("Balance"),
            QStringLiteral("Account"),
            QStringLiteral("Next Due Date"),
            QStringLiteral("Repeat Rule"),
            QStringLiteral("Minimum Payment"),
            QStringLiteral("APR"),
            QStringLiteral("Annual Fee"),
            QStringLiteral("Credit Limit (Available Funds)")};
}

QStringList ManagedDebtObject::exportColumns() const
{
    const Decimal owed = balance();
    const QStringList titles = RepeatTitles::repeatRules(repeatRuleFields());
    const int rule = repeatRule();
    QString apr;
    if (isComplex())
        apr = QStringLiteral("Depends upon line item");
    else if (const std::optional<Decimal> rate = freeRate())
        apr = PercentFormatter::shared().format(*rate / Decimal(100));
    QString credit = QStringLiteral("N/A");
    if (isRevolving()) {
        const Decimal limit = creditLimit().value_or(Decimal());
        credit = QStringLiteral("%1 (%2 available)").arg(money(limit), money(limit - owed));
    }
    return {name(),
            money(owed),
            account() ? account()->name() : QString(),
            nextDate().isValid() ? ShortDateFormatter::shared().format(nextDate()) : QString(),
            rule >= 0 && rule < titles.size() ? titles[rule] : QString(),
            money(minimumFee()),
            apr,
            isMissing(AnnualFeeKey) ? QString() : money(annualFee()),
            credit};
}

QString ManagedDebtObject::qifString() const
{
    const QString limit =
        isRevolving() ? QStringLiteral("L%1\n").arg(creditLimit().value_or(Decimal()).toString()) : QString();
    return QStringLiteral("!Account\nTCCard\nN%1\n/%2\n$%3\n%4^\n")
        .arg(TransactionRecord::qifField(name()), QifDateFormatter::format(Clock::today()),
             balance().toString(), limit);
}

// ---- observing line items ----

void ManagedDebtObject::startObserving(ManagedCorvalenObject *object)
{
    if (!object || inReportObjectContext() || object->observer() == this)
        return;
    ManagedPaymentSourceObject::startObserving(object);
    observeObject(object, {QStringLiteral("balance"), QStringLiteral("adjustingBalance"), OrderKey.name(),
                           QStringLiteral("minimumFee"), ArchivedKey.name()});
}

void ManagedDebtObject::stopObserving(ManagedCorvalenObject *object)
{
    if (!object || inReportObjectContext() || object->observer() != this)
        return;
    stopObservingObject(object);
    ManagedPaymentSourceObject::stopObserving(object);
}

void ManagedDebtObject::observeValueForKeyPath(const QString &keyPath, Observable *object,
                                               const ValueChange &change)
{
    if (dynamic_cast<ManagedLineItem *>(object)) {
        updateValueForKey(EnvelopesKey);
        refreshUpcomingAmount();
        return;
    }
    ManagedPaymentSourceObject::observeValueForKeyPath(keyPath, object, change);
}

void ManagedDebtObject::setDefaultOrder()
{
    ManagedPaymentSourceObject::setDefaultOrder();
    if (context()) {
        if (auto *lineItem =
                dynamic_cast<ManagedLineItem *>(context()->insertNewObject(DataModel::LineItem))) {
            addEnvelopesObject(lineItem);
            lineItem->setDefaultOrder();
        }
    }
    setAccount(ManagedAccountObject::defaultAccountInContext(context()));
}

void ManagedDebtObject::awakeFromInsert()
{
    ManagedPaymentSourceObject::awakeFromInsert();
    m_canRefreshUpcomingAmount = true;
}

void ManagedDebtObject::setUpFetched()
{
    // A debt always comes due again: one stored as never repeating is due monthly.
    if (repeatRule() == RepeatRule::Never)
        setPrimitive(RepeatRuleKey, QVariant::fromValue(qint64(EveryMonth)));
    ManagedPaymentSourceObject::setUpFetched();
    if (isMissing(EscrowAmountKey))
        setPrimitive(EscrowAmountKey, QVariant::fromValue(Decimal()));
    if (isMissing(IsRevolvingKey))
        setPrimitive(IsRevolvingKey, false);
    if (isMissing(BillingPeriodKey))
        setPrimitive(BillingPeriodKey, QVariant::fromValue(Decimal(1)));
    if (isMissing(GracePeriodsKey))
        setPrimitive(GracePeriodsKey, QVariant::fromValue(qint64(0)));
    setPrimitive(AmountToEndOfMonthKey, QVariant::fromValue(Decimal()));
    m_canRefreshUpcomingAmount = true;
    for (ManagedLineItem *item : envelopes())
        startObserving(item);
    if (context()) {
        const uint64_t serial = context()->serial();
        const ObjectId id = objectId();
        MainThread::performAfter(0, [serial, id] { settleAfterLoad(serial, id); });
    }
}

void ManagedDebtObject::settleAfterLoad(uint64_t contextSerial, const ObjectId &id)
{
    // Found again by id in the document's context, so a document closed meanwhile is left alone.
    ApplicationServices *services = ApplicationServices::shared();
    DocumentServices *owner = services ? services->documentForContextSerial(contextSerial) : nullptr;
    ObjectContext *objects = owner ? owner->managedObjectContext() : nullptr;
    auto *debt = objects ? dynamic_cast<ManagedDebtObject *>(objects->objectWithId(id)) : nullptr;
    if (!debt)
        return;
    // A report run may be copying these objects on a worker at this moment.
    ObjectContext::Locker locker(*objects);
    debt->refreshUpcomingAmount();
    if (debt->archived() || !debt->balance().isZero())
        return;
    const QDate today = Clock::today();
    for (QDate previous;
         debt->nextDate().isValid() && debt->nextDate() <= today && debt->nextDate() != previous;) {
        previous = debt->nextDate();
        debt->advanceToNextDate();
    }
}
