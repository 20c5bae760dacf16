#include "StoredRunHousehold.h"

#include "platform/Exception.h"

#include <functional>
#include <gtest/gtest.h>

// Lists, editors, predicates and the run read the model by key; the engine and the panes' code
// read it through the accessors. Both must answer the same for every key a class derives, in the
// states where the accessors apply their rules (nothing owed, no credit, nothing stored).
namespace {

template <class T> struct Read
{
    const char *key;
    std::function<QVariant(T &)> accessor;
};

QVariant money(const Decimal &amount)
{
    return QVariant::fromValue(amount);
}

QVariant money(const std::optional<Decimal> &amount)
{
    return amount ? QVariant::fromValue(*amount) : QVariant();
}

template <class Item> QVariant objects(const QList<Item *> &items)
{
    QVariantList list;
    for (Item *item : items)
        list.append(QVariant::fromValue(static_cast<ManagedObject *>(item)));
    return list;
}

QVariant object(ManagedObject *item)
{
    return QVariant::fromValue(item);
}

// An accessor answers a missing day as an invalid QDate; a key read answers it as no value.
QVariant normalized(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDate>() && !value.toDate().isValid())
        return {};
    return value;
}

bool same(const QVariant &left, const QVariant &right)
{
    const QVariant a = normalized(left);
    const QVariant b = normalized(right);
    const QMetaType decimal = QMetaType::fromType<Decimal>();
    if (a.metaType() == decimal || b.metaType() == decimal)
        return a.metaType() == b.metaType() && a.value<Decimal>() == b.value<Decimal>();
    if (a.metaType() == QMetaType::fromType<QVariantList>() && b.metaType() == a.metaType()) {
        const QVariantList left = a.toList();
        const QVariantList right = b.toList();
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i)
            if (!same(left.at(i), right.at(i)))
                return false;
        return true;
    }
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a == b;
}

std::string shown(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return "Decimal " + value.value<Decimal>().toString().toStdString();
    if (!value.isValid())
        return "(nothing)";
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return "bytes of size " + std::to_string(value.toByteArray().size());
    return std::string(value.typeName()) + " " + value.toString().toStdString();
}

// Either answer, or the exception an answer raised: a key read must fail where its accessor does.
template <class Call> std::optional<QVariant> answerOf(Call &&call)
{
    try {
        return call();
    } catch (const Exception &) {
        return std::nullopt;
    }
}

template <class T>
void expectKeyReadsMatchAccessors(T *item, const std::vector<Read<T>> &reads, const char *state)
{
    for (const Read<T> &read : reads) {
        const auto byKey = answerOf([&] { return item->value(QString::fromLatin1(read.key)); });
        const auto byAccessor = answerOf([&] { return read.accessor(*item); });
        if (!byKey || !byAccessor) {
            EXPECT_EQ(byKey.has_value(), byAccessor.has_value()) << state << ": " << read.key;
            continue;
        }
        EXPECT_TRUE(same(*byKey, *byAccessor)) << state << ": " << read.key << " by key " << shown(*byKey)
                                               << ", by accessor " << shown(*byAccessor);
    }
}

// A household whose balances come from its ledger: an owing loan with escrow, a paid-off loan
// with escrow still set, a card with credit, income, an expense and a transfer.
struct KeyReads : ::testing::Test
{
    KeyReads()
    {
        home.deposit("5000");
        home.income("3000", StoredRunHousehold::FirstDue, QStringLiteral("Salary"));
        owing = home.debt(QStringLiteral("Loan"), "1000", "12", "100");
        owing->setEscrowAmount(Decimal(100));
        paidOff = home.debt(QStringLiteral("Old loan"), "0", "12", "100");
        paidOff->setEscrowAmount(Decimal(100));
        card = home.debt(QStringLiteral("Card"), "250", "24", "25", true);
        card->setCreditLimit(Decimal(1000));
        savings = home.account(QStringLiteral("Savings"), 1);
        food = home.expense(QStringLiteral("Food"), "400", StoredRunHousehold::FirstDue);
        sweep = home.insert<ManagedTransferObject>(DataModel::Transfer, QStringLiteral("Sweep"));
        sweep->setRepeatRuleFields(StoredRunHousehold::monthlyFrom(StoredRunHousehold::FirstDue));
        sweep->setFromAccount(home.checking);
        sweep->setToAccount(savings);
        sweep->setAmount(Decimal(200));
        sweep->setOvertransfer(1);
        savingsGoal = home.budget(home.checking, QStringLiteral("Holiday"), 1);
        home.record(savingsGoal, TransactionType::Deposit, "300", StoredRunHousehold::Opened);
        home.context->processPendingChanges();
    }

