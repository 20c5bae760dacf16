/*
 * Moves an amount out of or into an envelope, and optionally into a second one, and answers for it
 * by key. Creation fills a new object from a dictionary, asks both envelopes whether they can take
 * the change, and links them only when they can. Keyed reads and writes try the key table first
 * and then the base class; validation by key picks a method from its own table. Type choices,
 * validation rules, records and display are passed to helper classes that receive this object.
 * Directions are derived from the type, since the amount alone does not say which side gains.
 */
#include "finance/ManagedTransactionObject.h"

#include "finance/LedgerSelection.h"
#include "finance/ManagedDebtObject.h"
#include "finance/ManagedEnvelopeObject.h"
#include "finance/ManagedPaymentSourceObject.h"
#include "finance/ManagedSplitRecord.h"
#include "finance/ManagedTransactionLineItemObject.h"
#include "finance/TransactionChoices.h"
#include "finance/TransactionDisplay.h"
#include "finance/TransactionKeys.h"
#include "finance/TransactionRecord.h"
#include "finance/TransactionTypeTransformer.h"
#include "finance/TransactionValidator.h"
#include "finance/TransactionValues.h"
#include "finance/UndoGroup.h"
#include "foundation/ActionObject.h"
#include "foundation/DataModel.h"
#include "platform/Clock.h"
#include "platform/CurrencyFormatter.h"
#include "platform/ThreadCache.h"
#include "platform/UserDefaults.h"
#include "platform/store/ObjectContext.h"

#include <QColor>

namespace {

using TV = TransactionValues;

} // namespace

QString ManagedTransactionObject::entityName()
{
    return DataModel::Transaction;
}

// ---- stored values ----

std::optional<int> ManagedTransactionObject::checkNumber() const
{
    // Checked first so that an absent number stays distinct from a stored 0.
    if (isMissing(CheckNumberKey))
        return std::nullopt;
    return intOf(CheckNumberKey);
}

void ManagedTransactionObject::setCheckNumber(const std::optional<int> &number)
{
    // No number is stored as an empty variant, not as 0.
    setAttribute(CheckNumberKey, number ? QVariant::fromValue(qint64(*number)) : QVariant());
}

ManagedEnvelopeObject *ManagedTransactionObject::envelope() const
{
    return toOneOf<ManagedEnvelopeObject>(EnvelopeKey);
}

ManagedEnvelopeObject *ManagedTransactionObject::destinationEnvelope() const
{
    return toOneOf<ManagedEnvelopeObject>(DestinationEnvelopeKey);
}

ActionObject *ManagedTransactionObject::creator() const
{
    return toOneOf<ActionObject>(CreatorKey);
}

QList<ManagedTransactionLineItemObject *> ManagedTransactionObject::transactionLineItems() const
{
    return toManyOf<ManagedTransactionLineItemObject>(TransactionLineItemsKey);
}

QList<ManagedSplitRecord *> ManagedTransactionObject::splits() const
{
    return toManyOf<ManagedSplitRecord>(SplitsKey);
}

bool ManagedTransactionObject::isInternalTransfer() const
{
    if (type() != TransactionType::Transfer)
        return false;
    const ManagedEnvelopeObject *from = envelope();
    const ManagedEnvelopeObject *to = destinationEnvelope();
    // The source must be non-null before the comparison: two envelopes without a payment source
    // would otherwise compare equal and count as internal.
    return from && to && from->paymentSource() && from->paymentSource() == to->paymentSource();
}

// ---- types and directions ----

Decimal ManagedTransactionObject::sourceDirectedAmount() const
{
    using Types = TransactionTypes;
    // The stored type is first turned into the type as the source sees it, and that type gives the
    // direction applied to the amount. The destination does the same with its own view, so one
    // stored amount can count differently on each side.
    return Types::directedAmount(amount(), Types::directionOfType(Types::sourceTypeForType(type())));
}

Decimal ManagedTransactionObject::destinationDirectedAmount() const
{
    using Types = TransactionTypes;
    return Types::directedAmount(amount(), Types::directionOfType(Types::destinationTypeForType(type())));
}

