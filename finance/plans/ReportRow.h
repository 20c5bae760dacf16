#pragma once

#include "finance/plans/DebtSnapshot.h"
#include "finance/plans/LineItemInterest.h"
#include "finance/plans/PackedDecimal.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

// One simulated event of one object, as the run keeps it. Typed fields rather than a dictionary:
// a fifty-year run holds many thousands of rows. `value(key)` answers the tables by key name; a
// key the row does not have answers an invalid QVariant.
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

    RowColor color(ColorKey key) const { return RowColor((m_colors >> (4 * int(key))) & 0xF); }
    void setColor(ColorKey key, RowColor color);
    static QColor qColor(RowColor color);

    Entity entity() const { return m_entity; }
    void setEntity(Entity entity) { m_entity = entity; }
    static QString entityName(Entity entity);

    std::optional<int> order() const { return m_order < 0 ? std::nullopt : std::optional<int>(m_order); }
    void setOrder(int order) { m_order = order; }
    std::optional<int> debtOrder() const;
    void setDebtOrder(int order) { m_debtOrder = order; }
    std::optional<QColor> debtColor() const;
    void setDebtColor(const QColor &color);

    // By key "interestDictionary" the entries read as a list of maps with these keys.
    static inline const QString InterestNameKey = QStringLiteral("name");
    static inline const QString InterestAmountKey = QStringLiteral("amount");
    static inline const QString InterestLineItemKey = QStringLiteral("lineItem");
    const LineItemInterests *interestDictionary() const;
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

private:
    struct Extras
    {
        QString texts[3]; // NameLookup, IcalString, IcalAmntString
        LineItemInterests interest;
        bool hasInterest = false;
        std::vector<Decimal> overflow;
    };

    template <class E> static uint64_t bit(E key) { return uint64_t(1) << int(key); }
    int slotOf(Money key) const;
    void storeSlot(Money key, const Decimal &value);
    void dropSlot(Money key);
    // Before a key changes, the keys read from it take their own copy.
    void materializeDependents(Money key);
    Extras &extras();
    void copyFrom(const ReportRow &other);

    QString m_account;
    QString m_event;
    QString m_originalEvent;
    std::unique_ptr<PackedDecimal[]> m_values;
    std::unique_ptr<Extras> m_extras;
    std::shared_ptr<const DebtSnapshot> m_snapshot;
    uint64_t m_moneyMask = 0; // keys with a slot in m_values
    uint32_t m_zeroMask = 0;  // keys that are zero
    uint32_t m_aliasMask = 0; // keys read from another key or worked out
    uint64_t m_colors = 0;
    uint32_t m_debtColor = 0;
    int32_t m_order = -1;
    int32_t m_debtOrder = INT32_MIN;
    uint16_t m_flagMask = 0;
    uint16_t m_flagValues = 0;
    uint8_t m_textMask = 0;
    uint8_t m_capacity = 0;
    Entity m_entity = Entity::None;
    bool m_hasDebtColor = false;
    bool m_nameLookupIsOriginal = false;
};

using ReportRows = QList<ReportRow>;
