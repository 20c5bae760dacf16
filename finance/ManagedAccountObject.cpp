#include "finance/ManagedAccountObject.h"

#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedTransferObject.h"
#include "finance/PaymentSourceProxy.h"
#include "finance/TransactionRecord.h"
#include "finance/UndoGroup.h"
#include "foundation/DataModel.h"
#include "foundation/DocumentServices.h"
#include "foundation/ImageWindow.h"
#include "foundation/colors/ColorPalette.h"
#include "platform/CalendarDay.h"
#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "platform/DebtBudgetException.h"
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

// ---- budgets ----

void ManagedAccountObject::addEnvelopesObject(ManagedBudgetObject *budget)
{
    if (!budget || !context())
        return;
    UndoGroup group(context());
    const UndoManager *undo = context()->undoManager();
    startObserving(budget);
    addObjectToMany(relationshipIndex(EnvelopesKey), budget);
    if (!undo || (!undo->isUndoing() && !undo->isRedoing()))
        addFundingSourcesForEnvelope(budget);
    if (PaymentSourceProxy *proxy = moneyProxy())
        proxy->updateValueForKey(MoneyProxy::EnvelopesByProxyKey);
    budget->recalculateAuditedBalance();
}

void ManagedAccountObject::removeEnvelopesObject(ManagedBudgetObject *budget)
{
    if (!budget || !context())
        return;
    UndoGroup group(context());
    const UndoManager *undo = context()->undoManager();
    stopObserving(budget);
    removeObjectFromMany(relationshipIndex(EnvelopesKey), budget);
    if (!undo || (!undo->isUndoing() && !undo->isRedoing()))
        removeFundingSourcesForEnvelope(budget);
    if (PaymentSourceProxy *proxy = moneyProxy())
        proxy->updateValueForKey(MoneyProxy::EnvelopesByProxyKey);
    recalculateAuditedBalance();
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
    UndoGroup group(context());
    ManagedPaymentSourceObject::setArchived(archived);
    if (archived)
        for (const PropertyKey *key :
             {&ExpensesKey, &DebtsKey, &IncomesKey, &TransfersFromKey, &TransfersToKey})
            for (ManagedObject *item : toMany(relationshipIndex(*key)))
                static_cast<ManagedCorvalenObject *>(item)->setArchived(true);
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
    using Validator = bool (ManagedAccountObject::*)(QVariant &, Error *);
    static const QHash<QString, Validator> validators{
        {SecondaryFundingKey.name(), &ManagedAccountObject::validateSecondaryFunding},
    };
    if (const Validator validator = validators.value(key); validator && !(this->*validator)(value, error))
        return false;
    return ManagedPaymentSourceObject::validateValue(value, key, error);
}

const KeyTable<ManagedAccountObject> &ManagedAccountObject::keyTable()
{
    using Account = ManagedAccountObject;
    static const KeyTable<Account> table{
        {NameKey.name(), nullptr, [](Account &a, const QVariant &v) { a.setName(v.toString()); }, false},
        {QStringLiteral("account"),
         [](const Account &a) {
             return QVariant::fromValue(static_cast<ManagedObject *>(const_cast<Account *>(&a)));
         },
         nullptr, true},
    };
    return table;
}

void ManagedAccountObject::setValue(const QVariant &value, const QString &key)
{
    if (!keyTable().write(*this, value, key))
        ManagedPaymentSourceObject::setValue(value, key);
}

QVariant ManagedAccountObject::value(const QString &key) const
{
    QVariant result;
    if (keyTable().read(*this, key, result))
        return result;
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
