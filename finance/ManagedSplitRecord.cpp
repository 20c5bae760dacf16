/*
 * Keeps split amounts and the totals of their owners in step, in both directions. A new amount is
 * stored by setAmount, which has the owner sum its splits again; when the owner is itself a split,
 * the sum goes through setValue and the key table back into setAmount, so the change climbs level
 * by level to the transaction. Downwards, a newly inserted split waits for the run loop and then
 * takes its owner's amount if it is the only split. Adding and removing splits register each other
 * as undo steps.
 */
#include "finance/ManagedSplitRecord.h"

#include "finance/ManagedTransactionObject.h"
#include "finance/TransactionRecord.h"
#include "finance/TransactionValues.h"
#include "finance/UndoGroup.h"
#include "foundation/DataModel.h"
#include "platform/UndoManager.h"
#include "platform/store/ObjectContext.h"

#include <QSet>
#include <QTimer>

namespace {

// Splits waiting for their first turn of the run loop; one that goes away first is taken out, so
// the deferred call never reaches a dead object.
QSet<const ManagedSplitRecord *> &waitingToLearn()
{
    // One set per thread: a timer fires on the thread that started it, so the deferred call looks
    // in the same set that awakeFromInsert filled.
    thread_local QSet<const ManagedSplitRecord *> waiting;
    return waiting;
}

UndoManager *undoManagerOf(const ManagedObject &object)
{
    return object.context() ? object.context()->undoManager() : nullptr;
}

void registerInverse(const ManagedObject &object, std::function<void()> inverse)
{
    if (UndoManager *manager = undoManagerOf(object); manager && manager->isUndoRegistrationEnabled())
        manager->registerUndo(std::move(inverse));
}

} // namespace

ManagedSplitRecord::~ManagedSplitRecord()
{
    waitingToLearn().remove(this);
}

QString ManagedSplitRecord::entityName()
{
    return DataModel::SplitRecord;
}

ManagedTransactionObject *ManagedSplitRecord::parent() const
{
    return toOneOf<ManagedTransactionObject>(ParentKey);
}

void ManagedSplitRecord::setParent(ManagedTransactionObject *transaction)
{
    setToOneOf(ParentKey, transaction);
}

ManagedSplitRecord *ManagedSplitRecord::splitParent() const
{
    return toOneOf<ManagedSplitRecord>(SplitParentKey);
}

void ManagedSplitRecord::setSplitParent(ManagedSplitRecord *split)
{
    setToOneOf(SplitParentKey, split);
}

QList<ManagedSplitRecord *> ManagedSplitRecord::splits() const
{
    return toManyOf<ManagedSplitRecord>(SplitsKey);
}

// The transaction wins if both links are set; null means the split is not attached yet.
ManagedCorvalenObject *ManagedSplitRecord::immediateParent() const
{
    if (ManagedTransactionObject *transaction = parent())
        return transaction;
    return splitParent();
}

QString ManagedSplitRecord::defaultName() const
{
    return parent() ? QStringLiteral("Split Record") : QStringLiteral("Subsplit Record");
}

int ManagedSplitRecord::suggestOrder() const
{
    const ManagedCorvalenObject *owner = immediateParent();
    // The owner may be a transaction or a split, so the index of "splits" is looked up in the
    // owner's own entity, not in this one's.
    return owner ? nextOrderAmong(owner->toMany(owner->entity()->relationshipIndex(SplitsKey)).toList()) : 0;
}

void ManagedSplitRecord::setAmount(const Decimal &newAmount)
{
    // The amount is stored before the owners are told, because they read it back through amount()
    // when they sum their splits.
    setDecimal(AmountKey, newAmount);
    if (ManagedTransactionObject *transaction = parent())
        transaction->learnFromChildren();
    if (ManagedSplitRecord *split = splitParent())
        split->learnFromChildren();
}

void ManagedSplitRecord::learnFromParent()
{
    const ManagedCorvalenObject *owner = immediateParent();
    if (!owner)
        return;
    const QList<ManagedObject *> siblings =
        owner->toMany(owner->entity()->relationshipIndex(SplitsKey)).toList();
    // Only a lone split takes the whole amount. With a second split present, copying 100 from the
    // owner would push the owner's sum above 100.
    if (siblings.size() == 1 && siblings.first() == this)
        setAmount(owner->value(AmountKey).value<Decimal>());
}

