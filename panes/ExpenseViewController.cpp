/*
 * Sets up the shared monthly-item pane for expenses: the columns, a double-click menu for the
 * payment source, and one label that joins a title to the sum of the listed upcoming amounts. The
 * base class watches that sum and calls refreshSnapshot when it changes, which rewrites the label.
 * The label must therefore exist before watchUpcomingAmounts starts the watching at the end of the
 * constructor.
 */
#include "panes/ExpenseViewController.h"

#include "document/CorvalenDocument.h"
#include "finance/ManagedExpenseObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/MonthlyObject.h"
#include "platform/CurrencyFormatter.h"

#include <QLabel>
#include <QPushButton>

ExpenseViewController::ExpenseViewController(CorvalenDocument &document)
    : MonthlyItemViewController(document, QStringLiteral("ExpenseViewController"), QStringLiteral("Expense"))
{
    setColumns({ListColumn(QStringLiteral("name"), QStringLiteral("Name"), {}, true),
                moneyColumn(MonthlyObject::AmountKey.name(), QStringLiteral("Amount")),
                dateColumn(QStringLiteral("nextDate"), QStringLiteral("Next date")), repeatRuleColumn(),
                ListColumn(QStringLiteral("paymentSource.name"), QStringLiteral("Paid from")),
                moneyColumn(MonthlyObject::AmountToEndOfMonthKey.name(), QStringLiteral("Upcoming"), false)});
    setScheduleCellActions();
    setCellAction(
        QStringLiteral("paymentSource.name"), [this](ManagedObject *object, const QModelIndex &cell) {
            // The choices are read at the double click, so the menu follows the document's current
            // debts and accounts. An object of another class makes this cast null, and the choice
            // is then ignored.
            auto *expense = dynamic_cast<ManagedExpenseObject *>(object);
            popUpChoices(cell, corvalenDocument().debtsAndAccounts(), [expense](ManagedObject *chosen) {
                if (expense)
                    expense->setPaymentSource(dynamic_cast<ManagedPaymentSourceObject *>(chosen));
            });
        });
    addButton()->setToolTip(QStringLiteral("Add an expense"));
    m_expensesLabel = addSnapshotLabel(QStringLiteral("expensesSnapshot"));
    watchUpcomingAmounts();
}

QString ExpenseViewController::expensesSnapshotString() const
{
    return snapshotTitle(QStringLiteral("Expenses for today:"), QStringLiteral("Expenses for next %1 days:"));
}

QString ExpenseViewController::combinedExpensesSnapshotString() const
{
    // With a duration of 7 this gives "Expenses for next 7 days:", a space and the formatted sum.
    return QStringLiteral("%1 %2").arg(expensesSnapshotString(),
                                       CurrencyFormatter::shared().format(arrangedAmountToEndOfMonth()));
}

void ExpenseViewController::refreshExpensesSnapshotValue()
{
    withoutUndo([this] { m_expensesLabel->setText(combinedExpensesSnapshotString()); });
}
