/*
 * Edits money and number cells in a line edit, converting between text and Decimal on the way in
 * and out, and hands other columns to ColoredRowDelegate. A view creates the editor, fills it and
 * later writes it back; each of these steps repeats the same column test, so the column lists
 * should not change while an editor is open.
 */
#include "widgets/MoneyCellDelegate.h"

#include "platform/CurrencyFormatter.h"

#include <QLineEdit>

MoneyCellDelegate::MoneyCellDelegate(QObject *parent) : ColoredRowDelegate(parent) {}

QString MoneyCellDelegate::refusalMessage(const QString &text)
{
    return QStringLiteral("\"%1\" is not an amount of money.").arg(text);
}

QString MoneyCellDelegate::numberRefusalMessage(const QString &text)
{
    return QStringLiteral("\"%1\" is not a number.").arg(text);
}

std::optional<Decimal> MoneyCellDelegate::parseMoney(const QString &text)
{
    return CurrencyFormatter::shared().parse(text.trimmed());
}

std::optional<Decimal> MoneyCellDelegate::parseNumber(const QString &text)
{
    // Trimmed twice because a space may stand before the sign: " 7.5 % " becomes "7.5 %", then
    // "7.5 " and finally "7.5". One percent sign is removed at most.
    QString digits = text.trimmed();
    if (digits.endsWith(u'%'))
        digits.chop(1);
    return Decimal::fromString(digits.trimmed());
}

QWidget *MoneyCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    if (!isEditedHere(index.column()))
        return ColoredRowDelegate::createEditor(parent, option, index);
    auto *line = new QLineEdit(parent);
    line->setFrame(false);
    line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return line;
}

void MoneyCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    // Being a line edit does not prove that the editor was made here, so the column is checked as
    // well.
    if (!line || !isEditedHere(index.column()))
        return ColoredRowDelegate::setEditorData(editor, index);
    const QVariant value = index.data(Qt::EditRole);
    // A missing or non-decimal value opens an empty editor instead of showing a zero.
    if (!value.isValid() || !value.canConvert<Decimal>())
        line->setText(QString());
    else if (isMoneyColumn(index.column()))
        line->setText(CurrencyFormatter::shared().format(value.value<Decimal>()));
    else
        line->setText(value.value<Decimal>().toString());
    // With everything selected, typing replaces the old amount.
    line->selectAll();
}

void MoneyCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                     const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || !isEditedHere(index.column()))
        return ColoredRowDelegate::setModelData(editor, model, index);
    // Emptiness is settled before parsing, so clearing a cell is not refused as a bad amount.
    const QString text = line->text().trimmed();
    // An emptied cell means no value, which the entities read as zero.
    if (text.isEmpty()) {
        model->setData(index, QVariant(), Qt::EditRole);
        return;
    }
    const bool money = isMoneyColumn(index.column());
    const std::optional<Decimal> amount = money ? parseMoney(text) : parseNumber(text);
    if (!amount) {
        // Without a handler the refusal is silent. Either way the return skips the write to the
        // model.
        if (m_refusalHandler)
            m_refusalHandler(money ? refusalMessage(text) : numberRefusalMessage(text));
        return;
    }
    model->setData(index, QVariant::fromValue(*amount), Qt::EditRole);
}