    StoredRunHousehold home;
    ManagedDebtObject *owing = nullptr;
    ManagedDebtObject *paidOff = nullptr;
    ManagedDebtObject *card = nullptr;
    ManagedAccountObject *savings = nullptr;
    ManagedExpenseObject *food = nullptr;
    ManagedTransferObject *sweep = nullptr;
    ManagedBudgetObject *savingsGoal = nullptr;
};

} // namespace

TEST_F(KeyReads, DebtKeysAnswerWhatTheAccessorsAnswer)
{
    using D = ManagedDebtObject;
    const std::vector<Read<D>> reads{
        {"escrowAmount", [](D &d) { return money(d.escrowAmount()); }},
        {"balance", [](D &d) { return money(d.balance()); }},
        {"minimumFee", [](D &d) { return money(d.minimumFee()); }},
        {"interestAndFee", [](D &d) { return money(d.interestAndFee()); }},
        {"availableCredit", [](D &d) { return money(d.availableCredit()); }},
        {"dolpScore", [](D &d) { return money(d.dolpScore()); }},
        {"isComplex", [](D &d) { return QVariant(d.isComplex()); }},
        {"lineItems", [](D &d) { return objects(d.sortedEnvelopes()); }},
        {"freeRate", [](D &d) { return money(d.freeRate()); }},
        {"freeMonthlyFee", [](D &d) { return money(d.freeMonthlyFee()); }},
        {"annualFee", [](D &d) { return money(d.annualFee()); }},
        {"creditLimit", [](D &d) { return money(d.creditLimit()); }},
        {"enforcedMinimumPayment", [](D &d) { return money(d.enforcedMinimumPayment()); }},
        {"maximumPayment", [](D &d) { return money(d.maximumPayment()); }},
        {"billingPeriod", [](D &d) { return money(d.billingPeriod()); }},
        {"amountToEndOfMonth", [](D &d) { return money(d.amountToEndOfMonth()); }},
        {"account", [](D &d) { return object(d.account()); }},
        {"purchaseEnvelope", [](D &d) { return object(d.purchaseEnvelope()); }},
        {"adjustingBalance", [](D &d) { return money(d.adjustingBalance()); }},
        {"auditedBalance", [](D &d) { return money(d.auditedBalance()); }},
        {"associatedTransactions",
         [](D &d) {
             return objects(d.associatedTransactions().value_or(QList<ManagedTransactionObject *>()));
         }},
        {"percentageOfTotalToolTip", [](D &d) { return QVariant(d.percentageOfTotalToolTip()); }},
        {"percentageOfTotalIncomeToolTip", [](D &d) { return QVariant(d.percentageOfTotalIncomeToolTip()); }},
        {"percentageOfCashOutputToolTip", [](D &d) { return QVariant(d.percentageOfCashOutputToolTip()); }},
        {"percentageOfAvailableCreditToolTip",
         [](D &d) { return QVariant(d.percentageOfAvailableCreditToolTip()); }},
        {"percentageOfTotalCreditToolTip", [](D &d) { return QVariant(d.percentageOfTotalCreditToolTip()); }},
        {"percentageOfTotalAsImageData", [](D &d) { return QVariant(d.percentageOfTotalAsImageData()); }},
        {"percentageOfAvailableCredit", [](D &d) { return QVariant(d.percentageOfAvailableCredit()); }},
        {"percentageOfTotalCredit", [](D &d) { return QVariant(d.percentageOfTotalCredit()); }},
        {"name", [](D &d) { return QVariant(d.name()); }},
        {"order", [](D &d) { return QVariant(d.order()); }},
        {"archived", [](D &d) { return QVariant(d.archived()); }},
        {"nextDate", [](D &d) { return QVariant(d.nextDate()); }},
    };
    expectKeyReadsMatchAccessors(owing, reads, "owing");
    expectKeyReadsMatchAccessors(paidOff, reads, "paid off");
    expectKeyReadsMatchAccessors(card, reads, "card");
    // The rule the key read used to skip: nothing owed, no escrow due.
    EXPECT_EQ(paidOff->value(QStringLiteral("escrowAmount")).value<Decimal>(), Decimal());
    EXPECT_EQ(paidOff->storedEscrowAmount(), Decimal(100)) << "the setting itself stays";
}

