#include "finance/ManagedIncomeObject.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedFundingSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "foundation/DataModel.h"
#include "platform/CurrencyFormatter.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"

QString ManagedIncomeObject::entityName()
{
    return DataModel::Income;
}

ManagedAccountObject *ManagedIncomeObject::account() const
{
    return toOneOf<ManagedAccountObject>(AccountKey);
}

void ManagedIncomeObject::setAccount(ManagedAccountObject *account)
{
    setToOneOf(AccountKey, account);
}

void ManagedIncomeObject::moveToAccount(ManagedAccountObject *account)
{
    ManagedAccountObject *old = this->account();
    if (account == old)
        return;
    if (!context()) {
        setAccount(account);
        return;
    }
    context()->processPendingChanges();
    UndoManager *undo = context()->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    try {
        if (old)
            removeFundingSourcesForAccount(old);
        setAccount(account);
        if (account)
            addFundingSourcesForAccount(account);
    } catch (...) {
        if (undo)
            undo->endUndoGrouping();
        throw;
    }
    if (undo)
        undo->endUndoGrouping();
}

QList<ManagedFundingSourceObject *> ManagedIncomeObject::fundingSources() const
{
    return toManyOf<ManagedFundingSourceObject>(FundingSourcesKey);
}

void ManagedIncomeObject::setAmount(const Decimal &amount)
{
    const Decimal delta = amount - this->amount();
    if (delta > Decimal()) {
        if (ManagedFundingSourceObject *reservoir = defaultFundingSource())
            reservoir->setAmount(reservoir->amount() + delta, false);
    } else if (delta < Decimal()) {
        Decimal need = -delta;
        for (ManagedFundingSourceObject *source : sortedFundingSources()) {
            const Decimal held = source->amount();
            if (held >= need) {
                source->setAmount(held - need, false);
                break;
            }
            need -= held;
            source->setAmount(Decimal(), false);
        }
    }
    MonthlyObject::setAmount(amount);
}

ManagedFundingSourceObject *ManagedIncomeObject::defaultFundingSource() const
{
    for (ManagedFundingSourceObject *source : fundingSources())
        if (source->primaryEnvelope())
            return source;
    return nullptr;
}

QList<ManagedFundingSourceObject *> ManagedIncomeObject::sortedFundingSources() const
{
    QList<ManagedFundingSourceObject *> sources = fundingSources();
    ManagedFundingSourceObject::sortInFundingOrder(sources);
    return sources;
}

ManagedFundingSourceObject *
ManagedIncomeObject::fundingSourceForEnvelope(const ManagedBudgetObject *budget) const
{
    for (ManagedFundingSourceObject *source : fundingSources())
        if (source->envelope() == budget)
            return source;
    return nullptr;
}

void ManagedIncomeObject::addFundingSourceForEnvelope(ManagedBudgetObject *budget)
{
    if (!budget || !context() || fundingSourceForEnvelope(budget))
        return;
    auto *source = dynamic_cast<ManagedFundingSourceObject *>(
        context()->insertNewObject(ManagedFundingSourceObject::entityName()));
    source->setEnvelope(budget);
    addObject(source, FundingSourcesKey.name());
    if (budget->primaryEnvelope())
        source->setAmount(amount());
}

void ManagedIncomeObject::removeFundingSourceForEnvelope(ManagedBudgetObject *budget)
{
    for (ManagedFundingSourceObject *source : fundingSources()) {
        if (source->envelope() != budget)
            continue;
        // A non-primary share goes back to the primary budget before the source goes.
        source->setAmount(Decimal());
        removeObject(source, FundingSourcesKey.name());
        if (context())
            context()->deleteObject(source);
    }
}

void ManagedIncomeObject::addFundingSourcesForAccount(ManagedAccountObject *account)
{
    if (!account)
        return;
    for (ManagedBudgetObject *budget : account->envelopes())
        addFundingSourceForEnvelope(budget);
}

void ManagedIncomeObject::removeFundingSourcesForAccount(ManagedAccountObject *account)
{
    // The funding sources being moved away are this income's, whatever account is named.
    ManagedAccountObject *current = this->account() ? this->account() : account;
    if (!current)
        return;
    for (ManagedBudgetObject *budget : current->envelopes())
        removeFundingSourceForEnvelope(budget);
}

QList<QStringList> ManagedIncomeObject::exportRows() const
{
    const QStringList own = exportColumns();
    QList<QStringList> rows{own};
    for (ManagedFundingSourceObject *source : sortedFundingSources()) {
        if (source->amount() == Decimal())
            continue;
        const QString budgetName = source->envelope() ? source->envelope()->name() : QString();
        QStringList row{QStringLiteral("%1 funding %2").arg(name(), budgetName),
                        CurrencyFormatter::shared().format(source->amount())};
        row.append(own.mid(2));
        rows.append(row);
    }
    return rows;
}

void ManagedIncomeObject::setDefaultOrder()
{
    MonthlyObject::setDefaultOrder();
    moveToAccount(ManagedAccountObject::defaultAccountInContext(context()));
}

void ManagedIncomeObject::setValue(const QVariant &value, const QString &key)
{
    if (key == AccountKey.name()) {
        moveToAccount(dynamic_cast<ManagedAccountObject *>(value.value<ManagedObject *>()));
        return;
    }
    MonthlyObject::setValue(value, key);
}

bool ManagedIncomeObject::isCurrentTransaction(const ManagedTransactionObject &transaction) const
{
    return MonthlyObject::isCurrentTransaction(transaction) && transaction.type() == 0;
}

AdvancingRows ManagedIncomeObject::advancingCallbackWithDateInfo(const DateInfo &dateInfo)
{
    return advancingRowWithDateInfo(dateInfo, QColor(Qt::green), true);
}
