#include "finance/ManagedAccountObject.h"

#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedTransferObject.h"
#include "finance/PaymentSourceProxy.h"
#include "finance/TransactionRecord.h"
#include "foundation/DataModel.h"
#include "foundation/DocumentServices.h"
#include "foundation/ImageWindow.h"
#include "foundation/colors/ColorAdditions.h"
#include "foundation/colors/ColorPalette.h"
#include "platform/CalendarDay.h"
#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "platform/DebtBudgetException.h"
#include "platform/OutOfMoneyException.h"
#include "platform/PercentFormatter.h"
#include "platform/QifDateFormatter.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"

QString ManagedAccountObject::entityName()
{
    return DataModel::Account;
}

ManagedAccountObject *ManagedAccountObject::defaultAccountInContext(ObjectContext *context)
{
    if (!context)
        return nullptr;
    for (ManagedObject *object : retrieveEntitiesNamed(DataModel::Account, *context)) {
        auto *account = dynamic_cast<ManagedAccountObject *>(object);
        if (account && account->liquid() && !account->isArchivedObject())
            return account;
    }
    return nullptr;
}

QList<ManagedBudgetObject *> ManagedAccountObject::envelopes() const
{
    return toManyOf<ManagedBudgetObject>(EnvelopesKey);
}

ManagedBudgetObject *ManagedAccountObject::primaryBudget() const
{
    for (ManagedBudgetObject *budget : envelopes())
        if (budget->primaryEnvelope() && !budget->isDeleted())
            return budget;
    return nullptr;
}

QList<ManagedIncomeObject *> ManagedAccountObject::incomes() const
{
    return toManyOf<ManagedIncomeObject>(IncomesKey);
}

QList<ManagedDebtObject *> ManagedAccountObject::debts() const
{
    return toManyOf<ManagedDebtObject>(DebtsKey);
}

QList<ManagedTransferObject *> ManagedAccountObject::transfersFrom() const
{
    return toManyOf<ManagedTransferObject>(TransfersFromKey);
}

QList<ManagedTransferObject *> ManagedAccountObject::transfersTo() const
{
    return toManyOf<ManagedTransferObject>(TransfersToKey);
}

ManagedAccountObject *ManagedAccountObject::secondaryFunding() const
{
    return toOneOf<ManagedAccountObject>(SecondaryFundingKey);
}

void ManagedAccountObject::setSecondaryFunding(ManagedAccountObject *account)
{
    setToOneOf(SecondaryFundingKey, account);
}

void ManagedAccountObject::setDefaultOrder()
{
    ManagedPaymentSourceObject::setDefaultOrder();
    setNextDate(CalendarDay::addMonthsClamped(CalendarDay::firstOfMonth(Clock::today()), 1));
    ensurePrimaryBudget();
}

bool ManagedAccountObject::addDefaultEnvelope()
{
    if (!context())
        return false;
    auto *budget = dynamic_cast<ManagedBudgetObject *>(context()->insertNewObject(DataModel::Budget));
    if (!budget)
        return false;
    budget->setName(PrimaryBudgetName);
    budget->setPrimaryEnvelope(true);
    addEnvelopesObject(budget);
    budget->createOrder();
    return true;
}

bool ManagedAccountObject::ensurePrimaryBudget()
{
    if (primaryBudget())
        return false;
    return envelopes().isEmpty() ? addDefaultEnvelope() : promoteLowestBudget();
}

bool ManagedAccountObject::promoteLowestBudget()
{
    ManagedBudgetObject *chosen = nullptr;
    for (ManagedBudgetObject *budget : sortedEnvelopes())
        if (!budget->isDeleted() && !budget->isArchivedObject()) {
            chosen = budget;
            break;
        }
    if (!chosen && !sortedEnvelopes().isEmpty())
        chosen = sortedEnvelopes().first();
    if (!chosen)
        return false;
    if (chosen->isArchivedObject())
        chosen->setArchived(false);
    chosen->setPrimaryEnvelope(true);
    recalculateAuditedBalance();
    if (DocumentServices *owner = document())
        owner->displaySheetWith(QStringLiteral("Warning"),
                                QStringLiteral("%1 had no primary budget. %2 is now its primary budget.")
                                    .arg(name(), chosen->name()));
    return true;
}