TEST_F(KeyReads, LineItemKeysAnswerWhatTheAccessorsAnswer)
{
    using L = ManagedLineItem;
    const std::vector<Read<L>> reads{
        {"balance", [](L &l) { return money(l.balance()); }},
        {"minimumFee", [](L &l) { return money(l.minimumFee()); }},
        {"interestOnNextDate", [](L &l) { return money(l.interestOnNextDate()); }},
        {"maximum", [](L &l) { return money(l.maximum()); }},
        {"isComplex", [](L &l) { return QVariant(l.isComplex()); }},
        {"canSetBalance", [](L &l) { return QVariant(l.canSetBalance()); }},
        {"extendedName", [](L &l) { return QVariant(l.extendedName()); }},
        {"longName", [](L &l) { return QVariant(l.longName()); }},
        {"combinedName", [](L &l) { return QVariant(l.combinedName()); }},
        {"canRemove", [](L &l) { return QVariant(l.canRemove()); }},
        {"paymentSource", [](L &l) { return object(l.paymentSource()); }},
        {"debt", [](L &l) { return object(l.debt()); }},
        {"sunsetDate", [](L &l) { return QVariant(l.sunsetDate()); }},
        {"sunsetDestination", [](L &l) { return object(l.sunsetDestination()); }},
        {"adjustingBalance", [](L &l) { return money(l.adjustingBalance()); }},
        {"auditedBalance", [](L &l) { return money(l.auditedBalance()); }},
        {"associatedTransactions", [](L &l) { return objects(l.associatedTransactions()); }},
    };
    for (ManagedDebtObject *debt : {owing, paidOff, card})
        for (ManagedLineItem *item : debt->sortedEnvelopes())
            expectKeyReadsMatchAccessors(item, reads, qPrintable(item->name()));
}

TEST_F(KeyReads, BudgetKeysAnswerWhatTheAccessorsAnswer)
{
    using B = ManagedBudgetObject;
    const std::vector<Read<B>> reads{
        {"balance", [](B &b) { return money(b.balance()); }},
        {"maximum", [](B &b) { return money(b.maximum()); }},
        {"primaryEnvelope", [](B &b) { return QVariant(b.primaryEnvelope()); }},
        {"canRemove", [](B &b) { return QVariant(b.canRemove()); }},
        {"combinedName", [](B &b) { return QVariant(b.combinedName()); }},
        {"paymentSource", [](B &b) { return object(b.paymentSource()); }},
        {"account", [](B &b) { return object(b.account()); }},
        {"adjustingBalance", [](B &b) { return money(b.adjustingBalance()); }},
        {"auditedBalance", [](B &b) { return money(b.auditedBalance()); }},
        {"associatedTransactions", [](B &b) { return objects(b.associatedTransactions()); }},
        {"fundingSources", [](B &b) { return objects(b.fundingSources()); }},
    };
    // An old document's stored balance is what the ledger no longer says.
    savingsGoal->setPrimitiveValue(QVariant::fromValue(Decimal(999)), ManagedBudgetObject::BalanceKey.name());
    expectKeyReadsMatchAccessors(savingsGoal, reads, "holiday");
    expectKeyReadsMatchAccessors(home.checking->primaryBudget(), reads, "primary");
}