QString ManagedTransactionObject::typeName() const
{
    return TransactionTypeTransformer::shared().transformedValue(TransactionTypes::stored(type())).toString();
}

TransactionType ManagedTransactionObject::defaultTransactionType() const
{
    const ManagedEnvelopeObject *owner = envelope();
    // An unattached transaction falls back to a deposit.
    return owner ? owner->defaultTransactionType() : TransactionType::Deposit;
}

QList<TransactionType> ManagedTransactionObject::transactionTypes() const
{
    return TransactionChoices::transactionTypes(*this);
}

QList<ManagedEnvelopeObject *> ManagedTransactionObject::possibleEnvelopes() const
{
    return TransactionChoices::possibleEnvelopes(*this);
}

std::optional<QList<ManagedEnvelopeObject *>> ManagedTransactionObject::possibleDestinationEnvelopes() const
{
    return TransactionChoices::possibleDestinationEnvelopes(*this);
}

QList<ActionObject *> ManagedTransactionObject::creators() const
{
    return TransactionChoices::creators(*this);
}

// ---- creation and the apply check ----

const QStringList &ManagedTransactionObject::creationKeys()
{
    // Creation writes the values in the order of this list, so the type is set before the amounts.
    // The date and the two envelopes are left out because creation handles them separately: the
    // date needs a validity check, and the envelopes are linked only after the apply check.
    return ThreadCache::object<QStringList>(
        QStringLiteral("ManagedTransactionObject"), QStringLiteral("creationKeys"), [] {
            return QStringList{
                "future",  "fromPaymentPlan", "type",         "creator",         "name",
                "amount",  "originalAmount",  "eventDate",    "newlyApplied",    "memo",
                "cleared", "minimumAmount",   "escrowAmount", "annualFeeAmount",
            };
        });
}

// Returns null without a context, when the inserted object has another class, or when an envelope
// refuses the change. Judge success by the returned pointer and not by the error, which is passed
// on whenever the check filled it.
ManagedTransactionObject *ManagedTransactionObject::createTransactionWithDictionary(const QVariantMap &values,
                                                                                    Error *error,
                                                                                    ObjectContext *context)
{
    if (!context)
        return nullptr;
    // Runs before the undo group opens, so changes that were already pending are not processed
    // inside it.
    context->processPendingChanges();
    UndoGroup group(context->undoManager());
    auto *transaction =
        dynamic_cast<ManagedTransactionObject *>(context->insertNewObject(DataModel::Transaction));
    if (!transaction)
        return nullptr;
    for (const QString &key : creationKeys()) {
        // A key missing from the dictionary keeps its inserted default; a key that is present is
        // written through setValue and so through the key table.
        if (values.contains(key))
            transaction->setValue(values.value(key), key);
    }
    // Without a date of its own the transaction keeps today's, as an inserted one does.
    if (const QDate day = values.value(DateKey).toDate(); day.isValid())
        transaction->setDate(day, false);
    // The envelopes are only looked up here. They are handed to the check as arguments because the
    // transaction is not linked to them yet.
    auto *source = TV::objectFrom<ManagedEnvelopeObject>(values.value(EnvelopeKey));
    auto *destination = TV::objectFrom<ManagedEnvelopeObject>(values.value(DestinationEnvelopeKey));
    // Calls the base class's setOrder by name, which bypasses any override. The new transaction is
    // not yet among the source's, so a source with 4 transactions gives it order 5; without a
    // source it gets 1.
    transaction->ManagedCorvalenObject::setOrder(source ? int(source->transactions().size()) + 1 : 1);

    Error checkError;
    // A future transaction skips the check, and further down the recalculation as well.
    if (!transaction->future()) {
        const QVariantMap check = transaction->canApplyTransactionWithError(&checkError, source, destination);
        if (!check.value(ReturnCodeKey).toBool()) {
            // The object was inserted before the check could run, so a refusal has to take it out
            // again; the null pointer then skips the linking below.
            context->deleteObject(transaction);
            transaction = nullptr;
        }
    }
    if (transaction) {
        if (source)
            source->addTransactionsObject(transaction);
        if (destination)
            destination->addRecipientTransactionsObject(transaction);
        transaction->setLoaded(true);
        // Comes last, when the links are made and the object is marked as loaded.
        if (!transaction->future())
            transaction->recalculate();
    }
    if (error && checkError)
        *error = checkError;
    return transaction;
}

