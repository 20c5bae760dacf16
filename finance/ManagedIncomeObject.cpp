/*
 * Splits an income among the budgets of its account and plays its occurrences in a run. Outside a
 * run, changes of amount or account adjust the funding sources so that the shares follow the
 * income. In a run, performActionOnDate deposits the whole amount first, then asks grantedFunding
 * what each non-zero share may give and has fundingRow withdraw it and build the report row. The
 * primary budget comes last, because its row also shows what capped budgets could not take. Grants
 * recorded on the funding sources let a day be played again with the same figures, and they are
 * cleared when a run is set up.
 */
#include "finance/ManagedIncomeObject.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedFundingSourceObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/ReportRowBuilder.h"
#include "finance/UndoGroup.h"
#include "foundation/DataModel.h"
#include "foundation/colors/ColorAdditions.h"
#include "platform/CurrencyFormatter.h"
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

// The old funding sources go before the account changes, because removeFundingSourcesForAccount
// looks at the income's current account before its argument; after the switch it would walk the
// new account's budgets. Without a context no funding sources can be inserted or deleted, so just
// the relation is set.
void ManagedIncomeObject::moveToAccount(ManagedAccountObject *account)
{
    ManagedAccountObject *old = this->account();
    if (account == old)
        return;
    if (!context()) {
        setAccount(account);
        return;
    }
    UndoGroup group(context());
    if (old)
        removeFundingSourcesForAccount(old);
    setAccount(account);
    if (account)
        addFundingSourcesForAccount(account);
}

QList<ManagedFundingSourceObject *> ManagedIncomeObject::fundingSources() const
{
    return toManyOf<ManagedFundingSourceObject>(FundingSourcesKey);
}

// A raise goes wholly to the primary budget's share, and a cut empties shares in funding order.
// Cutting 1000 to 300 with shares of 600, 250 and 150 needs 700: the first drops to 0, the
// remaining 100 takes the second to 150, and 0 + 150 + 150 is 300 again. The shares are set with
// `automatically` false, since rebalancing among themselves would undo the change. The income's
// own amount is stored last because the delta depends on the old one.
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

// Returns null when no source belongs to a primary budget, so callers have to check before using
// the reservoir.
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
    // A budget that already has a source is left alone, so adding an account's budgets again
    // creates no duplicates and keeps the shares as they are.
    if (!budget || !context() || fundingSourceForEnvelope(budget))
        return;
    auto *source = dynamic_cast<ManagedFundingSourceObject *>(
        context()->insertNewObject(ManagedFundingSourceObject::entityName()));
    // The budget is set before the amount because setAmount asks it whether the share is primary.
    // A primary share takes the full income without drawing on the others.
    source->setEnvelope(budget);
    addObject(source, FundingSourcesKey.name());
    if (budget->primaryEnvelope())
        source->setAmount(amount());
}

void ManagedIncomeObject::removeFundingSourceForEnvelope(ManagedBudgetObject *budget)
{
    // The list is returned by value, so removing from the relation does not disturb the loop. It
    // goes on after a match, so a second source for the same budget would be removed too.
    for (ManagedFundingSourceObject *source : fundingSources()) {
        if (source->envelope() != budget)
            continue;
        // A non-primary share goes back to the primary budget before the source goes.
        source->setAmount(Decimal());
        // Detached only after its amount is zeroed, since setAmount reaches the primary share
        // through the source's income. A share of 200 beside a primary 800 leaves the primary at
        // 1000.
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
        // Name and amount replace the first two of the income's own columns and the rest is copied
        // from index 2, so this relies on exportColumns starting with those two.
        row.append(own.mid(2));
        rows.append(row);
    }
    return rows;
}

void ManagedIncomeObject::setDefaultOrder()
{
    MonthlyObject::setDefaultOrder();
    // Uses moveToAccount rather than setAccount so that the income also gets funding sources for
    // the default account's budgets.
    moveToAccount(ManagedAccountObject::defaultAccountInContext(context()));
}