TEST_F(KeyReads, AccountKeysAnswerWhatTheAccessorsAnswer)
{
    using A = ManagedAccountObject;
    const std::vector<Read<A>> reads{
        {"account", [](A &a) { return object(&a); }},
        {"overdraftAPR", [](A &a) { return money(a.overdraftApr()); }},
        {"adjustingBalance", [](A &a) { return money(a.adjustingBalance()); }},
        {"auditedBalance", [](A &a) { return money(a.auditedBalance()); }},
        {"associatedTransactions",
         [](A &a) {
             return objects(a.associatedTransactions().value_or(QList<ManagedTransactionObject *>()));
         }},
        {"incomes", [](A &a) { return objects(a.incomes()); }},
        {"debts", [](A &a) { return objects(a.debts()); }},
        {"classRank", [](A &a) { return a.classRank() ? QVariant(*a.classRank()) : QVariant(); }},
    };
    expectKeyReadsMatchAccessors(home.checking, reads, "checking");
    expectKeyReadsMatchAccessors(savings, reads, "savings");
}

TEST_F(KeyReads, ExpenseKeysAnswerWhatTheAccessorsAnswer)
{
    using E = ManagedExpenseObject;
    const std::vector<Read<E>> expenseReads{
        {"account", [](E &e) { return object(e.paymentSource()); }},
        {"paymentSource", [](E &e) { return object(e.paymentSource()); }},
        {"yearlyAmount", [](E &e) { return money(e.yearlyAmount()); }},
        {"percentageOfTotal", [](E &e) { return QVariant(e.percentageOfTotal()); }},
        {"percentageOfTotalToolTip", [](E &e) { return QVariant(e.percentageOfTotalToolTip()); }},
        {"amountToEndOfMonth", [](E &e) { return money(e.amountToEndOfMonth()); }},
        {"percentageOfTotalIncomeToolTip", [](E &e) { return QVariant(e.percentageOfTotalIncomeToolTip()); }},
        {"percentageOfTotalCashOutputToolTip",
         [](E &e) { return QVariant(e.percentageOfTotalCashOutputToolTip()); }},
        {"amount", [](E &e) { return money(e.amount()); }},
        {"mappedEventDate", [](E &e) { return QVariant(e.mappedEventDate()); }},
    };
    expectKeyReadsMatchAccessors(food, expenseReads, "expense");
}

TEST_F(KeyReads, IncomeKeysAnswerWhatTheAccessorsAnswer)
{
    using I = ManagedIncomeObject;
    auto *salary = dynamic_cast<I *>(home.checking->incomes().first());
    ASSERT_NE(salary, nullptr);
    const std::vector<Read<I>> incomeReads{
        {"yearlyAmount", [](I &i) { return money(i.yearlyAmount()); }},
        {"percentageOfTotal", [](I &i) { return QVariant(i.percentageOfTotal()); }},
        {"percentageOfTotalToolTip", [](I &i) { return QVariant(i.percentageOfTotalToolTip()); }},
        {"amountToEndOfMonth", [](I &i) { return money(i.amountToEndOfMonth()); }},
        {"amount", [](I &i) { return money(i.amount()); }},
        {"account", [](I &i) { return object(i.account()); }},
    };
    expectKeyReadsMatchAccessors(salary, incomeReads, "income");
}

