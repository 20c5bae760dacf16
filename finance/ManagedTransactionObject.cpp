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
#include "foundation/DocumentServices.h"
#include "platform/Clock.h"
#include "platform/CorvalenException.h"
#include "platform/CurrencyFormatter.h"
#include "platform/ThreadCache.h"
#include "platform/UndoManager.h"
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
    if (isMissing(CheckNumberKey))
        return std::nullopt;
    return intOf(CheckNumberKey);
}

void ManagedTransactionObject::setCheckNumber(const std::optional<int> &number)
{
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
    if (type() != TransferType)
        return false;
    const ManagedEnvelopeObject *from = envelope();
    const ManagedEnvelopeObject *to = destinationEnvelope();
    return from && to && from->paymentSource() && from->paymentSource() == to->paymentSource();
}

// ---- types and directions ----

Decimal ManagedTransactionObject::sourceDirectedAmount() const
{
    return directedAmount(amount(), directionOfType(sourceTypeForType(type())));
}

Decimal ManagedTransactionObject::destinationDirectedAmount() const
{
    return directedAmount(amount(), directionOfType(destinationTypeForType(type())));
}

QString ManagedTransactionObject::typeName() const
{
    return TransactionTypeTransformer::shared().transformedValue(type()).toString();
}

int ManagedTransactionObject::defaultTransactionType() const
{
    const ManagedEnvelopeObject *owner = envelope();
    return owner ? owner->defaultTransactionType() : Deposit;
}

QList<int> ManagedTransactionObject::transactionTypes() const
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
    return ThreadCache::object<QStringList>(
        QStringLiteral("ManagedTransactionObject"), QStringLiteral("creationKeys"), [] {
            return QStringList{
                "future",  "fromPaymentPlan", "type",         "creator",         "name",
                "amount",  "originalAmount",  "eventDate",    "newlyApplied",    "memo",
                "cleared", "minimumAmount",   "escrowAmount", "annualFeeAmount",
            };
        });
}

