/*
 * Brings a debt to life and keeps its derived values current while its line items change. A new
 * debt gets a first line item and a default account; a loaded one has missing values filled in,
 * starts observing its line items and queues a settling step for later. That step refreshes the
 * upcoming amount and moves the due date of a paid-off debt past today. Changes heard from line
 * items are passed on as changes of the debt's own keys.
 */
#include "finance/ManagedDebtObject.h"

#include "finance/ManagedAccountObject.h"
#include "finance/ManagedLineItem.h"
#include "foundation/ApplicationServices.h"
#include "foundation/DataModel.h"
#include "foundation/DocumentServices.h"
#include "foundation/repeat/RepeatRule.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/store/ObjectContext.h"

namespace {

constexpr int EveryMonth = 2;

} // namespace

// ---- observing line items ----

void ManagedDebtObject::startObserving(ManagedCorvalenObject *object)
{
    // The observer check keeps a second call from registering twice. Objects in a report context
    // are not observed at all.
    if (!object || inReportObjectContext() || object->observer() == this)
        return;
    ManagedPaymentSourceObject::startObserving(object);
    observeObject(object, {QStringLiteral("balance"), QStringLiteral("adjustingBalance"), OrderKey.name(),
                           QStringLiteral("minimumFee"), ArchivedKey.name()});
}

void ManagedDebtObject::stopObserving(ManagedCorvalenObject *object)
{
    if (!object || inReportObjectContext() || object->observer() != this)
        return;
    // Undoes startObserving in reverse order: the key observations go first, then the base class
    // lets go of the object.
    stopObservingObject(object);
    ManagedPaymentSourceObject::stopObserving(object);
}

void ManagedDebtObject::observeValueForKeyPath(const QString &keyPath, Observable *object,
                                               const ValueChange &change)
{
    if (dynamic_cast<ManagedLineItem *>(object)) {
        // The debt's balance is its line items' sum: who shows it must hear of theirs.
        if (keyPath == u"balance" || keyPath == AdjustingBalanceKey)
            updateValueForKeys({EnvelopesKey, AdjustingBalanceKey});
        else
            updateValueForKey(EnvelopesKey);
        refreshUpcomingAmount();
        return;
    }
    ManagedPaymentSourceObject::observeValueForKeyPath(keyPath, object, change);
}

// ---- inserting and loading ----

void ManagedDebtObject::setDefaultOrder()
{
    ManagedPaymentSourceObject::setDefaultOrder();
    if (context()) {
        if (auto *lineItem =
                dynamic_cast<ManagedLineItem *>(context()->insertNewObject(DataModel::LineItem))) {
            // The line item joins the debt before its own defaults are set, so those defaults can
            // already depend on its owner.
            addEnvelopesObject(lineItem);
            lineItem->setDefaultOrder();
        }
    }
    setAccount(ManagedAccountObject::defaultAccountInContext(context()));
}

void ManagedDebtObject::awakeFromInsert()
{
    ManagedPaymentSourceObject::awakeFromInsert();
    m_canRefreshUpcomingAmount = true;
}

// Repairs stored values through setPrimitive, so the work done by setters such as setRepeatRule is
// not triggered by loading. The repeat rule is corrected before the base class sets itself up,
// which therefore sees the monthly rule.
void ManagedDebtObject::setUpFetched()
{
    // A debt always comes due again: one stored as never repeating is due monthly.
    if (repeatRule() == RepeatRule::Never)
        setPrimitive(RepeatRuleKey, QVariant::fromValue(qint64(EveryMonth)));
    ManagedPaymentSourceObject::setUpFetched();
    if (isMissing(EscrowAmountKey))
        setPrimitive(EscrowAmountKey, QVariant::fromValue(Decimal()));
    if (isMissing(IsRevolvingKey))
        setPrimitive(IsRevolvingKey, false);
    if (isMissing(BillingPeriodKey))
        setPrimitive(BillingPeriodKey, QVariant::fromValue(Decimal(1)));
    if (isMissing(GracePeriodsKey))
        setPrimitive(GracePeriodsKey, QVariant::fromValue(qint64(0)));
    // Reset on each load whatever was stored, unlike the values above, which are filled only when
    // missing.
    setPrimitive(AmountToEndOfMonthKey, QVariant::fromValue(Decimal()));
    m_canRefreshUpcomingAmount = true;
    for (ManagedLineItem *item : envelopes())
        startObserving(item);
    if (context()) {
        // Only the serial and the id are captured, since a pointer to the debt or its context
        // could be dangling when the call runs.
        const uint64_t serial = context()->serial();
        const ObjectId id = objectId();
        MainThread::performAfter(0, [serial, id] { settleAfterLoad(serial, id); });
    }
}

void ManagedDebtObject::settleAfterLoad(uint64_t contextSerial, const ObjectId &id)
{
    // Found again by id in the document's context, so a document closed meanwhile is left alone.
    ApplicationServices *services = ApplicationServices::shared();
    DocumentServices *owner = services ? services->documentForContextSerial(contextSerial) : nullptr;
    ObjectContext *objects = owner ? owner->managedObjectContext() : nullptr;
    auto *debt = objects ? dynamic_cast<ManagedDebtObject *>(objects->objectWithId(id)) : nullptr;
    if (!debt)
        return;
    // A report run may be copying these objects on a worker at this moment.
    ObjectContext::Locker locker(*objects);
    debt->refreshUpcomingAmount();
    // Only an unarchived debt with a balance of exactly zero is moved on; one that still owes
    // keeps its past due date.
    if (debt->archived() || !debt->balance().isZero())
        return;
    const QDate today = Clock::today();
    // Stops once the date is invalid, lies after today or no longer moves, which would otherwise
    // loop forever. A monthly debt due 5 March, loaded on 20 April, steps to 5 April and then 5
    // May.
    for (QDate previous;
         debt->nextDate().isValid() && debt->nextDate() <= today && debt->nextDate() != previous;) {
        previous = debt->nextDate();
        debt->advanceToNextDate();
    }
}