void ManagedAccountObject::setUpFetched()
{
    ManagedPaymentSourceObject::setUpFetched();
    if (isMissing(LiquidKey))
        setPrimitive(LiquidKey, true);
    if (isMissing(OverdraftAprKey))
        setPrimitive(OverdraftAprKey, QVariant::fromValue(Decimal()));
}

// ---- class operations ----

QStringList ManagedAccountObject::exportHeaders() const
{
    return {QStringLiteral("Account"),         QStringLiteral("Balance"),
            QStringLiteral("Minimum Balance"), QStringLiteral("Liquid Account"),
            QStringLiteral("Interest Rate"),   QStringLiteral("Annual Fee")};
}

Decimal ManagedAccountObject::totalFundsInContext(ObjectContext *context)
{
    Decimal total;
    if (!context)
        return total;
    for (ManagedObject *object : retrieveEntitiesNamed(DataModel::Account, *context)) {
        auto *account = static_cast<ManagedAccountObject *>(object);
        if (!account->isArchivedObject())
            total += account->balance();
    }
    return total;
}

int ManagedAccountObject::negativeAccountBalancesForAccounts(const QList<ManagedAccountObject *> &accounts)
{
    int count = 0;
    for (ManagedAccountObject *account : accounts)
        if (account->balance().isNegative())
            ++count;
    return count;
}

// ---- payment source ----

ManagedEnvelopeObject *ManagedAccountObject::primaryEnvelope() const
{
    if (ManagedBudgetObject *primary = primaryBudget())
        return primary;
    if (envelopes().isEmpty() || isDeleted())
        return nullptr;
    throw DebtBudgetException(
        QStringLiteral("No defined account budget. Please contact Tarnwick Software for assistance."));
}

QList<ManagedBudgetObject *> ManagedAccountObject::sortedEnvelopes() const
{
    QList<ManagedBudgetObject *> budgets = envelopes();
    std::stable_sort(
        budgets.begin(), budgets.end(),
        [](const ManagedBudgetObject *a, const ManagedBudgetObject *b) { return a->order() < b->order(); });
    return budgets;
}

bool ManagedAccountObject::usingLedger() const
{
    for (ManagedBudgetObject *budget : envelopes())
        if (!budget->associatedTransactions().isEmpty())
            return true;
    return false;
}

Decimal ManagedAccountObject::outstandingDebt() const
{
    Decimal total;
    for (ManagedDebtObject *debt : debts())
        total += debt->balance();
    return total;
}

// ---- money movements ----

void ManagedAccountObject::deposit(const Decimal &amount, const QDate &date)
{
    const Decimal updated = balance() + amount;
    setBalance(updated);
    saveBalance(updated, date);
}

void ManagedAccountObject::withdraw(const Decimal &amount, const QDate &date)
{
    const Decimal before = balance();
    const Decimal updated = before - amount;
    if (updated < minimumBalance()) {
        const QVariant asked = QVariant::fromValue(amount);
        throw OutOfMoneyException(
            QStringLiteral("Your account is overdrawn"),
            {{QStringLiteral("accountBalance"), QVariant::fromValue(before)},
             {QStringLiteral("withdrawal"), asked},
             {QStringLiteral("withdraw"), asked},
             {QStringLiteral("amount"), QVariant::fromValue(minimumBalance() - updated)},
             {QStringLiteral("date"), date}});
    }
    setBalance(updated);
    saveBalance(updated, date);
}

void ManagedAccountObject::transfer(const Decimal &amount, ManagedAccountObject *other, const QDate &date)
{
    if (!other || other == this)
        return;
    withdraw(amount, date);
    other->deposit(amount, date);
}

Decimal ManagedAccountObject::availableFunds()
{
    const Decimal present = balance();
    return present > minimumBalance() ? present - minimumBalance() : Decimal();
}

