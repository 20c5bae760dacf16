/*
 * Holds one report row compactly. Money amounts sit in a single packed array in key order, with
 * the line items' interest amounts behind them, and bit masks tell which keys have a slot, are
 * zero or are worked out from other keys. squeeze() moves amounts out of slots into the zero and
 * alias masks; money() reverses that on reading, and the setters give dependents their own slot
 * before a source changes, so a squeezed row can still be edited. Texts, colors and line item
 * names live in labels shared between rows and copied on change.
 */
#include "finance/plans/ReportRow.h"

#include "foundation/colors/ColorAdditions.h"

#include <bit>

namespace {

// Without a hardware popcount the library call dominates; this inlines.
inline int popcount64(uint64_t x)
{
    // Counts bits in parallel: first per pair, then per four bits, then per byte; the
    // multiplication adds all the bytes into the top one. For binary 1011 the pairs hold 1 and 2,
    // their sum is 3, and 3 comes out of the shift.
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((x * 0x0101010101010101ULL) >> 56);
}

// text() returns a reference, so its empty answer needs a string that outlives the call.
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
    const int count = other.valueCount();
    // The copy gets just the room its values need, so the next added value makes it grow.
    m_capacity = uint16_t(count);
    m_values.reset(count ? new PackedDecimal[size_t(count)] : nullptr);
    std::copy(other.m_values.get(), other.m_values.get() + count, m_values.get());
    // Packed slots refer to overflow entries by index, so the copy needs its own vector with the
    // same order. The snapshot and labels are shared instead.
    m_overflow.reset(other.m_overflow ? new std::vector<Decimal>(*other.m_overflow) : nullptr);
    m_snapshot = other.m_snapshot;
    m_labels = other.m_labels;
    m_moneyMask = other.m_moneyMask;
    m_zeroMask = other.m_zeroMask;
    m_aliasMask = other.m_aliasMask;
    m_order = other.m_order;
    m_flagMask = other.m_flagMask;
    m_flagValues = other.m_flagValues;
    m_interestCount = other.m_interestCount;
    m_textMask = other.m_textMask;
    m_entity = other.m_entity;
    m_hasInterest = other.m_hasInterest;
}

// A key's slot is the number of stored keys below it. With mask 10110 and the key of bit 4, two
// lower bits are set, so the slot is 2. For a key not yet stored this is where it has to be
// inserted.
int ReportRow::slotOf(Money key) const
{
    return popcount64(m_moneyMask & (bit(key) - 1));
}

int ReportRow::moneyCount() const
{
    return popcount64(m_moneyMask);
}

RowLabels &ReportRow::labelsToChange()
{
    // constData() looks without detaching; going through the non-const pointer would already copy
    // shared labels.
    if (!m_labels.constData())
        m_labels = new RowLabels;
    return *m_labels; // a copy shared with other rows is copied first
}

// A value too large for the packed form goes to the overflow vector and the slot holds its index.
// Entries are only appended, so indices handed out earlier stay valid.
PackedDecimal ReportRow::packed(const Decimal &value)
{
    if (PackedDecimal::fits(value))
        return PackedDecimal::pack(value);
    if (!m_overflow)
        m_overflow = std::make_unique<std::vector<Decimal>>();
    m_overflow->push_back(value);
    return PackedDecimal::overflowIndex(uint32_t(m_overflow->size() - 1));
}

Decimal ReportRow::unpacked(const PackedDecimal &value) const
{
    return value.isOverflow() ? m_overflow->at(value.index()) : value.unpack();
}

