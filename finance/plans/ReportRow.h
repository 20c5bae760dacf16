#pragma once

#include "finance/plans/DebtSnapshot.h"
#include "finance/plans/LineItemInterest.h"
#include "finance/plans/PackedDecimal.h"
#include "finance/plans/RowLabels.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QPair>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

// One simulated event of one object, as the run keeps it. Typed fields rather than a dictionary:
// a fifty-year run holds many thousands of rows. `value(key)` answers the tables by key name; a
// key the row does not have answers an invalid QVariant. Money is packed into eight bytes a value
// and what repeats from row to row of an item (texts, colours, line-item names) is shared.
class ReportRow
{
public:
    enum class Money : uint8_t {
        Amount,
        StartBalance,
        FinalBalance,
        AccountStartBalance,
        AccountFinalBalance,
        InterimBalance,
        Interest,
        DebtPayment,
        AmountTowardsPrincipal,
        MinimumFee,
        EscrowAmount,
        AdditionalFees,
        Overpayment,
        AvailableCredit,
        TotalDebtsDelta,
        TotalAvailableCreditDelta,
        InterestToDate,
        AmountToDate,
        AmountTowardsPrincipalToDate,
        OverpaymentsToDate,
        TotalInterestToDate,
        TotalAmountToDate,
        TotalAmountTowardsPrincipalToDate,
        TotalOverpaymentsToDate,
        InitialBalance,
        PercentOutstanding,
        TotalDebtsCalculator,
        TotalDebts,
        TotalAvailableCreditCalculator,
        TotalAvailableCredit,
        TotalFunds,
        NetWorth,
        Count
    };
    enum class Flag : uint8_t {
        IsDebt,
        IsActiveDebt,
        IsIncome,
        IsExpense,
        IsTransfer,
        IsTransferWithdrawal,
        IsTransferDeposit,
        IsFunding,
        IsBudget,
        IsNotational,
        PaidFromDebt,
        IsVisible,
        HasOverpayment,
        PaidOff,
        OutOfMoney,
        Count
    };
    enum class Text : uint8_t {
        Account,
        Event,
        OriginalEvent,
        NameLookup,
        IcalString,
        IcalAmntString,
        Count
    };
    enum class ColorKey : uint8_t {
        Amount,
        Date,
        Event,
        Interest,
        DebtPayment,
        InterestToDate,
        TotalInterestToDate,
        AmountTowardsPrincipal,
        AmountTowardsPrincipalToDate,
        TotalAmountTowardsPrincipalToDate,
        AmountToDate,
        TotalAmountToDate,
        Count
    };
    // The few colours rows use, kept as a code.
    enum class RowColor : uint8_t { None, Red, Green, Black, Grey, DarkGrey };
    enum class Entity : uint8_t { None, Income, Expense, Transfer, Account, Debt };

    ReportRow() = default;
    ReportRow(const ReportRow &other);
    ReportRow &operator=(const ReportRow &other);
    ReportRow(ReportRow &&) noexcept = default;
    ReportRow &operator=(ReportRow &&) noexcept = default;
    ~ReportRow() = default;

    QDate date;
    QDate unmappedEventDate;
    QStringList associatedAccounts;

    bool has(Money key) const { return (m_moneyMask | m_zeroMask | m_aliasMask) & bit(key); }
    std::optional<Decimal> money(Money key) const;
    Decimal moneyOrZero(Money key) const { return money(key).value_or(Decimal()); }
    void setMoney(Money key, const Decimal &value);
    void removeMoney(Money key);
    // percentOutstanding as finalBalance / initialBalance, divided when read: the quotient runs to
    // 38 digits and would not pack.
    void setPercentOutstandingAsRatio();

    // A flag the row does not have reads as NO.
    bool flag(Flag key) const { return m_flagValues & bit(key); }
    bool hasFlag(Flag key) const { return m_flagMask & bit(key); }
    void setFlag(Flag key, bool value);

    const QString &text(Text key) const;
    bool hasText(Text key) const { return m_textMask & bit(key); }
    void setText(Text key, const QString &value);