Decimal ManagedAccountObject::availableFundsForMinimumPayment(const Decimal &amount)
{
    if (balance() < minimumBalance())
        return amount;
    return std::max(availableFunds(), amount);
}

Decimal ManagedAccountObject::interest()
{
    const Decimal principal = balance();
    const Decimal rate = principal.isNegative() ? overdraftApr() : apr();
    if (rate.isZero() || principal.isZero() || multiplierForCompounding().isZero())
        return {};
    return interestFromCompoundingPrincipal(principal, rate, aprCompounding());
}

Decimal ManagedAccountObject::monthlyFee() const
{
    return (annualFee() / Decimal(12)).roundedToCents();
}

bool ManagedAccountObject::canSetReportVisibility() const
{
    return !monthlyFee().isZero() || !const_cast<ManagedAccountObject *>(this)->interest().isZero();
}

// ---- balance history ----

void ManagedAccountObject::saveBalance(const std::optional<Decimal> &balance, const QDate &date)
{
    if (!balance)
        return;
    if (futureImperfect()) {
        setFutureImperfect(false);
        // After a rollback the saved days at or past this one describe a future that was undone.
        while (!m_balanceOnDate.isEmpty() && !(m_balanceOnDate.lastKey() < date))
            m_balanceOnDate.erase(std::prev(m_balanceOnDate.end()));
    }
    m_balanceOnDate.insert(date, *balance);
}

void ManagedAccountObject::restoreBalanceFromBeforeDate(const QDate &date)
{
    auto it = m_balanceOnDate.lowerBound(date);
    if (it == m_balanceOnDate.begin())
        return;
    setBalance(std::prev(it).value());
}

void ManagedAccountObject::resetBalanceHistory()
{
    m_balanceOnDate.clear();
}

// ---- budgets ----

void ManagedAccountObject::addEnvelopesObject(ManagedBudgetObject *budget)
{
    if (!budget || !context())
        return;
    context()->processPendingChanges();
    UndoManager *undo = context()->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    startObserving(budget);
    addObjectToMany(relationshipIndex(EnvelopesKey), budget);
    if (!undo || (!undo->isUndoing() && !undo->isRedoing()))
        addFundingSourcesForEnvelope(budget);
    if (PaymentSourceProxy *proxy = moneyProxy())
        proxy->updateValueForKey(MoneyProxy::EnvelopesByProxyKey);
    budget->recalculateAuditedBalance();
    if (undo)
        undo->endUndoGrouping();
}

void ManagedAccountObject::removeEnvelopesObject(ManagedBudgetObject *budget)
{
    if (!budget || !context())
        return;
    context()->processPendingChanges();
    UndoManager *undo = context()->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    stopObserving(budget);
    removeObjectFromMany(relationshipIndex(EnvelopesKey), budget);
    if (!undo || (!undo->isUndoing() && !undo->isRedoing()))
        removeFundingSourcesForEnvelope(budget);
    if (PaymentSourceProxy *proxy = moneyProxy())
        proxy->updateValueForKey(MoneyProxy::EnvelopesByProxyKey);
    recalculateAuditedBalance();
    if (undo)
        undo->endUndoGrouping();
}

void ManagedAccountObject::addFundingSourcesForEnvelope(ManagedBudgetObject *budget)
{
    // Every income of the account opens a funding source for the budget.
    for (ManagedIncomeObject *income : incomes())
        income->addFundingSourceForEnvelope(budget);
}

void ManagedAccountObject::removeFundingSourcesForEnvelope(ManagedBudgetObject *budget)
{
    for (ManagedIncomeObject *income : incomes())
        income->removeFundingSourceForEnvelope(budget);
}

namespace {
const QStringList &watchedBudgetKeys()
{
    static const QStringList keys{QStringLiteral("adjustingBalance"), QStringLiteral("archived")};
    return keys;
}
} // namespace

void ManagedAccountObject::startObserving(ManagedCorvalenObject *object)
{
    if (inReportMode() || !object || object->observer() == this)
        return;
    ManagedPaymentSourceObject::startObserving(object);
    observeObject(object, watchedBudgetKeys());
}