void ReportRow::reserveValues(int count)
{
    if (count <= m_capacity)
        return;
    // Doubling keeps repeated insertions cheap: a first value makes room for 8, and a ninth for
    // 18. The values copied are those counted by the current masks, so callers must reserve before
    // they record a new one.
    const int capacity = std::max(8, count * 2);
    std::unique_ptr<PackedDecimal[]> grown(new PackedDecimal[size_t(capacity)]);
    std::copy(m_values.get(), m_values.get() + valueCount(), grown.get());
    m_values = std::move(grown);
    m_capacity = uint16_t(capacity);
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
    // The zero and alias masks are tested before the slot lookup because such keys have no slot;
    // slotOf() would give the position of another value.
    if (m_zeroMask & bit(key))
        return Decimal();
    if (m_aliasMask & bit(key)) {
        if (key == Money::NetWorth)
            return moneyOrZero(Money::TotalFunds) - moneyOrZero(Money::TotalDebtsCalculator);
        // For example, a final balance of 750 on an initial balance of 1000 gives 0.75.
        if (key == Money::PercentOutstanding)
            return moneyOrZero(Money::FinalBalance) / moneyOrZero(Money::InitialBalance);
        return money(*aliasOf(key));
    }
    return unpacked(m_values[size_t(slotOf(key))]);
}

// Makes the share outstanding a computed value. The bit is set after removeMoney(), which clears
// it. Both balances should be in place first: changing one later freezes the share at the value it
// had before that change.
void ReportRow::setPercentOutstandingAsRatio()
{
    removeMoney(Money::PercentOutstanding);
    m_aliasMask |= bit(Money::PercentOutstanding);
}

void ReportRow::materializeDependents(Money key)
{
    // Walks a copy of the mask from the lowest set bit up, as the loop clears bits in the
    // original. Each dependent is read while its alias bit is still set, and gets that value in
    // its own slot. Without this, changing AccountFinalBalance would silently change a
    // FinalBalance that refers to it.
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
    // Must come first, while the dependents can still read the old value. The two masks are then
    // cleared because money() would otherwise answer from them and ignore the slot.
    materializeDependents(key);
    m_zeroMask &= ~bit(key);
    m_aliasMask &= ~bit(key);
    storeSlot(key, value);
}

void ReportRow::storeSlot(Money key, const Decimal &value)
{
    const PackedDecimal stored = packed(value);
    const int slot = slotOf(key);
    if (m_moneyMask & bit(key)) {
        m_values[size_t(slot)] = stored;
        return;
    }
    const int count = valueCount();
    reserveValues(count + 1);
    // Opens a gap by moving the higher keys and the interest amounts up one place. With keys 0 and
    // 2 stored and one interest amount, inserting key 1 moves slots 1 and 2 to 2 and 3. The mask
    // changes last, since the count is taken from it.
    std::copy_backward(m_values.get() + slot, m_values.get() + count, m_values.get() + count + 1);
    m_values[size_t(slot)] = stored;
    m_moneyMask |= uint32_t(bit(key));
}

void ReportRow::dropSlot(Money key)
{
    if (!(m_moneyMask & bit(key)))
        return;
    const int slot = slotOf(key);
    const int count = valueCount();
    // Closes the gap, which also moves the interest amounts down so that they still start right
    // after the money slots.
    std::copy(m_values.get() + slot + 1, m_values.get() + count, m_values.get() + slot);
    m_moneyMask &= ~uint32_t(bit(key));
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
        // This refers into the array, so it is no longer the key's value once dropSlot() has
        // shifted the slots.
        const PackedDecimal &value = m_values[size_t(slotOf(key))];
        if (value.isZero()) {
            dropSlot(key);
            m_zeroMask |= uint32_t(bit(key));
            continue;
        }
        const auto alias = aliasOf(key);
        // The target must still have a slot. If it was dropped as zero, an equal value has gone to
        // the zero mask as well.
        if (alias && (m_moneyMask & bit(*alias)) && m_values[size_t(slotOf(*alias))].sameAs(value)) {
            dropSlot(key);
            m_aliasMask |= uint32_t(bit(key));
        }
    }
    // Both sources must be present, as a missing one would count as zero in the difference. Here
    // the amounts are compared as Decimals, since the difference has no stored form.
    if ((m_moneyMask & bit(Money::NetWorth)) && has(Money::TotalFunds) && has(Money::TotalDebtsCalculator) &&
        *money(Money::NetWorth) ==
            moneyOrZero(Money::TotalFunds) - moneyOrZero(Money::TotalDebtsCalculator)) {
        dropSlot(Money::NetWorth);
        m_aliasMask |= uint32_t(bit(Money::NetWorth));
    }
    const int count = valueCount();
    if (count == m_capacity)
        return;
    std::unique_ptr<PackedDecimal[]> exact(count ? new PackedDecimal[size_t(count)] : nullptr);
    std::copy(m_values.get(), m_values.get() + count, exact.get());
    m_values = std::move(exact);
    m_capacity = uint16_t(count);
}

