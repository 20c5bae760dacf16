#pragma once

#include "widgets/ColoredRowDelegate.h"

#include "platform/Decimal.h"

#include <functional>
#include <optional>

// The cell delegate of lists with money columns: money cells are edited as currency text and
// written back only when the text reads as an amount. Text that does not is refused and reported,
// and the stored value stays as it was.
class MoneyCellDelegate : public ColoredRowDelegate
{
    Q_OBJECT
public:
    using RefusalHandler = std::function<void(const QString &message)>;

    explicit MoneyCellDelegate(QObject *parent = nullptr);

    // The columns whose values are money.
    void setMoneyColumns(const QList<int> &columns) { m_moneyColumns = columns; }
    // Columns of plain decimal numbers (rates in percent), edited as digits.
    void setNumberColumns(const QList<int> &columns) { m_numberColumns = columns; }
    bool isMoneyColumn(int column) const { return m_moneyColumns.contains(column); }
    bool isNumberColumn(int column) const { return m_numberColumns.contains(column); }
    // The amount in currency text, or nullopt when the text is none.
    static std::optional<Decimal> parseMoney(const QString &text);
    // A plain number, a trailing percent sign allowed; nullopt when the text is none.
    static std::optional<Decimal> parseNumber(const QString &text);
    void setRefusalHandler(RefusalHandler handler) { m_refusalHandler = std::move(handler); }

    // The message for text that is not an amount.
    static QString refusalMessage(const QString &text);
    static QString numberRefusalMessage(const QString &text);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

private:
    bool isEditedHere(int column) const { return isMoneyColumn(column) || isNumberColumn(column); }

    QList<int> m_moneyColumns;
    QList<int> m_numberColumns;
    RefusalHandler m_refusalHandler;
};