TEST_F(KeyReads, TransferKeysAnswerWhatTheAccessorsAnswer)
{
    using T = ManagedTransferObject;
    const std::vector<Read<T>> transferReads{
        {"account", [](T &t) { return object(t.fromAccount()); }},
        {"minimumAmount", [](T &t) { return money(t.minimumAmount()); }},
        {"transferRule", [](T &t) { return QVariant(t.transferRule()); }},
        {"transferRules", [](T &t) { return QVariant(t.transferRules()); }},
        {"amount", [](T &t) { return money(t.amount()); }},
        {"fromAccount", [](T &t) { return object(t.fromAccount()); }},
        {"toAccount", [](T &t) { return object(t.toAccount()); }},
    };
    expectKeyReadsMatchAccessors(sweep, transferReads, "transfer");
}

TEST_F(KeyReads, PeriodKeysAnswerWhatTheAccessorsAnswer)
{
    using R = ManagedRateObject;
    const std::vector<Read<R>> rateReads{
        {"name", [](R &r) { return QVariant(r.name()); }},
        {"envelope", [](R &r) { return object(r.envelope()); }},
    };
    ManagedLineItem *loanItem = owing->sortedEnvelopes().first();
    expectKeyReadsMatchAccessors(loanItem->sortedRates().first(), rateReads, "rate");
    expectKeyReadsMatchAccessors(loanItem->sortedMinimumFees().first(), rateReads, "minimum");
}

TEST_F(KeyReads, FundingSourceKeysAnswerWhatTheAccessorsAnswer)
{
    auto *funding = home.insert<ManagedFundingSourceObject>(DataModel::FundingSource);
    funding->setEnvelope(savingsGoal);
    funding->setIncome(dynamic_cast<ManagedIncomeObject *>(home.checking->incomes().first()));
    funding->setAmount(Decimal(50));
    using F = ManagedFundingSourceObject;
    const std::vector<Read<F>> fundingReads{
        {"order", [](F &f) { return QVariant::fromValue(qint64(f.fundingOrder())); }},
        {"primaryEnvelope", [](F &f) { return QVariant(f.primaryEnvelope()); }},
        {"envelope", [](F &f) { return object(f.envelope()); }},
        {"income", [](F &f) { return object(f.income()); }},
        {"amount", [](F &f) { return money(f.amount()); }},
    };
    expectKeyReadsMatchAccessors(funding, fundingReads, "funding");
}

TEST_F(KeyReads, TransactionKeysAnswerWhatTheAccessorsAnswer)
{
    ManagedLineItem *loanItem = owing->sortedEnvelopes().first();
    ManagedTransactionObject *payment = home.record(
        home.checking->primaryBudget(), TransactionType::Payment, "150", StoredRunHousehold::FirstDue,
        loanItem, ClearedState::NotCleared, nullptr, QStringLiteral("Loan payment"), true);
    payment->setEscrowAmount(Decimal(20));
    ManagedTransactionObject *deposit = home.record(home.checking->primaryBudget(), TransactionType::Deposit,
                                                    "75", StoredRunHousehold::Opened);
    deposit->setCheckNumber(1042);
    using X = ManagedTransactionObject;
    const std::vector<Read<X>> reads{
        {"amount", [](X &x) { return money(x.amount()); }},
        {"checkNumber", [](X &x) { return x.checkNumber() ? QVariant(*x.checkNumber()) : QVariant(); }},
        {"escrowAmount", [](X &x) { return money(x.escrowAmount()); }},
        {"annualFeeAmount", [](X &x) { return money(x.annualFeeAmount()); }},
        {"minimumAmount", [](X &x) { return money(x.minimumAmount()); }},
        {"overpayment", [](X &x) { return money(x.overpayment()); }},
        {"balance", [](X &x) { return money(x.balance()); }},
        {"directedAmount", [](X &x) { return money(x.directedAmount()); }},
        {"sourceDirectedAmount", [](X &x) { return money(x.sourceDirectedAmount()); }},
        {"destinationDirectedAmount", [](X &x) { return money(x.destinationDirectedAmount()); }},
        {"isApplied", [](X &x) { return QVariant(x.isApplied()); }},
        {"isComplex", [](X &x) { return QVariant(x.isComplex()); }},
        {"canSetEscrowAmount", [](X &x) { return QVariant(x.canSetEscrowAmount()); }},
        {"envelope", [](X &x) { return object(x.envelope()); }},
        {"destinationEnvelope", [](X &x) { return object(x.destinationEnvelope()); }},
        {"date", [](X &x) { return QVariant(x.date()); }},
    };
    expectKeyReadsMatchAccessors(payment, reads, "payment");
    expectKeyReadsMatchAccessors(deposit, reads, "deposit");
}