QVariantMap ManagedTransactionObject::canApplyTransactionWithError(Error *error) const
{
    // Uses the envelopes already linked; creation calls the other overload with envelopes that are
    // not.
    return canApplyTransactionWithError(error, envelope(), destinationEnvelope());
}

// Answers with a map: the return code, plus a corrected amount and a memo text when the
// destination can take only part. A side without an envelope counts as willing, so with neither
// envelope the check passes. Both sides are asked even if the source refuses, and both receive the
// same error pointer.
QVariantMap ManagedTransactionObject::canApplyTransactionWithError(Error *error,
                                                                   ManagedEnvelopeObject *source,
                                                                   ManagedEnvelopeObject *destination) const
{
    QVariantMap result;
    bool sourceCan = true;
    if (source) {
        // Required by the call but not read: a refusal by the source stands, whatever amount it
        // suggests.
        std::optional<Decimal> discarded;
        sourceCan = source->canDeltaFunds(sourceDirectedAmount(), error, &discarded);
    }
    bool destinationCan = true;
    if (destination) {
        std::optional<Decimal> correction;
        destinationCan = destination->canDeltaFunds(destinationDirectedAmount(), error, &correction);
        // A refusal that comes with a correction is turned into consent. If 100 is offered and the
        // destination answers with 60, the map carries 60 and a line saying that 100 was reduced
        // to 60, and the return code then depends on the source alone. A refusal without a
        // correction stands.
        if (!destinationCan && correction) {
            const CurrencyFormatter &money = CurrencyFormatter::shared();
            const QString line =
                QStringLiteral("Budget %1 would be overfunded. Automatically reducing funding of %2 to %3")
                    .arg(destination->name(), money.format(amount()), money.format(*correction));
            // The line is added below the existing memo, but only in the result; this const method
            // leaves the stored memo and amount as they are.
            const QString current = memo();
            result.insert(CheckMemoKey, current.isEmpty() ? line : current + QLatin1Char('\n') + line);
            result.insert(CorrectionKey, QVariant::fromValue(*correction));
            destinationCan = true;
        }
    }
    result.insert(ReturnCodeKey, sourceCan && destinationCan);
    return result;
}

// ---- validation, kept in its own file ----

bool ManagedTransactionObject::validateAmount(QVariant &value, Error *error)
{
    return TransactionValidator::validateAmount(*this, value, error);
}

bool ManagedTransactionObject::validateType(QVariant &value, Error *error)
{
    return TransactionValidator::validateType(*this, value, error);
}

bool ManagedTransactionObject::validateEnvelope(QVariant &value, Error *error)
{
    return TransactionValidator::validateEnvelope(*this, value, error);
}

bool ManagedTransactionObject::validateDestinationEnvelope(QVariant &value, Error *error)
{
    return TransactionValidator::validateDestinationEnvelope(*this, value, error);
}

bool ManagedTransactionObject::validateCreator(QVariant &, Error *)
{
    // Any creator is accepted; the entry in the table of validators still sends the key through
    // the base check when the entity has it.
    return true;
}

bool ManagedTransactionObject::validateCleared(QVariant &value, Error *)
{
    return TransactionValidator::validateCleared(*this, value);
}

bool ManagedTransactionObject::validateClearedByInterface(QVariant &value, Error *)
{
    // Both cleared keys follow one rule, so a change to it affects the interface key and the
    // stored key together.
    return TransactionValidator::validateCleared(*this, value);
}

