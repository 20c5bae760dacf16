#include "panes/amortization/AmortizationProjection.h"

#include "document/CorvalenDelegate.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/plans/Report.h"
#include "finance/plans/run/ValueHousehold.h"
#include "foundation/ContextRegistry.h"
#include "foundation/DataModel.h"
#include "platform/Clock.h"
#include "platform/store/ObjectContext.h"

namespace {
// The household of the private store; it ends the run at the start of the next day once the
// job is told to stop, which also catches a stop that came before the run had begun.
class StoppableHousehold : public ValueHousehold
{
public:
    StoppableHousehold(ObjectContext *context, Report &report, const std::atomic<bool> &stop)
        : ValueHousehold(context), m_report(report), m_stop(stop)
    {
    }
    void startDay(int plan) override
    {
        if (m_stop.load(std::memory_order_relaxed))
            m_report.setRunning(false);
        ValueHousehold::startDay(plan);
    }

private:
    Report &m_report;
    const std::atomic<bool> &m_stop;
};

// Registered before anything is inserted, so the entity code treats it as a simulation copy
// from the start; the entry never outlives the context.
class Registration
{
public:
    explicit Registration(const ObjectContext &context)
        : m_key(CorvalenDelegate::registry().registerReportObjectContext(context))
    {
    }
    ~Registration() { CorvalenDelegate::registry().unregisterReportObjectContextHashKey(m_key); }
    Registration(const Registration &) = delete;
    Registration &operator=(const Registration &) = delete;

private:
    uint64_t m_key;
};

// Plain values without the setters: a setter may reach for a window (a name can reveal the
// picture window), and no window may be opened from the job's thread.
void setAttributes(ManagedObject &object, const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (object.entity()->attributeIndex(it.key()) >= 0)
            object.setPrimitiveValue(it.value(), it.key());
}

template <class T> T *insert(ObjectContext &context, const QString &entity)
{
    return dynamic_cast<T *>(context.insertNewObject(entity));
}

// A ledger entry the private store refuses is left out; the projection goes on without it.
void recordStartingBalance(ObjectContext &context, ManagedEnvelopeObject *envelope, TransactionType type,
                           const Decimal &amount)
{
    const QVariantMap values{
        {ManagedTransactionObject::FutureKey.name(), false},
        {ManagedTransactionObject::FromPaymentPlanKey.name(), false},
        {ManagedTransactionObject::TypeKey.name(), TransactionTypes::stored(type)},
        {ManagedTransactionObject::EnvelopeKey.name(),
         QVariant::fromValue(static_cast<ManagedObject *>(envelope))},
        {ManagedCorvalenObject::NameKey.name(), AmortizationProjection::StartingBalanceName},
        {ManagedTransactionObject::AmountKey.name(), QVariant::fromValue(amount)},
        {ManagedTransactionObject::DateKey.name(), Clock::today().addDays(-1)},
    };
    Error error;
    ManagedTransactionObject::createTransactionWithDictionary(values, &error, &context);
}
} // namespace

bool AmortizationProjection::buildDebt(ObjectContext &context, const AmortizationSnapshot &snapshot)
{
    auto *debt = insert<ManagedDebtObject>(context, DataModel::Debt);
    if (!debt)
        return false;
    debt->setCanRefreshUpcomingAmount(false);
    setAttributes(*debt, snapshot.debt);
    // The copy pays on its own dates, not on an income's.
    debt->setPrimitiveValue(false, QStringLiteral("mapEventDateToIncome"));
    debt->setPrimitiveValue(QVariant(), QStringLiteral("mappedEventDate"));

    QList<ManagedLineItem *> items;
    for (const AmortizationSnapshot::LineItem &source : snapshot.lineItems) {
        auto *item = insert<ManagedLineItem>(context, DataModel::LineItem);
        setAttributes(*item, source.attributes);
        const auto addPeriods = [&](const QList<QVariantMap> &periods, const QString &entity, bool minimum) {
            for (const QVariantMap &values : periods) {
                auto *period = insert<ManagedRateObject>(context, entity);
                setAttributes(*period, values);
                if (minimum)
                    item->addMinimumFeesObject(period);
                else
                    item->addRatesObject(period);
            }
        };
        addPeriods(source.minimumFees, DataModel::MinimumPayment, true);
        addPeriods(source.rates, DataModel::Rate, false);
        debt->addEnvelopesObject(item);
        recordStartingBalance(context, item, TransactionType::Charge, source.balance);
        items.append(item);
    }
    for (qsizetype i = 0; i < snapshot.lineItems.size(); ++i)
        if (const std::optional<int> to = snapshot.lineItems[i].sunsetDestination; to && *to < items.size())
            items[i]->setSunsetDestination(items[*to]);

    // Enough money that every minimum can always be paid.
    auto *account = insert<ManagedAccountObject>(context, DataModel::Account);
    account->setDefaultOrder();
    account->setPrimitiveValue(DummyAccountName, ManagedCorvalenObject::NameKey.name());
    recordStartingBalance(context, account->primaryEnvelope(), TransactionType::Deposit, Decimal(100000000));
    debt->setAccount(account);

    // The run rolls back to what is saved: the copy as built.
    Error error;
    if (!context.save(&error))
        return false;
    account->prepForROC();
    for (ManagedLineItem *item : std::as_const(items))
        item->prepForROC();
    return true;
}

AmortizationProjection::Result AmortizationProjection::run(const AmortizationSnapshot &snapshot,
                                                           std::shared_ptr<const ManagedObjectModel> model,
                                                           Report &report, const std::atomic<bool> &stop)
{
    Result result;
    Error error;
    std::unique_ptr<ObjectContext> context = ObjectContext::inMemoryReportContext(std::move(model), &error);
    if (!context)
        return result;
    const Registration registration(*context);
    if (!buildDebt(*context, snapshot))
        return result;
    ReportRows rows;
    {
        StoppableHousehold household(context.get(), report, stop);
        try {
            rows = report.runReport(MinimumPaymentPlan, {}, QDate(), nullptr, false, &household);
        } catch (...) {
            result.failed = true;
        }
    }
    result.failed = result.failed || !report.reportError().isNull();
    for (const ReportRow &row : std::as_const(rows)) {
        if (!row.date.isValid())
            continue;
        AmortizationSnapshot::Day &day = result.days[row.date];
        day.interest += row.moneyOrZero(ReportRow::Money::Interest);
        day.payment += row.moneyOrZero(ReportRow::Money::DebtPayment);
    }
    return result;
}
