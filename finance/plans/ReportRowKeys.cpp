/*
 * Ties the key names used by tables, exports and dictionaries to the typed fields of ReportRow, in
 * both directions. Name lists, each in the order of its enum, feed one hash from name to a kind
 * and an index; value() looks a key up there and switches on the kind to read, and
 * fromVariantMap() does the same to write. toVariantMap() is value() asked for each name in
 * keys(). A new kind of key therefore needs an entry in the table and a case in both switches.
 */
#include "finance/plans/ReportRow.h"

#include <QHash>

namespace {

// The position of a name is the value of its enum constant, since keyTable() stores the position
// and value() casts it back: "interimBalance" is entry 5 and so is Money::InterimBalance. Insert a
// name and its constant at the same place.
const char *const MoneyNames[] = {"amount",
                                  "startBalance",
                                  "finalBalance",
                                  "accountStartBalance",
                                  "accountFinalBalance",
                                  "interimBalance",
                                  "interest",
                                  "debtPayment",
                                  "amountTowardsPrincipal",
                                  "minimumFee",
                                  "escrowAmount",
                                  "additionalFees",
                                  "overpayment",
                                  "availableCredit",
                                  "totalDebtsDelta",
                                  "totalAvailableCreditDelta",
                                  "interestToDate",
                                  "amountToDate",
                                  "amountTowardsPrincipalToDate",
                                  "overpaymentsToDate",
                                  "totalInterestToDate",
                                  "totalAmountToDate",
                                  "totalAmountTowardsPrincipalToDate",
                                  "totalOverpaymentsToDate",
                                  "initialBalance",
                                  "percentOutstanding",
                                  "totalDebtsCalculator",
                                  "totalDebts",
                                  "totalAvailableCreditCalculator",
                                  "totalAvailableCredit",
                                  "totalFunds",
                                  "netWorth"};
// Catches a name left out or added alone; two names in the wrong order still pass and would make
// the keys read each other's values.
static_assert(std::size(MoneyNames) == size_t(ReportRow::Money::Count));

const char *const FlagNames[] = {"isDebt",
                                 "isActiveDebt",
                                 "isIncome",
                                 "isExpense",
                                 "isTransfer",
                                 "isTransferWithdrawal",
                                 "isTransferDeposit",
                                 "isFunding",
                                 "isBudget",
                                 "isNotational",
                                 "paidFromDebt",
                                 "isVisible",
                                 "hasOverpayment",
                                 "paidOff",
                                 "outOfMoney"};
static_assert(std::size(FlagNames) == size_t(ReportRow::Flag::Count));

const char *const TextNames[] = {"account",    "event",      "originalEvent",
                                 "nameLookup", "icalString", "icalAmntString"};
static_assert(std::size(TextNames) == size_t(ReportRow::Text::Count));

// In the order of ColorKey, which is not the order of Money: "interestColor" is entry 3 here while
// "interest" is entry 6 among the money names.
const char *const ColorNames[] = {"amountColor",
                                  "dateColor",
                                  "eventColor",
                                  "interestColor",
                                  "debtPaymentColor",
                                  "interestToDateColor",
                                  "totalInterestToDateColor",
                                  "amountTowardsPrincipalColor",
                                  "amountTowardsPrincipalToDateColor",
                                  "totalAmountTowardsPrincipalToDateColor",
                                  "amountToDateColor",
                                  "totalAmountToDateColor"};
static_assert(std::size(ColorNames) == size_t(ReportRow::ColorKey::Count));

// Says which part of the row a key stands for. The first four kinds cover whole enums and need an
// index as well; each of the others is a single field, whose index is 0 and never read.
enum class Kind {
    Money,
    Flag,
    Text,
    Color,
    Date,
    UnmappedDate,
    Entity,
    Order,
    DebtOrder,
    DebtColor,
    Accounts,
    InterestDictionary,
    Snapshot
};
struct KeyRef
{
    Kind kind;
    int index;
};

// Read-only once built, so every thread may use it.
const QHash<QString, KeyRef> &keyTable()
{
    // A local static is initialised once even when several threads arrive together, and the lambda
    // lets the table be filled while the finished one stays const.
    static const QHash<QString, KeyRef> table = [] {
        QHash<QString, KeyRef> t;
        for (int i = 0; i < int(std::size(MoneyNames)); ++i)
            t.insert(QString::fromLatin1(MoneyNames[i]), {Kind::Money, i});
        for (int i = 0; i < int(std::size(FlagNames)); ++i)
            t.insert(QString::fromLatin1(FlagNames[i]), {Kind::Flag, i});
        for (int i = 0; i < int(std::size(TextNames)); ++i)
            t.insert(QString::fromLatin1(TextNames[i]), {Kind::Text, i});
        for (int i = 0; i < int(std::size(ColorNames)); ++i)
            t.insert(QString::fromLatin1(ColorNames[i]), {Kind::Color, i});
        t.insert(QStringLiteral("date"), {Kind::Date, 0});
        t.insert(QStringLiteral("unmappedEventDate"), {Kind::UnmappedDate, 0});
        t.insert(QStringLiteral("entity"), {Kind::Entity, 0});
        t.insert(QStringLiteral("order"), {Kind::Order, 0});
        t.insert(QStringLiteral("debt_order"), {Kind::DebtOrder, 0});
        t.insert(QStringLiteral("debt_color"), {Kind::DebtColor, 0});
        t.insert(QStringLiteral("associatedAccounts"), {Kind::Accounts, 0});
        t.insert(QStringLiteral("interestDictionary"), {Kind::InterestDictionary, 0});
        t.insert(QStringLiteral("debtSnapshot"), {Kind::Snapshot, 0});
        return t;
    }();
    return table;
}

} // namespace