bool ManagedTransactionObject::validateOverpayment(QVariant &value, Error *)
{
    return TransactionValidator::validateOverpayment(*this, value);
}

bool ManagedTransactionObject::validateEscrowAmount(QVariant &value, Error *error)
{
    // Escrow and annual fee share the same check of a part against the payment and differ only in
    // the message.
    return TransactionValidator::validatePart(
        *this, value, error, QStringLiteral("The amount escrowed cannot be greater than the payment of %1"));
}

bool ManagedTransactionObject::validateAnnualFeeAmount(QVariant &value, Error *error)
{
    return TransactionValidator::validatePart(
        *this, value, error,
        QStringLiteral("The amount paid towards fees cannot be greater than the payment of %1"));
}

bool ManagedTransactionObject::validateValue(QVariant &value, const QString &key, Error *error)
{
    using Validator = bool (ManagedTransactionObject::*)(QVariant &, Error *);
    // Built once, on the first call, and shared by all transactions. A new validate method takes
    // effect for keyed validation only when it is entered here.
    static const QHash<QString, Validator> validators{
        {AmountKey, &ManagedTransactionObject::validateAmount},
        {TypeKey, &ManagedTransactionObject::validateType},
        {EnvelopeKey, &ManagedTransactionObject::validateEnvelope},
        {DestinationEnvelopeKey, &ManagedTransactionObject::validateDestinationEnvelope},
        {CreatorKey, &ManagedTransactionObject::validateCreator},
        {ClearedKey, &ManagedTransactionObject::validateCleared},
        {ClearedByInterfaceKey, &ManagedTransactionObject::validateClearedByInterface},
        {OverpaymentKey, &ManagedTransactionObject::validateOverpayment},
        {EscrowAmountKey, &ManagedTransactionObject::validateEscrowAmount},
        {AnnualFeeAmountKey, &ManagedTransactionObject::validateAnnualFeeAmount},
    };
    // An unknown key yields a null member pointer, which sends it to the base class alone.
    const Validator validator = validators.value(key);
    if (!validator)
        return ManagedCorvalenObject::validateValue(value, key, error);
    // Stored keys get their model default first, as every stored value does.
    if (entity()->hasProperty(key) && !ManagedCorvalenObject::validateValue(value, key, error))
        return false;
    // Runs after the base check and sees the value as that check left it. A key that the entity
    // does not have skips the base check and comes straight here.
    return (this->*validator)(value, error);
}

// ---- parts of a planned payment ----

std::optional<Decimal> ManagedTransactionObject::overpayment() const
{
    // The part of a payment above the minimum: 150 paid on a minimum of 100 gives 50, and 80 paid
    // gives -20. Other types, and payments whose minimum is missing or zero, have no overpayment
    // at all, which is not the same as an overpayment of zero.
    const Decimal minimum = minimumAmount().value_or(Decimal());
    if (type() != TransactionType::Payment || minimum == Decimal())
        return std::nullopt;
    return amount() - minimum;
}

void ManagedTransactionObject::setOverpayment(const std::optional<Decimal> &extra)
{
    // The overpayment is not stored; the amount is set so that overpayment() gives it back. An
    // extra of 50 on a minimum of 100 writes 150, and no extra writes the bare minimum. Writing by
    // key lets the amount take the same path as any other keyed write.
    setValue(QVariant::fromValue(extra.value_or(Decimal()) + minimumAmount().value_or(Decimal())), AmountKey);
}

bool ManagedTransactionObject::canSetOverpayment() const
{
    // Must match the condition in overpayment(), so that a value can be set exactly where one can
    // be read.
    return type() == TransactionType::Payment && minimumAmount().value_or(Decimal()) != Decimal();
}

QColor ManagedTransactionObject::overpaymentColor() const
{
    const std::optional<Decimal> extra = overpayment();
    const Decimal planned = originalAmount().value_or(Decimal()) - minimumAmount().value_or(Decimal());
    // Black means the extra is still the planned one. With an original amount of 150 and a minimum
    // of 100 the plan is 50: paying 150 shows black, paying 170 shows blue. A transaction without
    // an overpayment is blue too.
    return extra && *extra == planned ? QColor(Qt::black) : QColor(Qt::blue);
}