void ManagedSplitRecord::learnFromChildren()
{
    Decimal total;
    for (const ManagedSplitRecord *part : splits())
        total = total + part->amount();
    // Written by key and not with setDecimal, so the sum passes through setAmount and reaches the
    // next owner up. Parts of 30 and 20 make this split 50, and its own owner then sums again.
    setValue(QVariant::fromValue(total), AmountKey);
}

void ManagedSplitRecord::addSplitsObject(ManagedSplitRecord *split)
{
    if (!split)
        return;
    UndoGroup group(undoManagerOf(*this));
    addObjectToMany(relationshipIndex(SplitsKey), split);
    // The inverse calls the opposite method, which registers this one in turn; that is how an
    // undone step can be redone.
    registerInverse(*this, [this, split] { removeSplitsObject(split); });
}

void ManagedSplitRecord::removeSplitsObject(ManagedSplitRecord *split)
{
    if (!split)
        return;
    UndoGroup group(undoManagerOf(*this));
    removeObjectFromMany(relationshipIndex(SplitsKey), split);
    // Runs after the split has left the relationship, so the sum no longer counts it.
    learnFromChildren();
    registerInverse(*this, [this, split] { addSplitsObject(split); });
}

bool ManagedSplitRecord::validateAmount(QVariant &value, Error *error)
{
    const Decimal proposed = TransactionValues::decimalFrom(value).value_or(Decimal());
    value = QVariant::fromValue(proposed);
    const ManagedTransactionObject *transaction = parent();
    // Tests the transaction's total as it would be with the proposed amount in place of the stored
    // one. With a total of 100 and a stored 40, proposing -70 gives 100 - 70 - 40 = -10 and is
    // refused. A sub-split has no transaction of its own and passes.
    if (transaction && transaction->amount() + proposed - amount() < Decimal()) {
        if (error)
            *error = TransactionValues::validationError(QStringLiteral("Fell short of minimum"), this);
        return false;
    }
    return true;
}

bool ManagedSplitRecord::validateValue(QVariant &value, const QString &key, Error *error)
{
    if (key == AmountKey.name())
        return ManagedCorvalenObject::validateValue(value, key, error) && validateAmount(value, error);
    return ManagedCorvalenObject::validateValue(value, key, error);
}

const KeyTable<ManagedSplitRecord> &ManagedSplitRecord::keyTable()
{
    using S = ManagedSplitRecord;
    // The amount has only a write entry here: a keyed write must run setAmount so that the owners
    // follow. A value that cannot be read as a decimal is stored as zero.
    static const KeyTable<S> table{
        {AmountKey.name(), nullptr,
         [](S &s, const QVariant &v) { s.setAmount(TransactionValues::decimalFrom(v).value_or(Decimal())); },
         false},
    };
    return table;
}

void ManagedSplitRecord::setValue(const QVariant &value, const QString &key)
{
    if (!keyTable().write(*this, value, key))
        ManagedCorvalenObject::setValue(value, key);
}

QString ManagedSplitRecord::qifString() const
{
    const ManagedTransactionObject *transaction = parent();
    // A sub-split has no direct transaction and is therefore written with its stored sign.
    return qifString(transaction && transaction->outgoingEvent());
}

QString ManagedSplitRecord::qifString(bool negate) const
{
    const Decimal written = negate ? Decimal() - amount() : amount();
    return QStringLiteral("S%1\n$%2\n").arg(TransactionRecord::qifField(name()), written.toString());
}

void ManagedSplitRecord::awakeFromInsert()
{
    ManagedCorvalenObject::awakeFromInsert();
    // The caller links the new split to its parent right after inserting it; it learns the
    // parent's amount once that is done.
    waitingToLearn().insert(this);
    QTimer::singleShot(0, [this] {
        // remove() is true only while the split is still waiting, so the members are not touched
        // once the destructor has taken it out.
        if (waitingToLearn().remove(this))
            learnFromParent();
    });
}
