/*
 * Holds one budget's share of an income and moves money between the income's shares when one of
 * them is edited. A value written under the `amount` key goes to the two-argument setAmount, which
 * settles the sibling shares found through income() first and stores its own amount last. Place
 * and primary status are read from the budget, so the envelope has to be set before sorting or
 * rebalancing can treat the share correctly. The grants kept by date are used by
 * ManagedIncomeObject when a day of a run is repeated.
 */
#include "finance/ManagedFundingSourceObject.h"

#include "finance/ManagedBudgetObject.h"
#include "finance/ManagedIncomeObject.h"
#include "foundation/DataModel.h"
#include "platform/CurrencyFormatter.h"
#include "platform/Exception.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/Predicate.h"

#include <QUuid>
#include <algorithm>

namespace {
const QString OrderKey = QStringLiteral("order");
const QString PrimaryKey = QStringLiteral("primaryEnvelope");

// Marks a save's validation for its whole length, whatever it raises.
struct SaveValidation
{
    // Must not be nested on the same flag: the inner destructor would clear it while the outer
    // validation still runs.
    explicit SaveValidation(bool &flag) : m_flag(flag) { m_flag = true; }
    ~SaveValidation() { m_flag = false; }
    bool &m_flag;
};

Decimal decimalFrom(const QVariant &value)
{
    return value.isValid() ? value.value<Decimal>() : Decimal();
}
} // namespace

QString ManagedFundingSourceObject::entityName()
{
    return DataModel::FundingSource;
}

ManagedBudgetObject *ManagedFundingSourceObject::envelope() const
{
    return toOneOf<ManagedBudgetObject>(EnvelopeKey);
}

void ManagedFundingSourceObject::setEnvelope(ManagedBudgetObject *budget)
{
    setToOneOf(EnvelopeKey, budget);
}

ManagedIncomeObject *ManagedFundingSourceObject::income() const
{
    return toOneOf<ManagedIncomeObject>(IncomeKey);
}

void ManagedFundingSourceObject::setIncome(ManagedIncomeObject *income)
{
    setToOneOf(IncomeKey, income);
}

// Without a budget the place is 0, so such a source sorts among the non-primary ones whose budget
// has order 0.
int ManagedFundingSourceObject::fundingOrder() const
{
    return envelope() ? envelope()->order() : 0;
}

bool ManagedFundingSourceObject::primaryEnvelope() const
{
    return envelope() && envelope()->primaryEnvelope();
}

QString ManagedFundingSourceObject::transactionEventName() const
{
    // The two-argument arg() fills both places in one pass, so a %1 or %2 inside a name is left as
    // it stands.
    return QStringLiteral("%1 funding for %2")
        .arg(income() ? income()->name() : QString(), envelope() ? envelope()->name() : QString());
}

bool ManagedFundingSourceObject::precedesInFundingOrder(const ManagedFundingSourceObject *a,
                                                        const ManagedFundingSourceObject *b)
{
    if (a->primaryEnvelope() != b->primaryEnvelope())
        return a->primaryEnvelope();
    return a->fundingOrder() < b->fundingOrder();
}

void ManagedFundingSourceObject::sortInFundingOrder(QList<ManagedFundingSourceObject *> &sources)
{
    // The sort is stable, so sources with equal budget order keep the sequence they came in, and
    // repeated withdrawals take from them in that sequence.
    std::stable_sort(sources.begin(), sources.end(), precedesInFundingOrder);
}

// The difference is worked out before anything is stored. Lowering a non-primary share from 200 to
// 150 gives a delta of -50, and subtracting it raises a reservoir of 700 to 750. Raising the share
// to 260 instead takes 60 from the others. Siblings are changed with `automatically` false,
// otherwise each of those changes would set off a rebalancing of its own. The primary budget's
// share is stored without touching the others.
void ManagedFundingSourceObject::setAmount(const Decimal &amount, bool automatically)
{
    const Decimal delta = amount - this->amount();
    if (automatically && delta != Decimal() && !primaryEnvelope() && income()) {
        if (delta < Decimal()) {
            if (ManagedFundingSourceObject *reservoir = income()->defaultFundingSource())
                reservoir->setAmount(reservoir->amount() - delta, false);
        } else {
            takeFromOthers(delta);
        }
    }
    setDecimal(AmountKey, amount);
}

// Empties the others in funding order, primary first, until the need is met. With a need of 300
// and shares of 200 and 150, the first drops to 0, the need falls to 100 and the second ends at
// 50.
void ManagedFundingSourceObject::takeFromOthers(Decimal need)
{
    for (ManagedFundingSourceObject *other : income()->sortedFundingSources()) {
        if (other == this)
            continue;
        const Decimal held = other->amount();
        if (held >= need) {
            other->setAmount(held - need, false);
            return;
        }
        need -= held;
        other->setAmount(Decimal(), false);
    }
}