namespace {

// The debt this transaction pays, or null when it is not a payment, has no destination, or its
// destination belongs to something other than a debt. The cast also turns a missing payment source
// into null.
const ManagedDebtObject *paidDebt(const ManagedTransactionObject &transaction)
{
    if (transaction.type() != TransactionType::Payment || !transaction.destinationEnvelope())
        return nullptr;
    return dynamic_cast<const ManagedDebtObject *>(transaction.destinationEnvelope()->paymentSource());
}

} // namespace

bool ManagedTransactionObject::canSetEscrowAmount() const
{
    const ManagedDebtObject *debt = paidDebt(*this);
    // A debt that has no escrow leaves nothing to divide off the payment; the annual fee below
    // follows the same pattern.
    return debt && debt->escrowAmount() != Decimal();
}

bool ManagedTransactionObject::canSetAnnualFeeAmount() const
{
    const ManagedDebtObject *debt = paidDebt(*this);
    return debt && debt->annualFee() != Decimal();
}

void ManagedTransactionObject::setEscrowAmount(const std::optional<Decimal> &part)
{
    // The group covers both the stored part and the balance that follows from it. The part changes
    // how the payment counts for the destination, so only that envelope is recalculated.
    UndoGroup group(undoManager());
    setOptionalDecimal(EscrowAmountKey, part);
    if (ManagedEnvelopeObject *to = destinationEnvelope())
        to->recalculateAuditedBalance();
}

void ManagedTransactionObject::setAnnualFeeAmount(const std::optional<Decimal> &part)
{
    UndoGroup group(undoManager());
    setOptionalDecimal(AnnualFeeAmountKey, part);
    // The source is left alone, as with the escrow part: the total paid has not changed.
    if (ManagedEnvelopeObject *to = destinationEnvelope())
        to->recalculateAuditedBalance();
}

// ---- records and display, kept in their own files ----

QString ManagedTransactionObject::qifString() const
{
    return TransactionRecord::qifString(*this);
}

QStringList ManagedTransactionObject::exportColumns() const
{
    return TransactionRecord::exportColumns(*this);
}

QList<QStringList> ManagedTransactionObject::exportRows() const
{
    const QStringList row = exportColumns();
    // An empty set of columns means no row at all, not one blank row.
    return row.isEmpty() ? QList<QStringList>{} : QList<QStringList>{row};
}

QStringList ManagedTransactionObject::exportHeaders() const
{
    return TransactionRecord::exportHeaders();
}

QString ManagedTransactionObject::exportSectionHeader() const
{
    return QStringLiteral("Transactions");
}

QList<SortDescriptor> ManagedTransactionObject::exportSortDescriptors() const
{
    return {SortDescriptor(DateKey.name())};
}

QList<ManagedCorvalenObject *> ManagedTransactionObject::selectionSet() const
{
    const LedgerSelection *selection = LedgerSelection::forDocument(document());
    // A document without a selection gives an empty list, so callers need no null check.
    return selection ? selection->selectedProxiedObjects() : QList<ManagedCorvalenObject *>{};
}

QList<ManagedEnvelopeObject *> ManagedTransactionObject::selectedEnvelopes() const
{
    QList<ManagedEnvelopeObject *> result;
    for (ManagedCorvalenObject *object : selectionSet()) {
        if (auto *single = dynamic_cast<ManagedEnvelopeObject *>(object)) {
            result.append(single);
        } else if (auto *owner = dynamic_cast<ManagedPaymentSourceObject *>(object)) {
            // A selected payment source stands for all its envelopes. An envelope selected
            // together with its payment source appears twice, which does no harm to the contains()
            // tests in directedAmount but would to a count.
            for (ManagedObject *part : owner->envelopeObjects())
                if (auto *typed = dynamic_cast<ManagedEnvelopeObject *>(part))
                    result.append(typed);
        }
    }
    return result;
}