// ---- the key tables themselves ----

namespace {

// Walks a class's key table on one of its objects: a key is derived exactly when the entity
// stores nothing under its name, and reading it by key answers what its getter answers, so no
// branch of a subclass or base class stands in front of the table.
template <class Table, class Item> void expectTableHolds(const Table &table, Item *item, const char *state)
{
    ASSERT_NE(item, nullptr) << state;
    const EntityDescription *entity = item->entity();
    for (const auto &key : table.keys()) {
        const std::string name = key.name.toStdString();
        const bool stored = entity->attribute(key.name) || entity->relationship(key.name);
        EXPECT_EQ(key.derived, !stored) << state << ": " << name;
        EXPECT_TRUE(key.get || key.set) << state << ": " << name << " neither read nor set";
        if (!key.get)
            continue;
        const auto byKey = answerOf([&] { return item->value(key.name); });
        const auto byTable = answerOf([&] { return key.get(*item); });
        ASSERT_EQ(byKey.has_value(), byTable.has_value()) << state << ": " << name;
        if (byKey)
            EXPECT_TRUE(same(*byKey, *byTable))
                << state << ": " << name << " by key " << shown(*byKey) << ", by table " << shown(*byTable);
    }
}

// The same for an outline row, which stores nothing: every key it declares answers its getter.
template <class Table, class Proxy>
void expectRowTableHolds(const Table &table, Proxy *row, const char *state)
{
    ASSERT_NE(row, nullptr) << state;
    for (const auto &key : table.keys()) {
        const std::string name = key.name.toStdString();
        ASSERT_NE(key.get, nullptr) << state << ": " << name << " cannot be read";
        const auto byKey = answerOf([&] { return row->value(key.name); });
        const auto byTable = answerOf([&] { return key.get(*row); });
        ASSERT_EQ(byKey.has_value(), byTable.has_value()) << state << ": " << name;
        if (byKey)
            EXPECT_TRUE(same(*byKey, *byTable))
                << state << ": " << name << " by key " << shown(*byKey) << ", by table " << shown(*byTable);
    }
}

} // namespace