bool ManagedFundingSourceObject::validateAmount(QVariant &value, Error *error) const
{
    // An empty value has nothing to compare and passes.
    if (!value.isValid())
        return true;
    const Decimal proposed = decimalFrom(value);
    // With no income the ceiling is zero, so a positive amount is refused; an amount equal to the
    // income's is accepted.
    const Decimal incomeAmount = income() ? income()->amount() : Decimal();
    const QString budgetName = envelope() ? envelope()->name() : QString();
    const CurrencyFormatter &currency = CurrencyFormatter::shared();
    QString message;
    if (proposed < Decimal())
        message = QStringLiteral("Funding for %1 cannot be negative (%2)")
                      .arg(budgetName, currency.format(proposed));
    else if (proposed > incomeAmount)
        message = QStringLiteral("Funding for %1 is too high with\n%2.\nCannot be more than income (%3)")
                      .arg(budgetName, currency.format(proposed), currency.format(incomeAmount));
    if (message.isEmpty())
        return true;
    Error::errorByAppendingDictionary(
        {{Error::LocalizedDescriptionKey, message},
         {Error::ValidationObjectKey,
          QVariant::fromValue(static_cast<ManagedObject *>(const_cast<ManagedFundingSourceObject *>(this)))}},
        error);
    return false;
}

bool ManagedFundingSourceObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    // The limits are skipped while a save is being validated, but the base class checks still run.
    if (key == AmountKey.name() && !m_validatingForSave && !validateAmount(value, error))
        return false;
    return ManagedCorvalenObject::validateValue(value, key, error);
}

bool ManagedFundingSourceObject::validateForInsert(Error *error)
{
    const SaveValidation during(m_validatingForSave);
    return ManagedCorvalenObject::validateForInsert(error);
}

bool ManagedFundingSourceObject::validateForUpdate(Error *error)
{
    const SaveValidation during(m_validatingForSave);
    return ManagedCorvalenObject::validateForUpdate(error);
}

ManagedFundingSourceObject *ManagedFundingSourceObject::retrieveEntity(const QString &entityName,
                                                                       const QString &name,
                                                                       ObjectContext *context)
{
    if (!context)
        return nullptr;
    QList<ManagedObject *> found;
    {
        // The lock covers just the fetch. One match is enough because names are generated as
        // unique identifiers.
        ObjectContext::Locker locker(*context);
        found = context->fetch(entityName,
                               Predicate::compare(NameKey.name(), Predicate::Operator::Equal, name), {}, 1);
    }
    auto *source = found.isEmpty() ? nullptr : dynamic_cast<ManagedFundingSourceObject *>(found.first());
    if (!source)
        throw Exception(QStringLiteral("NSException"),
                        QStringLiteral("Cannot find %1 named %2").arg(entityName, name));
    return source;
}

const KeyTable<ManagedFundingSourceObject> &ManagedFundingSourceObject::keyTable()
{
    using F = ManagedFundingSourceObject;
    // `order` and `primaryEnvelope` are computed from the budget, so they are given a reader and
    // no writer.
    static const KeyTable<F> table{
        {AmountKey.name(), nullptr, [](F &f, const QVariant &v) { f.setAmount(decimalFrom(v), true); },
         false},
        {OrderKey, [](const F &f) { return QVariant::fromValue(qint64(f.fundingOrder())); }},
        {PrimaryKey, [](const F &f) { return QVariant(f.primaryEnvelope()); }},
    };
    return table;
}

void ManagedFundingSourceObject::setValue(const QVariant &value, const QString &key)
{
    if (!keyTable().write(*this, value, key))
        ManagedCorvalenObject::setValue(value, key);
}

QVariant ManagedFundingSourceObject::value(const QString &key) const
{
    QVariant result;
    if (keyTable().read(*this, key, result))
        return result;
    return ManagedCorvalenObject::value(key);
}

void ManagedFundingSourceObject::awakeFromInsert()
{
    ManagedCorvalenObject::awakeFromInsert();
    // Set after the base class has run, so the identifier is what remains as the name. fundingRow
    // puts it in `nameLookup`.
    setPrimitive(NameKey, QUuid::createUuid().toString(QUuid::WithoutBraces));
}

std::optional<Decimal> ManagedFundingSourceObject::grantOnDate(const QDate &date) const
{
    // No entry and a recorded zero are different answers: zero means the budget was already full
    // that day and must get zero again on a repeat.
    const auto found = m_grants.constFind(date);
    return found == m_grants.cend() ? std::nullopt : std::optional<Decimal>(*found);
}
