/*
 * Shows a list of accounts with name, balance and liquid columns, and a total under it. An
 * ArrangedSum adds up adjustingBalance over the list's controller and signals each change, which
 * rewrites the total label. Showing the pane rewrites it as well, at once and again half a second
 * later.
 */
#include "panes/AccountViewController.h"

#include "document/CorvalenDocument.h"
#include "panes/ArrangedSum.h"
#include "panes/ArrayController.h"
#include "platform/CurrencyFormatter.h"
#include "widgets/ColoredTableView.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
QString yesOrNo(const QVariant &value)
{
    return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
}
} // namespace

AccountViewController::AccountViewController(CorvalenDocument &document)
    : ListPaneController(document, QStringLiteral("AccountViewController"), QStringLiteral("Account")),
      m_availableFunds(new ArrangedSum(QStringLiteral("adjustingBalance"), this))
{
    setColumns({ListColumn(QStringLiteral("name"), QStringLiteral("Name"), {}, true),
                moneyColumn(QStringLiteral("adjustingBalance"), QStringLiteral("Balance")),
                ListColumn(QStringLiteral("liquid"), QStringLiteral("Liquid"), yesOrNo, true)});
    addButton()->setToolTip(QStringLiteral("Add a bank account"));
    // Connected before the controller is set, so that a change reported while it is being set
    // already reaches the label.
    connect(m_availableFunds, &ArrangedSum::changed, this, &AccountViewController::refreshAvailableFunds);
    m_availableFunds->setController(associatedObjectsController());
}

AccountViewController::~AccountViewController()
{
    // The sum is a child of this object and outlives this body, so it is silenced first: letting
    // go of the controller may signal a change, and that must not refresh a label during
    // destruction.
    m_availableFunds->disconnect(this);
    m_availableFunds->setController(nullptr);
}

QAbstractItemView *AccountViewController::accountsTableView() const
{
    return tableView();
}

void AccountViewController::activateView()
{
    ListPaneController::activateView();
    refreshAvailableFunds();
    // Balances that settle just after the pane is shown are caught by a second look.
    QTimer::singleShot(500, this, &AccountViewController::refreshAvailableFunds);
}

QString AccountViewController::availableFundsString() const
{
    return AvailableFundsFormat.arg(CurrencyFormatter::shared().format(m_availableFunds->sum()));
}

void AccountViewController::refreshAvailableFunds()
{
    // The label is set inside withoutUndo because a computed total is not an edit the user could
    // take back.
    withoutUndo([this] { totalLabel()->setText(availableFundsString()); });
}
