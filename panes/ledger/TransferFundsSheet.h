#pragma once

#include "platform/Decimal.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The small sheet a drop in the ledger's outline opens: an amount and the way it is meant (move
// it, leave the donor with it, bring the recipient to it). Its buttons carry the tags the
// ledger reads: 0 confirms, 1 cancels.
class TransferFundsSheet : public QDialog
{
    Q_OBJECT
public:
    enum Way { MoveAmount = 0, LeaveDonorAt = 1, BringRecipientTo = 2 };
    enum Tag { Confirm = 0, Cancel = 1 };

    TransferFundsSheet(const QString &donorName, const QString &recipientName, const Decimal &proposed,
                       QWidget *parent = nullptr);

    QLineEdit *amountField() const { return m_amountField; }
    QComboBox *transferSelectorButton() const { return m_waySelector; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    int way() const;
    void setWay(int way);

    // The entered amount read in the locale's currency style; none (with the reason shown in the
    // sheet) when the text is not an amount.
    std::optional<Decimal> commitEditing();

signals:
    // A button was pressed, with its tag; the sheet stays open until it is told to close.
    void closeRequested(int tag);

private:
    QLineEdit *m_amountField;
    QComboBox *m_waySelector;
    QLabel *m_problem;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};