    RowColor color(ColorKey key) const
    {
        return m_labels ? RowColor((m_labels->colors >> (4 * int(key))) & 0xF) : RowColor::None;
    }
    void setColor(ColorKey key, RowColor color);
    static QColor qColor(RowColor color);

    Entity entity() const { return m_entity; }
    void setEntity(Entity entity) { m_entity = entity; }
    static QString entityName(Entity entity);

    std::optional<int> order() const { return m_order < 0 ? std::nullopt : std::optional<int>(m_order); }
    void setOrder(int order) { m_order = order; }
    std::optional<int> debtOrder() const;
    void setDebtOrder(int order);
    std::optional<QColor> debtColor() const;
    void setDebtColor(const QColor &color);

    // By key "interestDictionary" the entries read as a list of maps with these keys.
    static inline const QString InterestNameKey = QStringLiteral("name");
    static inline const QString InterestAmountKey = QStringLiteral("amount");
    static inline const QString InterestLineItemKey = QStringLiteral("lineItem");
    std::optional<LineItemInterests> interestDictionary() const;
    void setInterestDictionary(LineItemInterests interest);
    // Reads both that list and the name-to-amount map of earlier versions.
    static LineItemInterests interestFromVariant(const QVariant &value);

    const std::shared_ptr<const DebtSnapshot> &debtSnapshot() const { return m_snapshot; }
    void setDebtSnapshot(std::shared_ptr<const DebtSnapshot> snapshot) { m_snapshot = std::move(snapshot); }

    // The table's view of the row; also the names the tables and exports use.
    QVariant value(const QString &key) const;
    QVariantMap toVariantMap() const;
    // Takes the keys it knows and ignores the rest, for rows made as dictionaries.
    static ReportRow fromVariantMap(const QVariantMap &map);
    static const QStringList &keys();

    // Frees spare room once the row is complete and kept: zeros and values that repeat another
    // key give up their slots. Reading is unchanged.
    void squeeze();

    // The shared part; rows whose labels are alike may take one copy (RowTextSharing).
    const QSharedDataPointer<RowLabels> &labels() const { return m_labels; }
    void shareLabels(const QSharedDataPointer<RowLabels> &labels) { m_labels = labels; }

private:
    template <class E> static uint64_t bit(E key) { return uint64_t(1) << int(key); }
    int slotOf(Money key) const;
    int moneyCount() const;
    int valueCount() const { return moneyCount() + m_interestCount; }
    PackedDecimal packed(const Decimal &value);
    Decimal unpacked(const PackedDecimal &value) const;
    void storeSlot(Money key, const Decimal &value);
    void dropSlot(Money key);
    void reserveValues(int count);
    // Before a key changes, the keys read from it take their own copy.
    void materializeDependents(Money key);
    RowLabels &labelsToChange();
    void copyFrom(const ReportRow &other);

    // The money keys' slots in key order, then the interest of each line item.
    std::unique_ptr<PackedDecimal[]> m_values;
    // Values too long to pack, by the index their slot holds.
    std::unique_ptr<std::vector<Decimal>> m_overflow;
    std::shared_ptr<const DebtSnapshot> m_snapshot;
    QSharedDataPointer<RowLabels> m_labels;
    uint32_t m_moneyMask = 0; // keys with a slot in m_values
    uint32_t m_zeroMask = 0;  // keys that are zero
    uint32_t m_aliasMask = 0; // keys read from another key or worked out
    int32_t m_order = -1;
    uint16_t m_flagMask = 0;
    uint16_t m_flagValues = 0;
    uint16_t m_capacity = 0;
    uint16_t m_interestCount = 0;
    uint8_t m_textMask = 0;
    Entity m_entity = Entity::None;
    bool m_hasInterest = false;
};

static_assert(int(ReportRow::Money::Count) <= 32, "money keys are kept in 32-bit masks");
static_assert(size_t(ReportRow::Text::Count) == RowLabels::TextCount);

using ReportRows = QList<ReportRow>;