const KeyTable<ManagedIncomeObject> &ManagedIncomeObject::keyTable()
{
    using I = ManagedIncomeObject;
    static const KeyTable<I> table{
        // Moving to another account moves the budget funding with it.
        {AccountKey.name(), nullptr,
         [](I &i, const QVariant &v) {
             // A value that holds no account casts to null, which moves the income to no account
             // at all.
             i.moveToAccount(dynamic_cast<ManagedAccountObject *>(v.value<ManagedObject *>()));
         },
         false},
    };
    return table;
}

void ManagedIncomeObject::setValue(const QVariant &value, const QString &key)
{
    if (!keyTable().write(*this, value, key))
        MonthlyObject::setValue(value, key);
}

bool ManagedIncomeObject::isCurrentTransaction(const ManagedTransactionObject &transaction) const
{
    // Narrows the base class match to deposits, so a withdrawal that otherwise fits is not taken
    // for this income.
    return MonthlyObject::isCurrentTransaction(transaction) && transaction.type() == TransactionType::Deposit;
}

AdvancingRows ManagedIncomeObject::advancingCallbackWithDateInfo(const DateInfo &dateInfo)
{
    return advancingRowWithDateInfo(dateInfo, QColor(Qt::green), true);
}

// ---- in a run ----

namespace {
const QString ReserveEvent = QStringLiteral("Reserving funds for debts and expenses");
const QString IncomeEntity = QStringLiteral("Income");
} // namespace

Decimal ManagedIncomeObject::getBalance()
{
    return account() ? account()->balance() : Decimal();
}

void ManagedIncomeObject::depositFundsOnDate(const QDate &date)
{
    if (ManagedAccountObject *into = account())
        into->deposit(amount(), date);
}

void ManagedIncomeObject::initializeForReportWithSortOrder(int sortOrder, const QVariantMap &options)
{
    // Grants left from an earlier run would make grantedFunding answer from the record for the
    // same dates and leave the budget's room unreduced.
    MonthlyObject::initializeForReportWithSortOrder(sortOrder, options);
    // The budgets start the run with a fresh room; what was granted before belongs to no run.
    for (ManagedFundingSourceObject *source : fundingSources())
        source->clearGrants();
}

// The first row is the deposit, followed by the funding rows. Balances are read on both sides of
// depositFundsOnDate, so that call has to stay between the two blocks that set them. Without an
// account the rows are still produced, just without balances.
ActionObject::ReportRows ManagedIncomeObject::performActionOnDate(const QDate &date, int,
                                                                  const QVariantMap &options)
{
    ManagedAccountObject *into = account();
    ReportRowBuilder deposit;
    deposit.set(QStringLiteral("date"), date)
        .set(QStringLiteral("account"), accountName())
        .set(QStringLiteral("event"), eventName())
        .set(QStringLiteral("originalEvent"), eventName())
        .set(QStringLiteral("amount"), amount())
        .set(QStringLiteral("amountColor"), QVariant(ColorAdditions::greenColor()))
        .set(QStringLiteral("isDebt"), false)
        .set(QStringLiteral("isIncome"), true)
        .set(QStringLiteral("isVisible"), true)
        .set(QStringLiteral("entity"), IncomeEntity)
        .set(QStringLiteral("nameLookup"), name())
        .unmappedEventDateFrom(options);
    if (into)
        deposit.set(QStringLiteral("startBalance"), into->balance())
            .set(QStringLiteral("accountStartBalance"), into->balance());
    depositFundsOnDate(date);
    if (into)
        deposit.set(QStringLiteral("finalBalance"), into->balance())
            .set(QStringLiteral("accountFinalBalance"), into->balance());
    ReportRows rows{deposit.row()};

    Decimal surplus;
    bool fundedOther = false;
    const QList<ManagedFundingSourceObject *> sources = sortedFundingSources();
    // Walks the funding order backwards so that the surplus is complete when the primary share is
    // reached. For an income of 1000 with shares of 500 primary, 200 and 300, where the last has
    // room for 100, the surplus is 200 and the reserve row shows 700; 100 + 200 + 700 is the whole
    // income.
    for (auto it = sources.crbegin(); it != sources.crend(); ++it) {
        ManagedFundingSourceObject *source = *it;
        if (source->amount().isZero())
            continue;
        Decimal granted = grantedFunding(source, date, &surplus);
        // A full budget gets no row and does not count as funded, so if no other budget received
        // money the reserve row is left out as well. Money not granted is not withdrawn and stays
        // in the account either way.
        if (granted.isZero())
            continue;
        const bool primary = source->primaryEnvelope();
        // The reserve row only makes sense next to the funding of another budget.
        if (primary && !fundedOther)
            continue;
        if (primary)
            granted += surplus;
        rows.append(fundingRow(source, granted, date, options));
        fundedOther = true;
    }
    return rows;
}

