/*
 * Sets up the shared monthly-item pane for incomes, with a double-click menu for the deposit
 * account and two labels: the listed incomes' upcoming sum, and the free cash left after expenses
 * and debts. The first figure comes from the sum the base class keeps over the list, while the
 * second is fetched from the object context at each refresh. A change of the watched sum rewrites
 * both labels, so both are created before watchUpcomingAmounts is called.
 */
#include "panes/IncomeViewController.h"

#include "document/CorvalenDocument.h"
#include "finance/ManagedAccountObject.h"
#include "finance/ManagedIncomeObject.h"
#include "finance/ManagedTransactionObject.h"
#include "finance/MonthlyObject.h"
#include "finance/TransactionTypes.h"
#include "foundation/DataModel.h"
#include "panes/ArrayController.h"
#include "platform/CurrencyFormatter.h"
#include "platform/store/ObjectContext.h"

#include <QLabel>
#include <QPushButton>

IncomeViewController::IncomeViewController(CorvalenDocument &document)
    : MonthlyItemViewController(document, QStringLiteral("IncomeViewController"), QStringLiteral("Income"))
{
    setColumns({ListColumn(QStringLiteral("name"), QStringLiteral("Name"), {}, true),
                moneyColumn(MonthlyObject::AmountKey.name(), QStringLiteral("Amount")),
                dateColumn(QStringLiteral("nextDate"), QStringLiteral("Next date")), repeatRuleColumn(),
                ListColumn(QStringLiteral("account.name"), QStringLiteral("Deposit to")),
                moneyColumn(MonthlyObject::AmountToEndOfMonthKey.name(), QStringLiteral("Upcoming"), false)});
    setScheduleCellActions();
    setCellAction(QStringLiteral("account.name"), [this](ManagedObject *object, const QModelIndex &cell) {
        auto *income = dynamic_cast<ManagedIncomeObject *>(object);
        QList<ManagedObject *> accounts;
        // Archived accounts are left out of the menu, so an income can't be newly directed to one
        // here. An income that already points to an archived account keeps it until another is
        // chosen.
        for (ManagedObject *account : corvalenDocument().managedObjectContext()->fetch(DataModel::Account))
            if (!account->value(QStringLiteral("archived")).toBool())
                accounts << account;
        popUpChoices(cell, accounts, [income](ManagedObject *chosen) {
            if (income)
                income->moveToAccount(dynamic_cast<ManagedAccountObject *>(chosen));
        });
    });
    addButton()->setToolTip(QStringLiteral("Add an income"));
    m_incomeLabel = addSnapshotLabel(QStringLiteral("incomeSnapshot"));
    m_freeCashLabel = addSnapshotLabel(QStringLiteral("freeCashSnapshot"));
    watchUpcomingAmounts();
}

bool IncomeViewController::countsTransaction(const ManagedTransactionObject *transaction) const
{
    // The base class rules out future transactions and this adds the type test. The chart and the
    // "Set to" buttons both read through this filter, so a withdrawal created by an income affects
    // neither.
    return MonthlyItemViewController::countsTransaction(transaction) &&
           transaction->type() == TransactionType::Deposit;
}

QString IncomeViewController::incomeSnapshotString() const
{
    return snapshotTitle(QStringLiteral("Income for today:"), QStringLiteral("Income for next %1 days:"));
}

QString IncomeViewController::combinedIncomeSnapshotString() const
{
    return QStringLiteral("%1 %2").arg(incomeSnapshotString(),
                                       CurrencyFormatter::shared().format(arrangedAmountToEndOfMonth()));
}

QString IncomeViewController::freeCashSnapshotString() const
{
    return snapshotTitle(QStringLiteral("Free cash for today:"),
                         QStringLiteral("Free cash for next %1 days:"));
}

Decimal IncomeViewController::freeCashValue() const
{
    const QList<ManagedObject *> arranged = associatedObjectsController()->arrangedObjects();
    // The context is taken from the first listed income, so an empty list, or a first object
    // without a context, gives zero even when the document has expenses.
    if (arranged.isEmpty() || !arranged.first()->context())
        return Decimal();
    ObjectContext *context = arranged.first()->context();
    const QString key = MonthlyObject::AmountToEndOfMonthKey.name();
    const auto upcoming = [&](const QString &entity) {
        Decimal sum;
        // Fetching by entity goes past the list's own filter, unlike the income label, which sums
        // what the list shows. The two labels can therefore rest on different sets of incomes.
        for (ManagedObject *item : context->fetch(entity)) {
            const QVariant value = item->value(key);
            // An item without an upcoming amount adds nothing to the sum.
            if (value.isValid())
                sum = sum + value.value<Decimal>();
        }
        return sum;
    };
    // Incomes of 3000, expenses of 1200 and debt payments of 500 give 1300; the result is negative
    // when more goes out than comes in.
    return upcoming(DataModel::Income) - upcoming(DataModel::Expense) - upcoming(DataModel::Debt);
}

QString IncomeViewController::combinedFreeCashSnapshotString() const
{
    return QStringLiteral("%1 %2").arg(freeCashSnapshotString(),
                                       CurrencyFormatter::shared().format(freeCashValue()));
}

void IncomeViewController::refreshFreeCashValue()
{
    // The texts are built inside the callback, so reading the amounts, and not just setting the
    // labels, happens with undo registration off.
    withoutUndo([this] {
        m_incomeLabel->setText(combinedIncomeSnapshotString());
        m_freeCashLabel->setText(combinedFreeCashSnapshotString());
    });
}
