/*
 * Asks for an amount and for how to read it: as the sum to move, or as the balance either side
 * should end up with. The sheet neither moves money nor closes itself; its buttons only emit
 * closeRequested with the choice made. Whoever handles a confirmation calls commitEditing for the
 * amount and way for its meaning.
 */
#include "panes/ledger/TransferFundsSheet.h"

#include "platform/CurrencyFormatter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TransferFundsSheet::TransferFundsSheet(const QString &donorName, const QString &recipientName,
                                       const Decimal &proposed, QWidget *parent)
    : QDialog(parent), m_amountField(new QLineEdit(this)), m_waySelector(new QComboBox(this)),
      m_problem(new QLabel(this)), m_confirm(new QPushButton(QStringLiteral("Transfer"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("transferFundsWindow"));
    setWindowTitle(QStringLiteral("Transfer funds"));
    auto *layout = new QVBoxLayout(this);
    auto *heading =
        new QLabel(QStringLiteral("Move money from %1 to %2").arg(donorName, recipientName), this);
    // Plain text keeps a name containing markup characters from being rendered as rich text.
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    m_waySelector->setObjectName(QStringLiteral("transferSelectorButton"));
    // Each entry carries its way as item data, so way and setWay do not depend on the order of the
    // entries.
    m_waySelector->addItem(QStringLiteral("Move this amount"), int(MoveAmount));
    m_waySelector->addItem(QStringLiteral("Leave %1 with").arg(donorName), int(LeaveDonorAt));
    m_waySelector->addItem(QStringLiteral("Bring %1 to").arg(recipientName), int(BringRecipientTo));
    m_amountField->setObjectName(QStringLiteral("transferAmountField"));
    m_amountField->setText(CurrencyFormatter::shared().format(proposed));
    m_amountField->setAlignment(Qt::AlignRight);
    auto *form = new QFormLayout;
    form->addRow(m_waySelector, m_amountField);
    layout->addLayout(form);

    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setStyleSheet(QStringLiteral("color: #c00000"));
    m_problem->hide();
    layout->addWidget(m_problem);

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_confirm, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    m_confirm->setDefault(true);
    layout->addWidget(buttons);
    connect(m_confirm, &QPushButton::clicked, this, [this] { emit closeRequested(Confirm); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { emit closeRequested(Cancel); });
    // With the proposed amount selected, typing replaces it straight away.
    m_amountField->selectAll();
    m_amountField->setFocus(Qt::OtherFocusReason);
}

int TransferFundsSheet::way() const
{
    return m_waySelector->currentData().toInt();
}

void TransferFundsSheet::setWay(int way)
{
    // An unknown way gives -1 and leaves the current choice as it is.
    const int index = m_waySelector->findData(way);
    if (index >= 0)
        m_waySelector->setCurrentIndex(index);
}

// Returns the amount as entered, not converted for the chosen way. Text that does not parse, such
// as "abc", shows the problem, selects the field for retyping and returns nullopt; a later success
// hides the message again.
std::optional<Decimal> TransferFundsSheet::commitEditing()
{
    const std::optional<Decimal> amount = CurrencyFormatter::shared().parse(m_amountField->text());
    if (!amount) {
        m_problem->setText(QStringLiteral("\"%1\" is not an amount.").arg(m_amountField->text()));
        m_problem->show();
        m_amountField->setFocus(Qt::OtherFocusReason);
        m_amountField->selectAll();
        return std::nullopt;
    }
    m_problem->hide();
    return amount;
}