ManagedTransactionObject *ManagedTransactionObject::createTransactionWithDictionary(const QVariantMap &values,
                                                                                    Error *error,
                                                                                    ObjectContext *context)
{
    if (!context)
        return nullptr;
    context->processPendingChanges();
    UndoGroup group(context->undoManager());
    auto *transaction =
        dynamic_cast<ManagedTransactionObject *>(context->insertNewObject(DataModel::Transaction));
    if (!transaction)
        return nullptr;
    for (const QString &key : creationKeys()) {
        if (values.contains(key))
            transaction->setValue(values.value(key), key);
    }
    // Without a date of its own the transaction keeps today's, as an inserted one does.
    if (const QDate day = values.value(DateKey).toDate(); day.isValid())
        transaction->setDate(day, false);
    auto *source = TV::objectFrom<ManagedEnvelopeObject>(values.value(EnvelopeKey));
    auto *destination = TV::objectFrom<ManagedEnvelopeObject>(values.value(DestinationEnvelopeKey));
    transaction->ManagedCorvalenObject::setOrder(source ? int(source->transactions().size()) + 1 : 1);

    Error checkError;
    if (!transaction->future()) {
        const QVariantMap check = transaction->canApplyTransactionWithError(&checkError, source, destination);
        if (!check.value(ReturnCodeKey).toBool()) {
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
        if (!transaction->future())
            transaction->recalculate();
    }
    if (error && checkError)
        *error = checkError;
    return transaction;
}

QVariantMap ManagedTransactionObject::canApplyTransactionWithError(Error *error) const
{
    return canApplyTransactionWithError(error, envelope(), destinationEnvelope());
}

QVariantMap ManagedTransactionObject::canApplyTransactionWithError(Error *error,
                                                                   ManagedEnvelopeObject *source,
                                                                   ManagedEnvelopeObject *destination) const
{
    QVariantMap result;
    bool sourceCan = true;
    if (source) {
        std::optional<Decimal> discarded;
        sourceCan = source->canDeltaFunds(sourceDirectedAmount(), error, &discarded);
    }
    bool destinationCan = true;
    if (destination) {
        std::optional<Decimal> correction;
        destinationCan = destination->canDeltaFunds(destinationDirectedAmount(), error, &correction);
        if (!destinationCan && correction) {
            const CurrencyFormatter &money = CurrencyFormatter::shared();
            const QString line =
                QStringLiteral("Budget %1 would be overfunded. Automatically reducing funding of %2 to %3")
                    .arg(destination->name(), money.format(amount()), money.format(*correction));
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
    return true;
}

bool ManagedTransactionObject::validateCleared(QVariant &value, Error *)
{
    return TransactionValidator::validateCleared(*this, value);
}

bool ManagedTransactionObject::validateClearedByInterface(QVariant &value, Error *)
{
    return TransactionValidator::validateCleared(*this, value);
}

bool ManagedTransactionObject::validateOverpayment(QVariant &value, Error *)
{
    return TransactionValidator::validateOverpayment(*this, value);
}

bool ManagedTransactionObject::validateEscrowAmount(QVariant &value, Error *error)
{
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
    const Validator validator = validators.value(key);
    if (!validator)
        return ManagedCorvalenObject::validateValue(value, key, error);
    // Stored keys get their model default first, as every stored value does.
    if (entity()->hasProperty(key) && !ManagedCorvalenObject::validateValue(value, key, error))
        return false;
    return (this->*validator)(value, error);
}

// ---- setters that keep balances current ----

UndoManager *ManagedTransactionObject::undoManager() const
{
    return context() ? context()->undoManager() : nullptr;
}

bool ManagedTransactionObject::undoingOrRedoing() const
{
    const UndoManager *manager = undoManager();
    return manager && (manager->isUndoing() || manager->isRedoing());
}

void ManagedTransactionObject::registerInverse(std::function<void()> inverse)
{
    if (UndoManager *manager = undoManager(); manager && manager->isUndoRegistrationEnabled())
        manager->registerUndo(std::move(inverse));
}

void ManagedTransactionObject::reapply()
{
    if (undoingOrRedoing())
        return;
    if (ManagedEnvelopeObject *owner = envelope())
        owner->applyTransaction(this);
    if (ManagedEnvelopeObject *to = destinationEnvelope())
        to->applyTransaction(this);
}

void ManagedTransactionObject::recalculate(ManagedEnvelopeObject *alsoThis)
{
    ManagedEnvelopeObject *owner = envelope();
    ManagedEnvelopeObject *to = destinationEnvelope();
    if (owner)
        owner->recalculateAuditedBalance();
    if (to && to != owner)
        to->recalculateAuditedBalance();
    // An envelope the transaction just left must drop it from its balance too.
    if (alsoThis && alsoThis != owner && alsoThis != to)
        alsoThis->recalculateAuditedBalance();
}

void ManagedTransactionObject::setAmount(const Decimal &newAmount)
{
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    const Decimal previous = amount();
    if (newAmount == previous) {
        if (undoingOrRedoing())
            recalculate();
    } else {
        storeAnnouncingDependents(AmountKey, [&] { setDecimal(AmountKey, newAmount); });
        reapply();
        recalculate();
    }
    registerInverse([this, previous] { setAmount(previous); });
}

void ManagedTransactionObject::setType(int newType)
{
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    const int previous = type();
    ManagedEnvelopeObject *previousDestination = destinationEnvelope();
    QVariantList inverse{previous};
    if (previousDestination)
        inverse.append(TV::objectValue(previousDestination));
    if (newType == previous) {
        // A missing type reads as 0 (a deposit); store it, so fetches on the stored type find it.
        if (isMissing(TypeKey))
            storeType(newType);
        if (undoingOrRedoing() && amount() != Decimal())
            recalculate();
    } else {
        ManagedEnvelopeObject *dropped = nullptr;
        if (previous != Invalid && previousDestination) {
            previousDestination->removeRecipientTransactionsObject(this);
            dropped = previousDestination;
        }
        storeType(newType);
        if (ActionObject *maker = creator(); maker && !creators().contains(maker))
            setCreator(nullptr);
        reapply();
        if (amount() != Decimal() || dropped)
            recalculate(dropped);
    }
    registerInverse([this, inverse] { undoSetType(inverse); });
}

void ManagedTransactionObject::undoSetType(const QVariantList &previous)
{
    if (!previous.isEmpty())
        setType(previous.first().toInt());
    setDestinationEnvelope(previous.size() > 1 ? TV::objectFrom<ManagedEnvelopeObject>(previous.at(1))
                                               : nullptr);
}

void ManagedTransactionObject::setEnvelope(ManagedEnvelopeObject *newEnvelope)
{
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    ManagedEnvelopeObject *previous = envelope();
    QVariantList inverse;
    if (previous && !isMissing(TypeKey))
        inverse = {TV::objectValue(previous), type()};
    if (newEnvelope != previous) {
        if (newEnvelope && !newEnvelope->validTransactionType(type()))
            storeType(newEnvelope->defaultTransactionType());
        storeEnvelope(newEnvelope);
        reapply();
        if (!future())
            recalculate(previous);
    }
    registerInverse([this, inverse] { undoSetEnvelope(inverse); });
}

void ManagedTransactionObject::undoSetEnvelope(const QVariantList &previous)
{
    if (previous.size() != 2)
        return;
    setEnvelope(TV::objectFrom<ManagedEnvelopeObject>(previous.at(0)));
    setType(previous.at(1).toInt());
}

void ManagedTransactionObject::storeAnnouncingDependents(const QString &key,
                                                         const std::function<void()> &store)
{
    static const QHash<QString, QStringList> dependents{
        {TypeKey,
         {"withdrawalEvent", "depositEvent", "transferEvent", "chargeEvent", "interestEvent", "paymentEvent",
          "bonusEvent", "targettedEvent", "outgoingEvent", "incomingEvent", "typeName", "transactionTypes",
          "possibleDestinationEnvelopes", "creators", "eventColor", "overpayment"}},
        {EnvelopeKey, {"possibleEnvelopes"}},
        {CreatorKey, {"creators"}},
        {AmountKey, {"overpayment", "overpaymentColor", "eventColor"}},
        {MinimumAmountKey, {"overpayment", "overpaymentColor"}},
        {HasFundsToApplyKey, {"eventColor"}},
    };
    if (!hasObservers()) {
        store();
        return;
    }
    const QStringList keys = dependents.value(key);
    for (const QString &dependent : keys)
        willChangeValueForKey(dependent);
    store();
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        didChangeValueForKey(*it);
}

void ManagedTransactionObject::storeType(int newType)
{
    storeAnnouncingDependents(TypeKey, [&] { setInt(TypeKey, newType); });
}

void ManagedTransactionObject::storeEnvelope(ManagedEnvelopeObject *newEnvelope)
{
    storeAnnouncingDependents(EnvelopeKey, [&] { setToOneOf(EnvelopeKey, newEnvelope); });
}

void ManagedTransactionObject::setMinimumAmount(const std::optional<Decimal> &minimum)
{
    storeAnnouncingDependents(MinimumAmountKey, [&] { setOptionalDecimal(MinimumAmountKey, minimum); });
}

void ManagedTransactionObject::setHasFundsToApply(int answer)
{
    storeAnnouncingDependents(HasFundsToApplyKey, [&] { setInt(HasFundsToApplyKey, answer); });
}

void ManagedTransactionObject::storeDestination(ManagedEnvelopeObject *newDestination)
{
    setToOneOf(DestinationEnvelopeKey, newDestination);
}

void ManagedTransactionObject::setDestinationEnvelope(ManagedEnvelopeObject *newDestination)
{
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    ManagedEnvelopeObject *previous = destinationEnvelope();
    if (newDestination != previous) {
        if (newDestination && !targettedEvent() && !undoingOrRedoing()) {
            group.close();
            throw CorvalenException(
                QStringLiteral("Non-targetted transactions cannot have destination envelopes"));
        }
        storeDestination(newDestination);
        reapply();
        if (!future())
            recalculate(previous);
    }
    registerInverse([this, previous] { setDestinationEnvelope(previous); });
}

void ManagedTransactionObject::setCreator(ActionObject *newCreator)
{
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    ActionObject *previous = creator();
    if (newCreator != previous) {
        if (newCreator && amount() == Decimal()) {
            QVariant proposed = QVariant::fromValue(newCreator->transactionAmount());
            Error ignored;
            if (validateAmount(proposed, &ignored))
                setAmount(proposed.value<Decimal>());
        }
        storeAnnouncingDependents(CreatorKey, [&] { setToOneOf(CreatorKey, newCreator); });
    }
    registerInverse([this, previous] { setCreator(previous); });
}

void ManagedTransactionObject::setName(const QString &newName)
{
    if (newName == name())
        return;
    ManagedCorvalenObject::setName(newName);
    if (loaded()) {
        if (DocumentServices *doc = document())
            doc->setChartsMayNeedRefresh(true);
    }
}

void ManagedTransactionObject::setClearedByInterface(int newCleared)
{
    UndoGroup group(undoManager());
    setValue(QVariant::fromValue(qint64(newCleared)), ClearedKey);
    if (ManagedEnvelopeObject *owner = envelope())
        owner->updateFilteredReconciliationCache();
    if (ManagedEnvelopeObject *to = destinationEnvelope())
        to->updateFilteredReconciliationCache();
}

// ---- parts of a planned payment ----

std::optional<Decimal> ManagedTransactionObject::overpayment() const
{
    const Decimal minimum = minimumAmount().value_or(Decimal());
    if (type() != Payment || minimum == Decimal())
        return std::nullopt;
    return amount() - minimum;
}

void ManagedTransactionObject::setOverpayment(const std::optional<Decimal> &extra)
{
    setValue(QVariant::fromValue(extra.value_or(Decimal()) + minimumAmount().value_or(Decimal())), AmountKey);
}

bool ManagedTransactionObject::canSetOverpayment() const
{
    return type() == Payment && minimumAmount().value_or(Decimal()) != Decimal();
}

QColor ManagedTransactionObject::overpaymentColor() const
{
    const std::optional<Decimal> extra = overpayment();
    const Decimal planned = originalAmount().value_or(Decimal()) - minimumAmount().value_or(Decimal());
    return extra && *extra == planned ? QColor(Qt::black) : QColor(Qt::blue);
}

namespace {

const ManagedDebtObject *paidDebt(const ManagedTransactionObject &transaction)
{
    if (transaction.type() != ManagedTransactionObject::Payment || !transaction.destinationEnvelope())
        return nullptr;
    return dynamic_cast<const ManagedDebtObject *>(transaction.destinationEnvelope()->paymentSource());
}

} // namespace

bool ManagedTransactionObject::canSetEscrowAmount() const
{
    const ManagedDebtObject *debt = paidDebt(*this);
    return debt && debt->escrowAmount() != Decimal();
}

bool ManagedTransactionObject::canSetAnnualFeeAmount() const
{
    const ManagedDebtObject *debt = paidDebt(*this);
    return debt && debt->annualFee() != Decimal();
}

void ManagedTransactionObject::setEscrowAmount(const std::optional<Decimal> &part)
{
    UndoGroup group(undoManager());
    setOptionalDecimal(EscrowAmountKey, part);
    if (ManagedEnvelopeObject *to = destinationEnvelope())
        to->recalculateAuditedBalance();
}

void ManagedTransactionObject::setAnnualFeeAmount(const std::optional<Decimal> &part)
{
    UndoGroup group(undoManager());
    setOptionalDecimal(AnnualFeeAmountKey, part);
    if (ManagedEnvelopeObject *to = destinationEnvelope())
        to->recalculateAuditedBalance();
}

// ---- applying ----

void ManagedTransactionObject::setFuture(bool newFuture)
{
    const bool previous = future();
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    if (newFuture != previous) {
        setBool(FutureKey, newFuture);
        for (ManagedEnvelopeObject *side : {envelope(), destinationEnvelope()}) {
            if (!side)
                continue;
            if (newFuture)
                side->removeFromAssociatedTransactions(this);
            else
                side->addToAssociatedTransactions(this);
        }
        if (ActionObject *maker = creator()) {
            const QDate occurrence = eventDate().isValid() ? eventDate() : date();
            if (newFuture)
                maker->setNextDate(occurrence);
            else
                maker->advancePastDate(occurrence);
        }
        setNewlyApplied(!newFuture);
        reapply();
    }
    registerInverse([this, previous] { setFuture(previous); });
}

bool ManagedTransactionObject::applyToLedger(Error *error)
{
    const QVariantMap check = canApplyTransactionWithError(error);
    if (!check.value(ReturnCodeKey).toBool())
        return false;
    if (check.contains(CorrectionKey)) {
        setAmount(check.value(CorrectionKey).value<Decimal>());
        setMemo(check.value(CheckMemoKey).toString());
    }
    setFuture(false);
    return true;
}

void ManagedTransactionObject::setDate(const QDate &newDate)
{
    if (newDate != date())
        setDate(newDate, future());
}

void ManagedTransactionObject::setDate(const QDate &newDate, bool changeRelatedTransactions)
{
    if (newDate == date())
        return;
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    const QDate previous = date();
    ManagedCorvalenObject::setDate(DateKey, newDate);
    if (changeRelatedTransactions && previous.isValid()) {
        for (ManagedTransactionObject *related : relatedTransactionsOnDate(previous))
            related->setDate(newDate);
    }
    if (loaded()) {
        if (DocumentServices *doc = document())
            doc->setChartsMayNeedRefresh(true);
    }
}

QList<ManagedTransactionObject *> ManagedTransactionObject::relatedTransactions() const
{
    return relatedTransactionsOnDate(date());
}

QList<ManagedTransactionObject *> ManagedTransactionObject::relatedTransactionsOnDate(const QDate &day) const
{
    ObjectContext *objects = context();
    if (!objects)
        return {};
    ObjectContext::Locker locker(*objects);
    ActionObject *maker = creator();
    if (!maker)
        return {};
    QList<ManagedTransactionObject *> result;
    try {
        const FetchRequest request = objects->fetchRequestFromTemplate(
            DataModel::RelatedTransactionsTemplate, {{QStringLiteral("DATE"), day},
                                                     {QStringLiteral("CREATOR"), TV::objectValue(maker)},
                                                     {QStringLiteral("FUTURE"), future()}});
        for (ManagedObject *found : objects->executeFetchRequest(request)) {
            auto *other = dynamic_cast<ManagedTransactionObject *>(found);
            if (other && other != this)
                result.append(other);
        }
    } catch (const Exception &) {
        return {};
    }
    return result;
}

QList<ManagedTransactionObject *>
ManagedTransactionObject::relatedTransactionsInArray(const QList<ManagedTransactionObject *> &list) const
{
    const qsizetype position = list.indexOf(const_cast<ManagedTransactionObject *>(this));
    if (position < 0 || !creator())
        return {};
    QList<ManagedTransactionObject *> collected;
    for (qsizetype i = position - 1; i >= 0 && list.at(i)->date() == date(); --i)
        collected.append(list.at(i));
    for (qsizetype i = position + 1; i < list.size() && list.at(i)->date() == date(); ++i)
        collected.append(list.at(i));
    QList<ManagedTransactionObject *> result;
    for (ManagedTransactionObject *other : collected) {
        if (other->creator() == creator() && other->future() == future())
            result.append(other);
    }
    return result;
}

void ManagedTransactionObject::simplifyTransactionFor(ManagedEnvelopeObject *side)
{
    if (!targettedEvent())
        return;
    ManagedEnvelopeObject *source = envelope();
    ManagedEnvelopeObject *destination = destinationEnvelope();
    if (!side || (side != destination && side != source))
        throw CorvalenException(QStringLiteral("Cannot simplify transaction for unknown envelope"));
    const bool transfer = transferEvent();
    QString line;
    if (side == destination) {
        line = QStringLiteral("Originally a %1 from %2")
                   .arg(typeName(), source ? source->combinedName() : QString());
        setDestinationEnvelope(nullptr);
        setType(transfer ? Deposit : CashbackBonus);
        setEnvelope(side);
    } else {
        line = QStringLiteral("Originally a %1 to %2")
                   .arg(typeName(), destination ? destination->combinedName() : QString());
        setDestinationEnvelope(nullptr);
        setType(side->ofBankAccount() ? Withdrawal : Charge);
    }
    addMemo(line);
}

void ManagedTransactionObject::addMemo(const QString &line)
{
    const QString current = memo();
    setMemo(current.isEmpty() ? line : current + QLatin1Char('\n') + line);
}

int ManagedTransactionObject::suggestOrder() const
{
    const ManagedEnvelopeObject *owner = envelope();
    return owner ? nextOrderAmong(owner->transactions()) : 0;
}

void ManagedTransactionObject::setBalance(const Decimal &newBalance)
{
    if (m_balance && *m_balance == newBalance)
        return;
    willChangeValueForKey(QStringLiteral("balance"));
    m_balance = newBalance;
    didChangeValueForKey(QStringLiteral("balance"));
}

// ---- splits and line-item records ----

void ManagedTransactionObject::learnFromChildren()
{
    const QList<ManagedSplitRecord *> parts = splits();
    if (parts.isEmpty())
        return;
    Decimal total;
    for (const ManagedSplitRecord *part : parts)
        total = total + part->amount();
    setValue(QVariant::fromValue(total), AmountKey);
}

void ManagedTransactionObject::addSplitsObject(ManagedSplitRecord *split)
{
    if (!split)
        return;
    UndoGroup group(undoManager());
    addObjectToMany(relationshipIndex(SplitsKey), split);
    registerInverse([this, split] { removeSplitsObject(split); });
}

void ManagedTransactionObject::removeSplitsObject(ManagedSplitRecord *split)
{
    if (!split)
        return;
    UndoGroup group(undoManager());
    removeObjectFromMany(relationshipIndex(SplitsKey), split);
    learnFromChildren();
    registerInverse([this, split] { addSplitsObject(split); });
}

void ManagedTransactionObject::addTransactionLineItemsObject(ManagedTransactionLineItemObject *record)
{
    if (!record)
        return;
    UndoGroup group(undoManager());
    addObjectToMany(relationshipIndex(TransactionLineItemsKey), record);
    if (ManagedEnvelopeObject *reached = record->destinationEnvelope())
        reached->addToAssociatedTransactions(this);
    registerInverse([this, record] { removeTransactionLineItemsObject(record); });
}

void ManagedTransactionObject::removeTransactionLineItemsObject(ManagedTransactionLineItemObject *record)
{
    if (!record)
        return;
    if (context())
        context()->processPendingChanges();
    UndoGroup group(undoManager());
    removeObjectFromMany(relationshipIndex(TransactionLineItemsKey), record);
    ManagedEnvelopeObject *reached = record->destinationEnvelope();
    if (reached && reached != destinationEnvelope())
        reached->removeFromAssociatedTransactions(this);
    registerInverse([this, record] { addTransactionLineItemsObject(record); });
}

void ManagedTransactionObject::dropAllTransactionLineItems()
{
    const QList<ManagedTransactionLineItemObject *> records = transactionLineItems();
    for (ManagedTransactionLineItemObject *record : records) {
        ManagedEnvelopeObject *reached = record->destinationEnvelope();
        if (reached && reached != destinationEnvelope())
            reached->removeFromAssociatedTransactions(this);
        record->setDestinationEnvelope(nullptr);
        record->setTransaction(nullptr);
        if (record->context())
            record->context()->deleteObject(record);
    }
}

bool ManagedTransactionObject::shouldDisplayLineItemInfo() const
{
    for (const ManagedTransactionLineItemObject *record : transactionLineItems()) {
        if (selectedObjectsContains(record->destinationEnvelope(), true))
            return true;
    }
    return false;
}

Decimal ManagedTransactionObject::transactionLineItemAmount() const
{
    for (const ManagedTransactionLineItemObject *record : transactionLineItems()) {
        if (selectedObjectsContains(record->destinationEnvelope(), true))
            return record->amount();
    }
    return Decimal();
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
    return selection ? selection->selectedProxiedObjects() : QList<ManagedCorvalenObject *>{};
}

QList<ManagedEnvelopeObject *> ManagedTransactionObject::selectedEnvelopes() const
{
    QList<ManagedEnvelopeObject *> result;
    for (ManagedCorvalenObject *object : selectionSet()) {
        if (auto *single = dynamic_cast<ManagedEnvelopeObject *>(object)) {
            result.append(single);
        } else if (auto *owner = dynamic_cast<ManagedPaymentSourceObject *>(object)) {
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
    const bool holds = object && selected.contains(const_cast<ManagedCorvalenObject *>(object));
    return holds && (!onlyThis || selected.size() == 1);
}

Decimal ManagedTransactionObject::directedAmount() const
{
    const QList<ManagedEnvelopeObject *> selected = selectedEnvelopes();
    const bool source = selected.contains(envelope());
    const bool destination = destinationEnvelope() && selected.contains(destinationEnvelope());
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

QVariant ManagedTransactionObject::value(const QString &key) const
{
    QVariant result;
    if (TransactionKeys::value(*this, key, result))
        return result;
    return ManagedCorvalenObject::value(key);
}

void ManagedTransactionObject::setValue(const QVariant &value, const QString &key)
{
    if (!TransactionKeys::setValue(*this, value, key))
        ManagedCorvalenObject::setValue(value, key);
}

// ---- lifecycle ----

void ManagedTransactionObject::awakeFromInsert()
{
    ManagedCorvalenObject::awakeFromInsert();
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
        setPrimitive(ClearedKey, QVariant::fromValue(qint64(1)));
    const int kind = type();
    if ((kind == Charge || kind == Interest || kind == CashbackBonus) &&
        UserDefaults::standard().boolValue(AutoClearChargesSetting))
        setPrimitive(ClearedKey, QVariant::fromValue(qint64(1)));
    setPrimitive(LoadedKey, true);
    m_isApplied = true;
}
