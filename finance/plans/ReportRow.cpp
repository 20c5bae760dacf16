#include "finance/plans/ReportRow.h"

#include "foundation/colors/ColorAdditions.h"

#include <bit>

namespace {

// Without a hardware popcount the library call dominates; this inlines.
inline int popcount64(uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((x * 0x0101010101010101ULL) >> 56);
}

const QString &emptyText()
{
    static const QString empty;
    return empty;
}

} // namespace

ReportRow::ReportRow(const ReportRow &other)
{
    copyFrom(other);
}

ReportRow &ReportRow::operator=(const ReportRow &other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

void ReportRow::copyFrom(const ReportRow &other)
{
    date = other.date;
    unmappedEventDate = other.unmappedEventDate;
    associatedAccounts = other.associatedAccounts;
    m_account = other.m_account;
    m_event = other.m_event;
    m_originalEvent = other.m_originalEvent;
    const int count = popcount64(other.m_moneyMask);
    m_capacity = uint8_t(count);
    m_values.reset(count ? new PackedDecimal[size_t(count)] : nullptr);
    std::copy(other.m_values.get(), other.m_values.get() + count, m_values.get());
    m_extras.reset(other.m_extras ? new Extras(*other.m_extras) : nullptr);
    m_snapshot = other.m_snapshot;
    m_moneyMask = other.m_moneyMask;
    m_colors = other.m_colors;
    m_debtColor = other.m_debtColor;
    m_order = other.m_order;
    m_debtOrder = other.m_debtOrder;
    m_flagMask = other.m_flagMask;
    m_flagValues = other.m_flagValues;
    m_textMask = other.m_textMask;
    m_entity = other.m_entity;
    m_hasDebtColor = other.m_hasDebtColor;
    m_nameLookupIsOriginal = other.m_nameLookupIsOriginal;
    m_zeroMask = other.m_zeroMask;
    m_aliasMask = other.m_aliasMask;
}

int ReportRow::slotOf(Money key) const
{
    return popcount64(m_moneyMask & (bit(key) - 1));
}

ReportRow::Extras &ReportRow::extras()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

namespace {

// Keys that often equal another key of the same row: kept rows store them as a reference. The
// keys referred to are never references themselves.
constexpr std::pair<ReportRow::Money, ReportRow::Money> Aliases[] = {
    {ReportRow::Money::StartBalance, ReportRow::Money::AccountStartBalance},
    {ReportRow::Money::FinalBalance, ReportRow::Money::AccountFinalBalance},
    {ReportRow::Money::TotalDebts, ReportRow::Money::TotalDebtsCalculator},
    {ReportRow::Money::TotalAvailableCredit, ReportRow::Money::TotalAvailableCreditCalculator},
    {ReportRow::Money::InterestToDate, ReportRow::Money::Interest},
    {ReportRow::Money::AmountToDate, ReportRow::Money::DebtPayment},
    {ReportRow::Money::AmountTowardsPrincipalToDate, ReportRow::Money::AmountTowardsPrincipal},
    {ReportRow::Money::OverpaymentsToDate, ReportRow::Money::Overpayment},
};

std::optional<ReportRow::Money> aliasOf(ReportRow::Money key)
{
    for (const auto &[alias, target] : Aliases)
        if (alias == key)
            return target;
    return std::nullopt;
}

// The keys whose value is worked out from others: the net worth and the share outstanding.
bool dependsOn(ReportRow::Money derived, ReportRow::Money key)
{
    using Money = ReportRow::Money;
    if (derived == Money::NetWorth)
        return key == Money::TotalFunds || key == Money::TotalDebtsCalculator;
    if (derived == Money::PercentOutstanding)
        return key == Money::FinalBalance || key == Money::InitialBalance ||
               key == Money::AccountFinalBalance;
    return false;
}

} // namespace

std::optional<Decimal> ReportRow::money(Money key) const
{
    if (!has(key))
        return std::nullopt;
    if (m_zeroMask & bit(key))
        return Decimal();
    if (m_aliasMask & bit(key)) {
        if (key == Money::NetWorth)
            return moneyOrZero(Money::TotalFunds) - moneyOrZero(Money::TotalDebtsCalculator);
        if (key == Money::PercentOutstanding)
            return moneyOrZero(Money::FinalBalance) / moneyOrZero(Money::InitialBalance);
        return money(*aliasOf(key));
    }
    const PackedDecimal &packed = m_values[size_t(slotOf(key))];
    return packed.isOverflow() ? m_extras->overflow.at(packed.index()) : packed.unpack();
}

void ReportRow::setPercentOutstandingAsRatio()
{
    removeMoney(Money::PercentOutstanding);
    m_aliasMask |= bit(Money::PercentOutstanding);
}

void ReportRow::materializeDependents(Money key)
{
    for (uint32_t pending = m_aliasMask; pending; pending &= pending - 1) {
        const Money other = Money(std::countr_zero(pending));
        if (aliasOf(other) == key || dependsOn(other, key)) {
            const Decimal value = *money(other);
            m_aliasMask &= ~bit(other);
            storeSlot(other, value);
        }
    }
}

void ReportRow::setMoney(Money key, const Decimal &value)
{
    materializeDependents(key);
    m_zeroMask &= ~bit(key);
    m_aliasMask &= ~bit(key);
    storeSlot(key, value);
}

void ReportRow::storeSlot(Money key, const Decimal &value)
{
    PackedDecimal packed;
    if (PackedDecimal::fits(value)) {
        packed = PackedDecimal::pack(value);
    } else {
        auto &overflow = extras().overflow;
        packed = PackedDecimal::overflowIndex(uint32_t(overflow.size()));
        overflow.push_back(value);
    }
    const int slot = slotOf(key);
    if (m_moneyMask & bit(key)) {
        m_values[size_t(slot)] = packed;
        return;
    }
    const int count = popcount64(m_moneyMask);
    if (count == m_capacity) {
        const int capacity = std::max(8, count * 2);
        std::unique_ptr<PackedDecimal[]> grown(new PackedDecimal[size_t(capacity)]);
        std::copy(m_values.get(), m_values.get() + count, grown.get());
        m_values = std::move(grown);
        m_capacity = uint8_t(capacity);
    }
    std::copy_backward(m_values.get() + slot, m_values.get() + count, m_values.get() + count + 1);
    m_values[size_t(slot)] = packed;
    m_moneyMask |= bit(key);
}

void ReportRow::dropSlot(Money key)
{
    if (!(m_moneyMask & bit(key)))
        return;
    const int slot = slotOf(key);
    const int count = popcount64(m_moneyMask);
    std::copy(m_values.get() + slot + 1, m_values.get() + count, m_values.get() + slot);
    m_moneyMask &= ~bit(key);
}

void ReportRow::removeMoney(Money key)
{
    materializeDependents(key);
    m_zeroMask &= ~bit(key);
    m_aliasMask &= ~bit(key);
    dropSlot(key);
}

void ReportRow::squeeze()
{
    // Zeros, values equal to their alias and the derived net worth keep no slot of their own.
    // Compared as stored, so nothing is unpacked; an equal value stored differently keeps its slot.
    for (uint64_t pending = m_moneyMask; pending; pending &= pending - 1) {
        const Money key = Money(std::countr_zero(pending));
        const PackedDecimal &value = m_values[size_t(slotOf(key))];
        if (value.isZero()) {
            dropSlot(key);
            m_zeroMask |= uint32_t(bit(key));
            continue;
        }
        const auto alias = aliasOf(key);
        if (alias && (m_moneyMask & bit(*alias)) && m_values[size_t(slotOf(*alias))].sameAs(value)) {
            dropSlot(key);
            m_aliasMask |= uint32_t(bit(key));
        }
    }
    if ((m_moneyMask & bit(Money::NetWorth)) && has(Money::TotalFunds) && has(Money::TotalDebtsCalculator) &&
        *money(Money::NetWorth) ==
            moneyOrZero(Money::TotalFunds) - moneyOrZero(Money::TotalDebtsCalculator)) {
        dropSlot(Money::NetWorth);
        m_aliasMask |= uint32_t(bit(Money::NetWorth));
    }
    const int count = popcount64(m_moneyMask);
    if (count == m_capacity)
        return;
    std::unique_ptr<PackedDecimal[]> exact(count ? new PackedDecimal[size_t(count)] : nullptr);
    std::copy(m_values.get(), m_values.get() + count, exact.get());
    m_values = std::move(exact);
    m_capacity = uint8_t(count);
}

void ReportRow::setFlag(Flag key, bool value)
{
    m_flagMask |= uint16_t(bit(key));
    if (value)
        m_flagValues |= uint16_t(bit(key));
    else
        m_flagValues &= uint16_t(~bit(key));
}

const QString &ReportRow::text(Text key) const
{
    if (!hasText(key))
        return emptyText();
    switch (key) {
    case Text::Account:
        return m_account;
    case Text::Event:
        return m_event;
    case Text::OriginalEvent:
        return m_originalEvent;
    default:
        if (key == Text::NameLookup && m_nameLookupIsOriginal)
            return m_originalEvent;
        return m_extras->texts[int(key) - int(Text::NameLookup)];
    }
}

void ReportRow::setText(Text key, const QString &value)
{
    m_textMask |= uint8_t(bit(key));
    switch (key) {
    case Text::Account:
        m_account = value;
        break;
    case Text::Event:
        m_event = value;
        break;
    case Text::OriginalEvent:
        if (m_nameLookupIsOriginal && value != m_originalEvent) {
            extras().texts[0] = m_originalEvent;
            m_nameLookupIsOriginal = false;
        }
        m_originalEvent = value;
        break;
    default:
        // The lookup name is nearly always the event name: share it instead of keeping a copy.
        if (key == Text::NameLookup && hasText(Text::OriginalEvent) && value == m_originalEvent) {
            m_nameLookupIsOriginal = true;
            break;
        }
        if (key == Text::NameLookup)
            m_nameLookupIsOriginal = false;
        extras().texts[int(key) - int(Text::NameLookup)] = value;
    }
}

void ReportRow::setColor(ColorKey key, RowColor color)
{
    const int shift = 4 * int(key);
    m_colors = (m_colors & ~(uint64_t(0xF) << shift)) | (uint64_t(color) << shift);
}

QColor ReportRow::qColor(RowColor color)
{
    switch (color) {
    case RowColor::Red:
        return ColorAdditions::redColor();
    case RowColor::Green:
        return ColorAdditions::greenColor();
    case RowColor::Black:
        return QColor(Qt::black);
    case RowColor::Grey:
        return QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    case RowColor::DarkGrey:
        return QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);
    case RowColor::None:
        break;
    }
    return QColor();
}

QString ReportRow::entityName(Entity entity)
{
    switch (entity) {
    case Entity::Income:
        return QStringLiteral("Income");
    case Entity::Expense:
        return QStringLiteral("Expense");
    case Entity::Transfer:
        return QStringLiteral("Transfer");
    case Entity::Account:
        return QStringLiteral("Account");
    case Entity::Debt:
        return QStringLiteral("Debt");
    case Entity::None:
        break;
    }
    return QString();
}

std::optional<int> ReportRow::debtOrder() const
{
    return m_debtOrder == INT32_MIN ? std::nullopt : std::optional<int>(m_debtOrder);
}

std::optional<QColor> ReportRow::debtColor() const
{
    return m_hasDebtColor ? std::optional<QColor>(QColor::fromRgba(m_debtColor)) : std::nullopt;
}

void ReportRow::setDebtColor(const QColor &color)
{
    m_debtColor = color.rgba();
    m_hasDebtColor = true;
}

const LineItemInterests *ReportRow::interestDictionary() const
{
    return m_extras && m_extras->hasInterest ? &m_extras->interest : nullptr;
}

void ReportRow::setInterestDictionary(LineItemInterests interest)
{
    extras().interest = std::move(interest);
    m_extras->hasInterest = true;
}
