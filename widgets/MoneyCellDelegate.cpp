#include "widgets/MoneyCellDelegate.h"

#include "platform/CurrencyFormatter.h"
#include "platform/Decimal.h"

#include <QLineEdit>

MoneyCellDelegate::MoneyCellDelegate(QObject *parent) : ColoredRowDelegate(parent) {}

QString MoneyCellDelegate::refusalMessage(const QString &text)
{
    return QStringLiteral("\"%1\" is not an amount of money.").arg(text);
}

QWidget *MoneyCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    if (!isMoneyColumn(index.column()))
        return ColoredRowDelegate::createEditor(parent, option, index);
    auto *line = new QLineEdit(parent);
    line->setFrame(false);
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return line;
}

void MoneyCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || !isMoneyColumn(index.column()))
        return ColoredRowDelegate::setEditorData(editor, index);
    const QVariant value = index.data(Qt::EditRole);
    line->setText(value.canConvert<Decimal>() && value.isValid()
                      ? CurrencyFormatter::shared().format(value.value<Decimal>())
                      : QString());
    line->selectAll();
}

void MoneyCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || !isMoneyColumn(index.column()))
        return ColoredRowDelegate::setModelData(editor, model, index);
    const QString text = line->text().trimmed();
    // An emptied cell means no amount, which the entities read as zero.
    if (text.isEmpty()) {
        model->setData(index, QVariant(), Qt::EditRole);
        return;
    }
    const std::optional<Decimal> amount = CurrencyFormatter::shared().parse(text);
    if (!amount) {
        if (m_refusalHandler)
            m_refusalHandler(refusalMessage(text));
        return;
    }
    model->setData(index, QVariant::fromValue(*amount), Qt::EditRole);
}
