/*
 * Compares two variants by giving each a kind and then using the comparison that suits the pair.
 * The public functions share compareValues, which handles nulls first, then mixed numbers, then a
 * date against a date-time, and only then requires equal kinds. compare and equal leave a pair
 * that does not fit without an order, while order falls back to ranking the kinds. Nothing is
 * stored between calls.
 */
#include "platform/store/ValueComparison.h"

#include "platform/Decimal.h"
#include "platform/store/ManagedObject.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <cmath>

namespace {

// The sequence is part of the sort order, because order() ranks kinds by these values. Null must
// stay first, and Date next to DateTime, since those two compare by value and no other kind may
// sort between them.
enum class Kind { Null, Integer, Decimal, Double, Text, Date, DateTime, Data, Object, Other };

Kind kindOf(const QVariant &value)
{
    // Validity is tested rather than isNull, so a null QString still counts as Text.
    if (!value.isValid())
        return Kind::Null;
    // A null object pointer counts as Null, so an empty link equals an invalid variant.
    if (value.metaType() == QMetaType::fromType<ManagedObject *>())
        return value.value<ManagedObject *>() ? Kind::Object : Kind::Null;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Double;
    case QMetaType::QString:
        return Kind::Text;
    case QMetaType::QDate:
        return Kind::Date;
    case QMetaType::QDateTime:
        return Kind::DateTime;
    case QMetaType::QByteArray:
        return Kind::Data;
    default:
        break;
    }
    // Decimal's type id is assigned at run time, so it cannot be a case label above.
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return Kind::Decimal;
    return Kind::Other;
}

bool isNumber(Kind kind)
{
    return kind == Kind::Integer || kind == Kind::Decimal || kind == Kind::Double;
}

template <class T> int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareNumbers(const QVariant &a, Kind ka, const QVariant &b, Kind kb)
{
    // Integers stay integers here, as a double cannot tell 9007199254740993 from 9007199254740992.
    if (ka == Kind::Integer && kb == Kind::Integer)
        return threeWay(a.toLongLong(), b.toLongLong());
    // One double turns the other side into a double too, so integer 1 equals 1.0.
    if (ka == Kind::Double || kb == Kind::Double)
        return threeWay(ka == Kind::Decimal ? a.value<Decimal>().toDouble() : a.toDouble(),
                        kb == Kind::Decimal ? b.value<Decimal>().toDouble() : b.toDouble());
    // At least one side is a Decimal by now and neither is a Double, so an integer is turned into
    // a Decimal.
    const Decimal da = ka == Kind::Decimal ? a.value<Decimal>() : Decimal(int64_t(a.toLongLong()));
    const Decimal db = kb == Kind::Decimal ? b.value<Decimal>() : Decimal(int64_t(b.toLongLong()));
    return da.compare(db);
}

int compareText(const QString &a, const QString &b, bool caseInsensitive, bool tieBreak)
{
    if (caseInsensitive) {
        const int folded =
            ValueComparison::fold(a, true, false).compare(ValueComparison::fold(b, true, false));
        if (folded != 0 || !tieBreak)
            return folded < 0 ? -1 : (folded > 0 ? 1 : 0);
    }
    const int exact = a.compare(b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

} // namespace

QString ValueComparison::fold(const QString &text, bool caseInsensitive, bool diacriticInsensitive)
{
    QString result = caseInsensitive ? text.toCaseFolded() : text;
    if (diacriticInsensitive) {
        // Form D splits an accented letter into base and mark, so é becomes e plus U+0301 and the
        // loop drops the mark. What remains stays decomposed, so compare it only with text folded
        // the same way.
        const QString decomposed = result.normalized(QString::NormalizationForm_D);
        result.clear();
        result.reserve(decomposed.size());
        for (QChar c : decomposed) {
            if (c.category() != QChar::Mark_NonSpacing)
                result.append(c);
        }
    }
    return result;
}

namespace {

std::optional<int> compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive, bool tieBreak)
{
    const Kind ka = kindOf(a);
    const Kind kb = kindOf(b);
    if (ka == Kind::Null || kb == Kind::Null) {
        if (ka == kb)
            return 0;
        // One null against a value has no answer here; order() then puts the null first by rank.
        return std::nullopt;
    }
    if (isNumber(ka) && isNumber(kb))
        return compareNumbers(a, ka, b, kb);
    // A plain date stands for midnight UTC at its start, so 1 March equals 1 March 00:00 UTC and
    // precedes 00:01.
    if (ka == Kind::Date && kb == Kind::DateTime)
        return threeWay(a.toDate().startOfDay(Qt::UTC), b.toDateTime());
    if (ka == Kind::DateTime && kb == Kind::Date)
        return threeWay(a.toDateTime(), b.toDate().startOfDay(Qt::UTC));
    if (ka != kb)
        return std::nullopt;
    switch (ka) {
    case Kind::Text:
        return compareText(a.toString(), b.toString(), caseInsensitive, tieBreak);
    case Kind::Date:
        return threeWay(a.toDate(), b.toDate());
    case Kind::DateTime:
        return threeWay(a.toDateTime(), b.toDateTime());
    case Kind::Data:
        return threeWay(a.toByteArray(), b.toByteArray());
    case Kind::Object: {
        ManagedObject *oa = a.value<ManagedObject *>();
        ManagedObject *ob = b.value<ManagedObject *>();
        if (oa == ob)
            return 0;
        const int byId = threeWay(oa->objectId(), ob->objectId());
        // Two different objects with equal ids are told apart by address, so they never compare as
        // 0.
        return byId != 0 ? byId : threeWay(oa, ob);
    }
    default:
        // Other kinds know only equality, so unequal values give nullopt.
        return a == b ? std::optional<int>(0) : std::nullopt;
    }
}

} // namespace

std::optional<int> ValueComparison::compare(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    return compareValues(a, b, caseInsensitive, false);
}

bool ValueComparison::equal(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    const std::optional<int> c = compare(a, b, caseInsensitive);
    return c && *c == 0;
}

int ValueComparison::order(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    // Sorting breaks case-folded ties by the exact text, so the order stays total.
    if (const std::optional<int> c = compareValues(a, b, caseInsensitive, true))
        return *c;
    // Numbers share one rank because they compare by value among themselves. The number 5 against
    // the text "5" ranks 1 against 4 and gives -1.
    auto rank = [](Kind kind) { return isNumber(kind) ? int(Kind::Integer) : int(kind); };
    return threeWay(rank(kindOf(a)), rank(kindOf(b)));
}