// Chooses the format by the variant's type: a list is read entry by entry, and whatever else
// arrives is read as a map. A value that is neither gives an empty map and so an empty result.
LineItemInterests ReportRow::interestFromVariant(const QVariant &value)
{
    LineItemInterests interest;
    if (value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &item : value.toList()) {
            const QVariantMap entry = item.toMap();
            // A missing or unconvertible amount becomes a default Decimal, so the line item keeps
            // its place in the list.
            const QVariant amount = entry.value(InterestAmountKey);
            interest.append({entry.value(InterestNameKey).toString(),
                             amount.canConvert<Decimal>() ? amount.value<Decimal>() : Decimal(),
                             entry.value(InterestLineItemKey).toString()});
        }
        return interest;
    }
    // Rows of earlier versions: line item name to amount.
    const QVariantMap byName = value.toMap();
    // The map has only names and amounts, so lineItem stays empty.
    for (auto e = byName.constBegin(); e != byName.constEnd(); ++e)
        interest.append({e.key(), e->canConvert<Decimal>() ? e->value<Decimal>() : Decimal(), QString()});
    return interest;
}

// An unknown key and a key the row lacks both answer an invalid QVariant, so a caller cannot tell
// them apart. Presence is tested before a value is wrapped, because a default such as false or an
// empty string would look like real data.
QVariant ReportRow::value(const QString &key) const
{
    const auto found = keyTable().constFind(key);
    if (found == keyTable().constEnd())
        return {};
    const int i = found->index;
    switch (found->kind) {
    case Kind::Money: {
        const auto v = money(Money(i));
        return v ? QVariant::fromValue(*v) : QVariant();
    }
    case Kind::Flag:
        // flag() alone reads an absent flag as false; hasFlag() keeps a stored false apart from
        // one never set.
        return hasFlag(Flag(i)) ? QVariant(flag(Flag(i))) : QVariant();
    case Kind::Text:
        return hasText(Text(i)) ? QVariant(text(Text(i))) : QVariant();
    case Kind::Color: {
        const RowColor c = color(ColorKey(i));
        return c == RowColor::None ? QVariant() : QVariant(qColor(c));
    }
    case Kind::Date:
        return date.isValid() ? QVariant(date) : QVariant();
    case Kind::UnmappedDate:
        return unmappedEventDate.isValid() ? QVariant(unmappedEventDate) : QVariant();
    case Kind::Entity:
        return m_entity == Entity::None ? QVariant() : QVariant(entityName(m_entity));
    case Kind::Order:
        return order() ? QVariant(*order()) : QVariant();
    case Kind::DebtOrder:
        return debtOrder() ? QVariant(*debtOrder()) : QVariant();
    case Kind::DebtColor:
        return debtColor() ? QVariant(*debtColor()) : QVariant();
    case Kind::Accounts:
        return associatedAccounts.isEmpty() ? QVariant() : QVariant(associatedAccounts);
    case Kind::InterestDictionary: {
        const auto interest = interestDictionary();
        // Null means the row has no interest record; a record without entries still answers a
        // valid, empty list.
        if (!interest)
            return {};
        // A list, not a map by name: two line items of a debt may share a name.
        QVariantList entries;
        entries.reserve(interest->size());
        for (const LineItemInterest &entry : *interest)
            entries.append(QVariantMap{{InterestNameKey, entry.name},
                                       {InterestAmountKey, QVariant::fromValue(entry.amount)},
                                       {InterestLineItemKey, entry.lineItem}});
        return entries;
    }
    case Kind::Snapshot:
        return m_snapshot ? QVariant(m_snapshot->toVariantList()) : QVariant();
    }
    return {};
}