void ManagedAccountObject::stopObserving(ManagedCorvalenObject *object)
{
    if (inReportMode() || !object || object->observer() != this)
        return;
    stopObservingObject(object);
    ManagedPaymentSourceObject::stopObserving(object);
}

void ManagedAccountObject::observeValueForKeyPath(const QString &, Observable *object, const ValueChange &)
{
    auto *budget = dynamic_cast<ManagedBudgetObject *>(object);
    if (budget && budget->account() == this)
        updateValueForKeys({EnvelopesKey.name(), AdjustingBalanceKey});
}

// ---- archiving, naming, presentation ----

bool ManagedAccountObject::canBeArchivedWithReason(QString *reason) const
{
    for (const PropertyKey *key :
         {&ExpensesKey, &DebtsKey, &IncomesKey, &TransfersFromKey, &TransfersToKey}) {
        for (ManagedObject *item : toMany(relationshipIndex(*key))) {
            if (static_cast<ManagedCorvalenObject *>(item)->isArchivedObject())
                continue;
            if (reason)
                *reason = QStringLiteral("Cannot archive %1: Please clear associated %2 first")
                              .arg(name(), key->name());
            return false;
        }
    }
    return true;
}

void ManagedAccountObject::setArchived(bool archived)
{
    if (context())
        context()->processPendingChanges();
    UndoManager *undo = context() ? context()->undoManager() : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    ManagedPaymentSourceObject::setArchived(archived);
    if (archived)
        for (const PropertyKey *key :
             {&ExpensesKey, &DebtsKey, &IncomesKey, &TransfersFromKey, &TransfersToKey})
            for (ManagedObject *item : toMany(relationshipIndex(*key)))
                static_cast<ManagedCorvalenObject *>(item)->setArchived(true);
    if (undo)
        undo->endUndoGrouping();
}

void ManagedAccountObject::setName(const QString &name)
{
    ManagedPaymentSourceObject::setName(name);
    if (DocumentServices *owner = document())
        owner->setChartsMayNeedRefresh(true);
    ImageWindow::revealForName(name, ImageWindow::ItemPicture);
}

QString ManagedAccountObject::tooltip() const
{
    auto *self = const_cast<ManagedAccountObject *>(this);
    const Decimal present = self->balance();
    if (present.isNegative())
        return QStringLiteral("This account is overdrawn");
    if (present < minimumBalance())
        return QStringLiteral("This acount has dropped below its minimum balance of %1")
            .arg(CurrencyFormatter::shared().format(minimumBalance()));
    return ManagedPaymentSourceObject::tooltip();
}

std::optional<QColor> ManagedAccountObject::rowColorAtIndex(int row, bool inOutlineView) const
{
    const Decimal present = const_cast<ManagedAccountObject *>(this)->balance();
    if (present.isNegative())
        return ColorPalette::invalidColorAtIndex(row);
    if (present < minimumBalance())
        return ColorPalette::warningColorAtIndex(row);
    return ManagedPaymentSourceObject::rowColorAtIndex(row, inOutlineView);
}

bool ManagedAccountObject::validateSecondaryFunding(QVariant &value, Error *error)
{
    if (value.value<ManagedObject *>() != this)
        return true;
    Error::errorByAppendingMessage(
        QStringLiteral("Bank accounts cannot have themselves as their own secondary account"), error);
    return false;
}

bool ManagedAccountObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    if (key == SecondaryFundingKey.name() && !validateSecondaryFunding(value, error))
        return false;
    return ManagedPaymentSourceObject::validateValue(value, key, error);
}

void ManagedAccountObject::setValue(const QVariant &value, const QString &key)
{
    if (key == NameKey.name()) {
        setName(value.toString());
        return;
    }
    ManagedPaymentSourceObject::setValue(value, key);
}

QVariant ManagedAccountObject::value(const QString &key) const
{
    if (key == QLatin1String("account"))
        return QVariant::fromValue(static_cast<ManagedObject *>(const_cast<ManagedAccountObject *>(this)));
    return ManagedPaymentSourceObject::value(key);
}

// ---- records ----