bool ManagedTransactionObject::selectedObjectsContains(const ManagedCorvalenObject *object,
                                                       bool onlyThis) const
{
    const QList<ManagedCorvalenObject *> selected = selectionSet();
    // The cast only matches the list's element type; the object is compared by address and not
    // changed.
    const bool holds = object && selected.contains(const_cast<ManagedCorvalenObject *>(object));
    return holds && (!onlyThis || selected.size() == 1);
}

Decimal ManagedTransactionObject::directedAmount() const
{
    const QList<ManagedEnvelopeObject *> selected = selectedEnvelopes();
    const bool source = selected.contains(envelope());
    const bool destination = destinationEnvelope() && selected.contains(destinationEnvelope());
    // With both sides selected the money stays inside the selection, so a transfer of 30 between
    // them counts as 0. The destination's view is also the answer when neither side is selected.
    if (source && destination)
        return Decimal();
    return source ? sourceDirectedAmount() : destinationDirectedAmount();
}

std::optional<QColor> ManagedTransactionObject::eventColor() const
{
    return TransactionDisplay::eventColor(*this, selectionSet());
}

std::optional<QColor> ManagedTransactionObject::rowColorAtIndex(int row, bool) const
{
    return TransactionDisplay::rowColorAtIndex(*this, row);
}

QString ManagedTransactionObject::tooltip() const
{
    return TransactionDisplay::tooltip(*this);
}

QString ManagedTransactionObject::paymentPlanApplyButtonToolTip() const
{
    return TransactionDisplay::paymentPlanApplyButtonToolTip(*this);
}

// ---- keyed access ----

const KeyTable<ManagedTransactionObject> &ManagedTransactionObject::keyTable()
{
    return TransactionKeys::table();
}

QVariant ManagedTransactionObject::value(const QString &key) const
{
    QVariant result;
    // The table comes first so that computed keys and special accessors take precedence over the
    // stored property of the same name.
    if (keyTable().read(*this, key, result))
        return result;
    return ManagedCorvalenObject::value(key);
}

void ManagedTransactionObject::setValue(const QVariant &value, const QString &key)
{
    // Creation and setOverpayment rely on this path. The table's write reports whether it took the
    // key; if not, the base class stores it.
    if (!keyTable().write(*this, value, key))
        ManagedCorvalenObject::setValue(value, key);
}

// ---- lifecycle ----

void ManagedTransactionObject::awakeFromInsert()
{
    ManagedCorvalenObject::awakeFromInsert();
    // Today's date is the default that creation keeps when its dictionary holds no valid date.
    // These defaults are set as primitives and so do not pass through this class's setValue or its
    // key table.
    setPrimitive(DateKey, Clock::today());
    setPrimitive(HasFundsToApplyKey, QVariant::fromValue(qint64(0)));
    setPrimitive(ProbableFundsToApplyKey, QVariant::fromValue(qint64(0)));
    setPrimitive(NewlyAddedKey, true);
    m_isApplied = true;
}

void ManagedTransactionObject::awakeFromFetch()
{
    ManagedCorvalenObject::awakeFromFetch();
    // Moving money inside one payment source has nothing to wait for at the bank.
    if (isInternalTransfer())
        setPrimitive(ClearedKey, QVariant::fromValue(qint64(ClearedState::Cleared)));
    // These types are cleared on loading only while the setting is on. The step only ever sets the
    // cleared state: with the setting off, the stored state stays as it was fetched.
    const TransactionType kind = type();
    if ((kind == TransactionType::Charge || kind == TransactionType::Interest ||
         kind == TransactionType::CashbackBonus) &&
        UserDefaults::standard().boolValue(AutoClearChargesSetting))
        setPrimitive(ClearedKey, QVariant::fromValue(qint64(ClearedState::Cleared)));
    // Marked as loaded only after the cleared state has been settled.
    setPrimitive(LoadedKey, true);
    m_isApplied = true;
}