TEST_F(KeyReads, EveryKeyTableAnswersThroughValueAndMarksWhatIsDerived)
{
    auto *salary = dynamic_cast<ManagedIncomeObject *>(home.checking->incomes().first());
    auto *funding = home.insert<ManagedFundingSourceObject>(DataModel::FundingSource);
    funding->setEnvelope(savingsGoal);
    funding->setIncome(salary);
    funding->setAmount(Decimal(50));
    ManagedTransactionObject *deposit = home.record(home.checking->primaryBudget(), TransactionType::Deposit,
                                                    "75", StoredRunHousehold::Opened);
    auto *split = home.insert<ManagedSplitRecord>(DataModel::SplitRecord);
    deposit->addSplitsObject(split);
    home.context->processPendingChanges();

    expectTableHolds(MonthlyObject::keyTable(), food, "expense as monthly item");
    expectTableHolds(MonthlyObject::keyTable(), salary, "income as monthly item");
    expectTableHolds(ManagedExpenseObject::keyTable(), food, "expense");
    expectTableHolds(ManagedIncomeObject::keyTable(), salary, "income");
    expectTableHolds(ManagedTransferObject::keyTable(), sweep, "transfer");
    expectTableHolds(RepeatDateObject::keyTable(), food, "expense dates");
    expectTableHolds(RepeatDateObject::keyTable(), sweep, "transfer dates");
    expectTableHolds(ManagedFundingSourceObject::keyTable(), funding, "funding");
    expectTableHolds(ManagedSplitRecord::keyTable(), split, "split");
    expectTableHolds(ManagedTransactionObject::keyTable(), deposit, "deposit");
    expectTableHolds(ManagedCorvalenObject::keyTable(), food, "expense archiving");
    for (ManagedDebtObject *debt : {owing, paidOff, card}) {
        const std::string name = debt->name().toStdString();
        expectTableHolds(ManagedDebtObject::keyTable(), debt, name.c_str());
        ManagedLineItem *item = debt->sortedEnvelopes().first();
        expectTableHolds(ManagedLineItem::keyTable(), item, (name + " line item").c_str());
        expectTableHolds(ManagedRateObject::keyTable(), item->firstRate(), (name + " rate").c_str());
        expectTableHolds(ManagedRateObject::keyTable(), item->firstMinimumFee(), (name + " minimum").c_str());
    }

    ManagedLineItem *loanItem = owing->sortedEnvelopes().first();
    // An old document's stored balance is what the ledger no longer says.
    savingsGoal->setPrimitiveValue(QVariant::fromValue(Decimal(999)), ManagedBudgetObject::BalanceKey.name());
    expectTableHolds(ManagedEnvelopeObject::keyTable(), savingsGoal, "budget as envelope");
    expectTableHolds(ManagedEnvelopeObject::keyTable(), loanItem, "line item as envelope");
    expectTableHolds(ManagedBudgetObject::keyTable(), savingsGoal, "budget");
    expectTableHolds(ManagedPaymentSourceObject::keyTable(), home.checking, "account as payment source");
    expectTableHolds(ManagedPaymentSourceObject::keyTable(), card, "debt as payment source");
    expectTableHolds(ManagedAccountObject::keyTable(), savings, "account");
    expectRowTableHolds(MoneyProxy::keyTable(), savingsGoal->moneyProxy(), "budget row");
    expectRowTableHolds(MoneyProxy::keyTable(), loanItem->moneyProxy(), "line item row");
    expectRowTableHolds(MoneyProxy::keyTable(), home.checking->moneyProxy(), "account row");
    expectRowTableHolds(MoneyProxy::keyTable(), card->moneyProxy(), "debt row");
}

// Setting a balance by key records the adjustment that makes it so, as the editors' setters do;
// a payment source adjusts its primary envelope.
TEST_F(KeyReads, BalancesSetByKeyAreRecordedAsAdjustments)
{
    ManagedLineItem *loanItem = owing->sortedEnvelopes().first();
    const struct
    {
        const char *state;
        ManagedObject *object;
        std::function<Decimal()> balance;
        const char *wanted;
    } cases[] = {
        {"budget", savingsGoal, [&] { return savingsGoal->balance(); }, "412.34"},
        {"line item", loanItem, [&] { return loanItem->balance(); }, "1250"},
        {"account", savings, [&] { return savings->balance(); }, "75.5"},
        {"debt", card, [&] { return card->balance(); }, "300"},
    };
    for (const auto &c : cases) {
        c.object->setValue(QVariant::fromValue(StoredRunHousehold::d(c.wanted)),
                           QStringLiteral("adjustingBalance"));
        home.context->processPendingChanges();
        EXPECT_EQ(c.balance(), StoredRunHousehold::d(c.wanted)) << c.state;
        EXPECT_EQ(c.object->value(QStringLiteral("adjustingBalance")).value<Decimal>(),
                  StoredRunHousehold::d(c.wanted))
            << c.state;
    }
    EXPECT_EQ(savings->primaryBudget()->balance(), StoredRunHousehold::d("75.5"));
}