QString ManagedAccountObject::qifString() const
{
    const Decimal present = const_cast<ManagedAccountObject *>(this)->balance();
    return QStringLiteral("!Account\nTBank\nN%1\n/%2\n$%3\n^\n")
        .arg(TransactionRecord::qifField(name()), QifDateFormatter::format(Clock::today()),
             present.toString());
}

QStringList ManagedAccountObject::exportColumns() const
{
    auto *self = const_cast<ManagedAccountObject *>(this);
    const CurrencyFormatter &currency = CurrencyFormatter::shared();
    // The rate is kept as a percentage; the formatter takes a fraction.
    return {name(),
            currency.format(self->balance()),
            currency.format(minimumBalance()),
            liquid() ? QStringLiteral("Yes") : QStringLiteral("No"),
            PercentFormatter::shared().format(apr() / Decimal(100)),
            currency.format(annualFee())};
}

QList<QStringList> ManagedAccountObject::exportRows() const
{
    QList<QStringList> rows{exportColumns()};
    const CurrencyFormatter &currency = CurrencyFormatter::shared();
    for (ManagedBudgetObject *budget : sortedEnvelopes())
        rows.append({budget->combinedName(), currency.format(budget->balance()), QString(), QString(),
                     QString(), QString()});
    return rows;
}

// ---- the simulation contract ----

namespace {
// The platform's plain green and red, as incomes and expenses show theirs.
const QColor Green = ColorAdditions::greenColor();
const QColor Red = ColorAdditions::redColor();
} // namespace

void ManagedAccountObject::prepForROC()
{
    if (!inReportMode())
        return;
    if (ManagedBudgetObject *primary = primaryBudget())
        setBalance(primary->auditedBalance().value_or(Decimal()));
}

void ManagedAccountObject::initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options)
{
    ManagedPaymentSourceObject::initializeForReportWithSortOrder(sortOrder, options);
    if (!inReportMode())
        return;
    if (sortOrder != -1)
        prepForROC();
    for (ManagedBudgetObject *budget : envelopes())
        budget->initializeForReport(sortOrder, options);
    resetBalanceHistory();
    m_balanceOnDate.insert(CalendarDay::distantPast(), balance());
}

void ManagedAccountObject::applyInterestAndFeeAndRecordInto(QVariantMap &row)
{
    const Decimal before = balance();
    const Decimal earned = interest();
    const Decimal interim = before + earned;
    row.insert(QStringLiteral("interest"), QVariant::fromValue(earned));
    row.insert(QStringLiteral("interestColor"), earned.isNegative() ? Red : Green);
    row.insert(QStringLiteral("interimBalance"), QVariant::fromValue(interim));
    const Decimal fee = monthlyFee();
    const Decimal final = interim - fee;
    if (fee.isPositive()) {
        row.insert(QStringLiteral("amount"), QVariant::fromValue(fee));
        row.insert(QStringLiteral("amountColor"), Red);
    }
    row.insert(QStringLiteral("finalBalance"), QVariant::fromValue(final));
    row.insert(QStringLiteral("accountFinalBalance"), QVariant::fromValue(final));
    // An account already below its minimum keeps paying; only the step that crosses it raises.
    if (before >= minimumBalance() && final < minimumBalance()) {
        const QVariant asked = QVariant::fromValue(fee);
        throw OutOfMoneyException(QStringLiteral("Your account is overdrawn"),
                                  {{QStringLiteral("accountBalance"), QVariant::fromValue(before)},
                                   {QStringLiteral("withdrawal"), asked},
                                   {QStringLiteral("withdraw"), asked},
                                   {QStringLiteral("amount"), QVariant::fromValue(minimumBalance() - final)},
                                   {QStringLiteral("date"), row.value(QStringLiteral("date"))}});
    }
    setBalance(final);
}