void ReportRow::setFlag(Flag key, bool value)
{
    // One mask records that the flag was set and the other its value, so false stays distinct from
    // unset.
    m_flagMask |= uint16_t(bit(key));
    if (value)
        m_flagValues |= uint16_t(bit(key));
    else
        m_flagValues &= uint16_t(~bit(key));
}

const QString &ReportRow::text(Text key) const
{
    if (!hasText(key) || !m_labels.constData())
        return emptyText();
    return m_labels->texts[size_t(key)];
}

void ReportRow::setText(Text key, const QString &value)
{
    m_textMask |= uint8_t(bit(key));
    // Compares string buffers, not characters, to avoid copying shared labels for nothing; equal
    // text in another buffer is still assigned. The text mask belongs to the row itself, so it is
    // set before this return.
    if (m_labels.constData() && m_labels.constData()->texts[size_t(key)].isSharedWith(value))
        return;
    labelsToChange().texts[size_t(key)] = value;
}

void ReportRow::setColor(ColorKey key, RowColor color)
{
    // Each color takes four bits: key 2 occupies bits 8 to 11. A RowColor value must therefore
    // stay below 16 or it would spill into the next key's bits.
    const int shift = 4 * int(key);
    const uint64_t colors = m_labels.constData() ? m_labels.constData()->colors : 0;
    const uint64_t changed = (colors & ~(uint64_t(0xF) << shift)) | (uint64_t(color) << shift);
    if (changed != colors)
        labelsToChange().colors = changed;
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
    // INT32_MIN stands for no order, so it cannot be used as an order itself.
    if (!m_labels.constData() || m_labels->debtOrder == INT32_MIN)
        return std::nullopt;
    return m_labels->debtOrder;
}

void ReportRow::setDebtOrder(int order)
{
    if (!m_labels.constData() || m_labels.constData()->debtOrder != order)
        labelsToChange().debtOrder = order;
}

std::optional<QColor> ReportRow::debtColor() const
{
    if (!m_labels.constData() || !m_labels->hasDebtColor)
        return std::nullopt;
    return QColor::fromRgba(m_labels->debtColor);
}

void ReportRow::setDebtColor(const QColor &color)
{
    const QRgb rgba = color.rgba();
    if (m_labels.constData() && m_labels.constData()->hasDebtColor && m_labels.constData()->debtColor == rgba)
        return;
    RowLabels &labels = labelsToChange();
    labels.debtColor = rgba;
    labels.hasDebtColor = true;
}

std::optional<LineItemInterests> ReportRow::interestDictionary() const
{
    if (!m_hasInterest)
        return std::nullopt;
    LineItemInterests interest;
    interest.reserve(m_interestCount);
    // Amounts and names are matched by position: with 5 money slots and 2 line items, the amounts
    // are in slots 5 and 6.
    const int first = moneyCount();
    for (int i = 0; i < m_interestCount; ++i) {
        const RowLabels::LineItem &item = m_labels->lineItems.at(i);
        interest.append({item.name, unpacked(m_values[size_t(first + i)]), item.lineItem});
    }
    return interest;
}

void ReportRow::setInterestDictionary(LineItemInterests interest)
{
    // The names go with the shared labels, the amounts after the money slots.
    QList<RowLabels::LineItem> items;
    items.reserve(interest.size());
    for (const LineItemInterest &entry : interest)
        items.append({entry.name, entry.lineItem});
    if (!m_labels.constData() || m_labels.constData()->lineItems != items)
        labelsToChange().lineItems = std::move(items);
    const int first = moneyCount();
    // Dropping the old amounts from the count first means that growing the array copies only the
    // money slots.
    m_interestCount = 0;
    reserveValues(first + int(interest.size()));
    for (const LineItemInterest &entry : interest)
        m_values[size_t(first + m_interestCount++)] = packed(entry.amount);
    // Set even for an empty list, which then reads back as an empty dictionary rather than none.
    m_hasInterest = true;
}