// Returns what the share may give and adds the refused part to `surplus`, so granted and refused
// together equal the share. Budgets whose cap type is not 1 get the full share and nothing is
// recorded for them.
Decimal ManagedIncomeObject::grantedFunding(ManagedFundingSourceObject *source, const QDate &date,
                                            Decimal *surplus) const
{
    const Decimal asked = source->amount();
    ManagedBudgetObject *budget = source->envelope();
    if (!budget || budget->capType() != 1)
        return asked;
    // Must come before the room is read: the first pass already reduced it, and granting again
    // would use the cap twice.
    if (const std::optional<Decimal> recorded = source->grantOnDate(date)) {
        // A re-run of the day gives what the first run gave, and reserves what it reserved.
        *surplus += asked - *recorded;
        return *recorded;
    }
    // No value means no limit. With room for 100, a first income asking 80 gets it and leaves 20;
    // a second one asking 50 that day gets 20 and adds 30 to its surplus.
    const std::optional<Decimal> room = budget->lastAvailableFunds();
    const Decimal give = room && *room < asked ? *room : asked;
    source->recordGrant(give, date);
    budget->capAmount(give, date);
    if (room)
        budget->setLastAvailableFunds(*room - give);
    *surplus += asked - give;
    return give;
}

QVariantMap ManagedIncomeObject::fundingRow(ManagedFundingSourceObject *source, const Decimal &amount,
                                            const QDate &date, const QVariantMap &options)
{
    ManagedAccountObject *into = account();
    const bool primary = source->primaryEnvelope();
    ReportRowBuilder row;
    // The start balance is taken before the withdrawal and the final one after it, so for the
    // primary share both are equal.
    if (into)
        row.set(QStringLiteral("startBalance"), into->balance())
            .set(QStringLiteral("accountStartBalance"), into->balance());
    // The primary budget's share stays in the account: reserving it moves nothing.
    if (!primary && into)
        into->withdraw(amount, date);
    const QString budgetName = source->envelope() ? source->envelope()->name() : QString();
    // `originalEvent` keeps the income's event name while `event` names the funding, and
    // `nameLookup` holds the funding source's identifier where the deposit row holds the income's
    // name.
    row.set(QStringLiteral("date"), date)
        .set(QStringLiteral("account"), accountName())
        .set(QStringLiteral("event"), primary ? ReserveEvent : QStringLiteral("Funding %1").arg(budgetName))
        .set(QStringLiteral("originalEvent"), eventName())
        .set(QStringLiteral("amount"), amount)
        .set(QStringLiteral("amountColor"),
             QVariant(primary ? QColor::fromRgbF(0.5f, 0.5f, 0.5f) : QColor(Qt::black)))
        .set(QStringLiteral("isDebt"), false)
        .set(QStringLiteral("isIncome"), true)
        .set(QStringLiteral("isVisible"), true)
        .set(QStringLiteral("isFunding"), true)
        .set(QStringLiteral("isBudget"), true)
        .set(QStringLiteral("isNotational"), primary)
        .set(QStringLiteral("entity"), IncomeEntity)
        .set(QStringLiteral("nameLookup"), source->name())
        .unmappedEventDateFrom(options);
    if (into)
        row.set(QStringLiteral("finalBalance"), into->balance())
            .set(QStringLiteral("accountFinalBalance"), into->balance());
    return row.row();
}
