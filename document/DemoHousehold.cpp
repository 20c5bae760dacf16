/*
 * Fills a context with a sample household, every date worked out from the day passed in. Builder
 * wraps the repeated steps of creating, naming, scheduling and pricing an object, and build calls
 * it in order of dependency. Accounts come first because debts, incomes and expenses point at
 * them; budgets come before the salary that funds them, and cards before the bills charged to
 * them. Opening balances share one start date, while repeating items get their next date after
 * today. Objects are created through the context, and its pending changes are processed once at
 * the end.
 */
#include "document/DemoHousehold.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedFundingSourceObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedLineItem.h"
#include "finance/ManagedRateObject.h"
#include "finance/ManagedTransferObject.h"
#include "foundation/DataModel.h"
#include "foundation/repeat/RepeatRule.h"
#include "platform/CalendarDay.h"
#include "platform/store/ObjectContext.h"

namespace {

// Amounts are passed as text, not as double literals, so a figure such as 22.99 is not rounded to
// binary before it reaches Decimal.
Decimal money(const char *text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// Holds the context by reference, so a Builder must not outlive it.
class Builder
{
public:
    Builder(ObjectContext &context, const QDate &today)
        : m_context(context), m_today(today), m_start(CalendarDay::firstOfMonth(today).addMonths(-1))
    {
    }

    // T must be the class the context creates for this entity, because the result of the cast is
    // used straight away.
    template <class T> T *insert(const QString &entity, const QString &name)
    {
        auto *object = dynamic_cast<T *>(m_context.insertNewObject(entity));
        object->setDefaultOrder();
        object->setName(name);
        return object;
    }

    // The next occurrence on that day of the month after today.
    QDate nextOnDay(int day) const
    {
        // The day is cut to the length of the current month, so day 31 in June becomes the 30th.
        // The days used in build run from 1 to 28, which exist in every month.
        QDate date(m_today.year(), m_today.month(), std::min(day, m_today.daysInMonth()));
        // Today itself does not count: on 21 March, day 21 gives 21 April, while day 28 gives 28
        // March.
        if (date <= m_today)
            date = date.addMonths(1);
        return date;
    }

    // Works on a copy of the item's rule, so nothing reaches the item until setRepeatRuleFields
    // writes it back. Fields not set here keep the values the item had.
    static void monthly(RepeatDateObject *item, const QDate &next)
    {
        RepeatRule rule = item->repeatRuleFields();
        rule.setNextDate(next);
        rule.repeatMultiplier = 1;
        rule.setRepeatRule(RepeatRule::EveryMonth, true);
        item->setRepeatRuleFields(rule);
    }

    // Serves both a seed account and a newly inserted one, so it sets the name again. The opening
    // amount is booked on the account's primary budget, which must already exist.
    ManagedAccountObject *account(ManagedAccountObject *account, const QString &name, const char *opening,
                                  const char *apr)
    {
        account->setName(name);
        account->setApr(money(apr));
        account->setLiquid(true);
        account->primaryBudget()->setBalanceFromProxy(
            money(opening), m_start, QStringLiteral("Starting Balance"), ClearedState::Cleared);
        return account;
    }

    ManagedBudgetObject *budget(ManagedAccountObject *account, const QString &name, const char *opening)
    {
        auto *budget = dynamic_cast<ManagedBudgetObject *>(m_context.insertNewObject(DataModel::Budget));
        budget->setName(name);
        // The budget joins its account before it is ordered and given a balance, so both steps run
        // on a budget that belongs somewhere.
        account->addEnvelopesObject(budget);
        budget->createOrder();
        budget->setBalanceFromProxy(money(opening), m_start, QStringLiteral("Starting Balance"),
                                    ClearedState::Cleared);
        return budget;
    }

    // A debt without a limit, as for the two loans, leaves the credit limit untouched. The first
    // due date is the next dueDay after today.
    ManagedDebtObject *debt(const QString &name, ManagedAccountObject *payer, bool revolving, int dueDay,
                            const char *limit = nullptr)
    {
        auto *debt = insert<ManagedDebtObject>(DataModel::Debt, name);
        debt->setIsRevolving(revolving);
        debt->setAccount(payer);
        if (limit)
            debt->setCreditLimit(money(limit));
        monthly(debt, nextOnDay(dueDay));
        return debt;
    }

    // A line item owing `balance` at `apr` percent, with a fixed minimum payment.
    ManagedLineItem *lineItem(ManagedDebtObject *debt, const QString &name, const char *balance,
                              const char *apr, const char *minimum, ManagedLineItem *item = nullptr)
    {
        if (!item) {
            item = dynamic_cast<ManagedLineItem *>(m_context.insertNewObject(DataModel::LineItem));
            debt->addEnvelopesObject(item);
            item->setDefaultOrder();
        }
        item->setName(name);
        // Every rate the item has at this point gets the same value, so a later rate with its own
        // value must be added after this call.
        for (ManagedRateObject *rate : item->rates())
            rate->setApr(money(apr));
        for (ManagedRateObject *rule : item->minimumFees())
            rule->setMonthlyFee(money(minimum));
        item->setBalanceFromProxy(money(balance), m_start, QStringLiteral("Starting Balance"),
                                  ClearedState::Cleared);
        return item;
    }

    // The income is put into its account before build calls fund, which looks up the funding
    // source for a budget.
    ManagedIncomeObject *income(const QString &name, ManagedAccountObject *into, const char *amount, int day)
    {
        auto *income = insert<ManagedIncomeObject>(DataModel::Income, name);
        monthly(income, nextOnDay(day));
        income->moveToAccount(into);
        income->setAmount(money(amount));
        return income;
    }

    // The income's share for a budget; the account's own budget keeps the rest.
    static void fund(ManagedIncomeObject *income, ManagedBudgetObject *budget, const char *amount)
    {
        // An income with no funding source for this budget is left as it is.
        if (ManagedFundingSourceObject *source = income->fundingSourceForEnvelope(budget))
            source->setAmount(money(amount));
    }

    // The payer can be an account or a debt, which is how build charges the phone bill to a card.
    ManagedExpenseObject *expense(const QString &name, ManagedPaymentSourceObject *from, const char *amount,
                                  int day)
    {
        auto *expense = insert<ManagedExpenseObject>(DataModel::Expense, name);
        monthly(expense, nextOnDay(day));
        expense->setPaymentSource(from);
        expense->setAmount(money(amount));
        return expense;
    }

    ObjectContext &m_context;
    QDate m_today;
    QDate m_start;
};

} // namespace

void DemoHousehold::build(ObjectContext &context, const QDate &today)
{
    Builder home(context, today);
    // Takes the first account already in the context, so a new document's own account is reused
    // instead of standing beside the demo ones. If none casts, seed ends up null and an account is
    // inserted.
    ManagedAccountObject *seed = nullptr;
    for (ManagedObject *object : context.fetch(DataModel::Account))
        if ((seed = dynamic_cast<ManagedAccountObject *>(object)))
            break;
    if (!seed)
        seed = home.insert<ManagedAccountObject>(DataModel::Account, QString());
    ManagedAccountObject *checking =
        home.account(seed, QStringLiteral("Everyday Checking"), "2140.00", "0.05");
    ManagedAccountObject *savings = home.account(home.insert<ManagedAccountObject>(DataModel::Account, {}),
                                                 QStringLiteral("Rainy Day Savings"), "1500.00", "4.10");
    // With the 2140.00 on the primary budget, these two bring the opening amounts booked under
    // checking to 2620.00.
    ManagedBudgetObject *groceries = home.budget(checking, QStringLiteral("Groceries"), "180.00");
    ManagedBudgetObject *repairs = home.budget(checking, QStringLiteral("Car Repairs"), "300.00");

    // Cards: the Visa's balance transfer is free for six months, then costs the card's own rate.
    ManagedDebtObject *visa = home.debt(QStringLiteral("Visa Card"), checking, true, 21, "6000.00");
    home.lineItem(visa, QStringLiteral("Purchases"), "3250.00", "22.99", "95.00",
                  dynamic_cast<ManagedLineItem *>(visa->primaryEnvelope()));
    ManagedLineItem *transfer =
        home.lineItem(visa, QStringLiteral("Balance Transfer"), "1800.00", "0", "25.00");
    // Added after lineItem, whose loop would otherwise have set this rate to 0 as well.
    auto *later = dynamic_cast<ManagedRateObject *>(context.insertNewObject(DataModel::Rate));
    transfer->addRatesObject(later);
    // Counted from the card's next due date, not from today: built on 17 March, the card is next
    // due on 21 March and this rate starts on 21 September.
    later->setStartDate(visa->nextDate().addMonths(6));
    later->setApr(money("19.99"));
    ManagedDebtObject *store = home.debt(QStringLiteral("Store Card"), checking, true, 12, "1500.00");
    home.lineItem(store, QStringLiteral("Purchases"), "920.00", "26.99", "35.00",
                  dynamic_cast<ManagedLineItem *>(store->primaryEnvelope()));
    ManagedDebtObject *car = home.debt(QStringLiteral("Car Loan"), checking, false, 5);
    home.lineItem(car, QStringLiteral("Principal"), "11480.00", "6.90", "310.00",
                  dynamic_cast<ManagedLineItem *>(car->primaryEnvelope()));
    ManagedDebtObject *student = home.debt(QStringLiteral("Student Loan"), checking, false, 28);
    home.lineItem(student, QStringLiteral("Principal"), "17950.00", "4.50", "210.00",
                  dynamic_cast<ManagedLineItem *>(student->primaryEnvelope()));

    // The salary fills the budgets first; what is left stays in the account.
    ManagedIncomeObject *salary = home.income(QStringLiteral("Salary"), checking, "3150.00", 1);
    // Of the 3150.00, 450.00 and 100.00 go to the two budgets, which leaves 2600.00 for the
    // account's own.
    home.fund(salary, groceries, "450.00");
    home.fund(salary, repairs, "100.00");
    home.income(QStringLiteral("Weekend Tutoring"), checking, "360.00", 15);

    // Bills paid from checking come to 1489.40 a month. With 675.00 of minimum payments and the
    // 150.00 sweep that makes 2314.40, below the 3510.00 of income.
    home.expense(QStringLiteral("Rent"), checking, "1275.00", 1);
    home.expense(QStringLiteral("Electricity"), checking, "96.40", 9);
    home.expense(QStringLiteral("Car Insurance"), checking, "118.00", 14);
    // These two are charged to the cards, so they add to debt instead of being paid from checking.
    home.expense(QStringLiteral("Phone"), visa, "55.00", 18);
    home.expense(QStringLiteral("Streaming"), store, "15.99", 3);

    auto *sweep = home.insert<ManagedTransferObject>(DataModel::Transfer, QStringLiteral("Savings Sweep"));
    Builder::monthly(sweep, home.nextOnDay(2));
    sweep->setFromAccount(checking);
    sweep->setToAccount(savings);
    sweep->setAmount(money("150.00"));
    context.processPendingChanges();
}