// Sorted because QHash gives its keys in no fixed order; the list is built once and shared by
// later calls.
const QStringList &ReportRow::keys()
{
    static const QStringList names = [] {
        QStringList list = keyTable().keys();
        list.sort();
        return list;
    }();
    return names;
}

QVariantMap ReportRow::toVariantMap() const
{
    QVariantMap map;
    for (const QString &key : keys()) {
        QVariant v = value(key);
        // Absent keys are left out, so fromVariantMap() leaves the same keys unset.
        if (v.isValid())
            map.insert(key, std::move(v));
    }
    return map;
}

// The reverse of toVariantMap(), except for the snapshot. Starts from an empty row and sets only
// what the map offers, so keys that are missing or invalid stay absent.
ReportRow ReportRow::fromVariantMap(const QVariantMap &map)
{
    ReportRow row;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const auto found = keyTable().constFind(it.key());
        if (found == keyTable().constEnd() || !it->isValid())
            continue;
        const int i = found->index;
        switch (found->kind) {
        case Kind::Money:
            // An amount that cannot be converted leaves the key absent, not zero, so the row does
            // not claim a balance it was never given.
            if (it->canConvert<Decimal>())
                row.setMoney(Money(i), it->value<Decimal>());
            break;
        case Kind::Flag:
            row.setFlag(Flag(i), it->toBool());
            break;
        case Kind::Text:
            row.setText(Text(i), it->toString());
            break;
        case Kind::Color: {
            // The row stores a code, not a colour, so the value is compared with the colour of
            // each code. One that matches none of the five leaves the key without a colour.
            const QColor c = it->value<QColor>();
            for (RowColor code :
                 {RowColor::Red, RowColor::Green, RowColor::Black, RowColor::Grey, RowColor::DarkGrey})
                if (qColor(code) == c)
                    row.setColor(ColorKey(i), code);
            break;
        }
        case Kind::Date:
            row.date = it->toDate();
            break;
        case Kind::UnmappedDate:
            row.unmappedEventDate = it->toDate();
            break;
        case Kind::Entity:
            for (Entity e :
                 {Entity::Income, Entity::Expense, Entity::Transfer, Entity::Account, Entity::Debt})
                if (entityName(e) == it->toString())
                    row.setEntity(e);
            break;
        case Kind::Order:
            // toInt() gives 0 for text that is no number, and 0 is a valid order; a negative
            // number reads back as no order.
            row.setOrder(it->toInt());
            break;
        case Kind::DebtOrder:
            row.setDebtOrder(it->toInt());
            break;
        case Kind::DebtColor:
            row.setDebtColor(it->value<QColor>());
            break;
        case Kind::Accounts:
            row.associatedAccounts = it->toStringList();
            break;
        case Kind::InterestDictionary: {
            row.setInterestDictionary(interestFromVariant(*it));
            break;
        }
        case Kind::Snapshot:
            // A snapshot belongs to the run that made it; dictionaries do not carry one back.
            break;
        }
    }
    return row;
}