ActionObject::ReportRows ManagedAccountObject::performActionOnDate(const QDate &date, int,
                                                                   const QVariantMap &options)
{
    const QVariant start = QVariant::fromValue(balance());
    QVariantMap row{{QStringLiteral("date"), date},
                    {QStringLiteral("account"), name()},
                    {QStringLiteral("nameLookup"), name()},
                    {QStringLiteral("event"), eventName()},
                    {QStringLiteral("originalEvent"), eventName()},
                    {QStringLiteral("startBalance"), start},
                    {QStringLiteral("accountStartBalance"), start},
                    {QStringLiteral("isDebt"), false},
                    {QStringLiteral("isVisible"), true},
                    {QStringLiteral("entity"), entityName()}};
    if (const QVariant unmapped = options.value(QStringLiteral("unmappedEventDate")); unmapped.isValid())
        row.insert(QStringLiteral("unmappedEventDate"), unmapped);
    applyInterestAndFeeAndRecordInto(row);
    const Decimal before = start.value<Decimal>();
    const Decimal after = row.value(QStringLiteral("finalBalance")).value<Decimal>();
    if (before == after)
        return {};
    row.insert(after < before ? QStringLiteral("isExpense") : QStringLiteral("isIncome"), true);
    return {row};
}

QDate ManagedAccountObject::advanceToNextDateWithOptions(const QVariantMap &options)
{
    if (inReportMode())
        saveBalance(balance(), nextDate());
    return ManagedPaymentSourceObject::advanceToNextDateWithOptions(options);
}

QDate ManagedAccountObject::rollbackToLastDate()
{
    const QDate date = ManagedPaymentSourceObject::rollbackToLastDate();
    if (inReportMode()) {
        restoreBalanceFromBeforeDate(date);
        setFutureImperfect(true);
    }
    return date;
}

QDate ManagedAccountObject::rollbackToBeforeDate(const QDate &date)
{
    const QDate result = ManagedPaymentSourceObject::rollbackToBeforeDate(date);
    if (inReportMode()) {
        restoreBalanceFromBeforeDate(date);
        setFutureImperfect(true);
    }
    return result;
}

AdvancingRows ManagedAccountObject::advancingCallbackWithDateInfo(const DateInfo &dateInfo)
{
    QVariantMap row{
        {AdvancingProxyDictionary::ObjectKey, QVariant::fromValue(static_cast<ManagedObject *>(this))},
        {AdvancingProxyDictionary::DateKey, dateInfo.date},
        {AdvancingProxyDictionary::AccountKey, name()},
        {AdvancingProxyDictionary::AmountKey, QVariant::fromValue(interest() - monthlyFee())},
        {AdvancingProxyDictionary::EventKey, QStringLiteral("Interest and Fees")},
        {AdvancingProxyDictionary::ColorKey, Green},
        {AdvancingProxyDictionary::CreditKey, true}};
    return {AdvancingProxyDictionary::proxyDictionaryWithDictionary(row)};
}

QDate ManagedAccountObject::lastIncomeDateBefore(const QDate &date)
{
    const QDate income = lastDateBefore(date, DataModel::Income, this, context());
    const QDate transfer =
        lastDateBefore(date, DataModel::Transfer, this, context(), QStringLiteral("toAccount"));
    if (!(income < transfer))
        return income;
    return transfer != date ? transfer : income;
}

bool ManagedAccountObject::cannotAccrue()
{
    if (!apr().isZero() || !annualFee().isZero())
        return false;
    if (overdraftApr().isZero())
        return true;
    // At load the budgets may not have woken yet, so their ledgers are read directly.
    Decimal ledger;
    for (ManagedBudgetObject *budget : envelopes())
        if (!budget->isArchivedObject())
            ledger += budget->auditedBalanceForTransactions(budget->associatedTransactions())->balance;
    return !ledger.isNegative();
}

void ManagedAccountObject::awakeFromFetch()
{
    ManagedPaymentSourceObject::awakeFromFetch();
    // An account that can neither earn, owe nor pay skips its past months instead of offering
    // rows of nothing; one that can keeps them for the advance sheet.
    if (archived() || !cannotAccrue())
        return;
    const QDate today = Clock::today();
    for (int round = 0; round < MaximumCatchUpOccurrences && nextDate().isValid() && nextDate() <= today;
         ++round)
        advanceToNextDate();
}
