/*
 * Replaces a document's future transactions with those of a finished run. Each report row is first
 * turned into dictionaries of creation keys; then the old transactions are deleted, the new ones
 * created and the result saved, all in a cloned context. The main thread afterwards merges that
 * save into the document's own context and records the plan in the metadata. Failures travel as
 * exceptions, and the document's refreshing flag is raised before the work and lowered on both
 * outcomes.
 */
#include "finance/plans/PlanSaver.h"

#include "finance/TransactionTypes.h"
#include "finance/plans/PlanSaverObjects.h"
#include "finance/plans/ReportRow.h"
#include "finance/plans/ReportRowSeries.h"
#include "foundation/DataModel.h"
#include "foundation/DocumentServices.h"
#include "foundation/ProgressRecorder.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/Exception.h"
#include "platform/MainThread.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ObjectContext.h"
#include "platform/store/Predicate.h"

#include <QHash>
#include <memory>

namespace {

const QString PlanSaveException = QStringLiteral("PaymentPlanSaveException");

// Row keys read here.
const QString EntityKey = QStringLiteral("entity");
const QString NameLookupKey = QStringLiteral("nameLookup");
const QString DateKey = QStringLiteral("date");
const QString UnmappedEventDateKey = QStringLiteral("unmappedEventDate");
const QString AmountKey = QStringLiteral("amount");
const QString InterestKey = QStringLiteral("interest");
const QString InterestDictionaryKey = QStringLiteral("interestDictionary");

QVariant objectValue(ManagedObject *object)
{
    return QVariant::fromValue(object);
}

ManagedObject *objectOf(const QVariant &value)
{
    return value.value<ManagedObject *>();
}

// Takes a Decimal as it is and reads anything else through its text. Text that does not parse
// gives a default Decimal rather than an error.
Decimal decimalOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    return Decimal::fromString(value.toString()).value_or(Decimal());
}

// Climbs from the object's entity through its parents, so an object of a derived entity also
// counts as the kind asked for. A null object is of no kind.
bool isKind(const ManagedObject *object, const QString &entityName)
{
    for (const EntityDescription *entity = object ? object->entity() : nullptr; entity;
         entity = entity->parent())
        if (entity->name() == entityName)
            return true;
    return false;
}

// Each name is looked up once per save.
class CachingObjects : public PlanSaverObjects
{
public:
    explicit CachingObjects(PlanSaverObjects &inner) : m_inner(inner) {}

    ManagedObject *retrieveEntity(const QString &entityName, const QString &name,
                                  ObjectContext &context) override
    {
        // Names are kept per entity, so an income and an expense with the same name do not
        // collide. A null result reads the same as a missing entry, so a name that found nothing
        // is asked for again.
        QHash<QString, ManagedObject *> &table = m_found[entityName];
        if (ManagedObject *known = table.value(name))
            return known;
        ManagedObject *found = m_inner.retrieveEntity(entityName, name, context);
        table.insert(name, found);
        return found;
    }
    ManagedObject *primaryEnvelope(ManagedObject *source) override { return m_inner.primaryEnvelope(source); }
    ManagedObject *paymentEnvelope(ManagedObject *debt) override { return m_inner.paymentEnvelope(debt); }
    ManagedObject *envelopeWithName(ManagedObject *debt, const QString &name) override
    {
        return m_inner.envelopeWithName(debt, name);
    }
    ManagedObject *envelopeWithKey(ManagedObject *debt, const QString &key) override
    {
        return m_inner.envelopeWithKey(debt, key);
    }
    QString transactionEventName(ManagedObject *creator) override
    {
        return m_inner.transactionEventName(creator);
    }
    ManagedObject *createTransaction(const QVariantMap &keys, ObjectContext &context, Error *error) override
    {
        return m_inner.createTransaction(keys, context, error);
    }

private:
    PlanSaverObjects &m_inner;
    // The key does not include the context, and the pointers belong to the context they were
    // fetched from, so one instance must serve a single context, as it does in writePlan().
    QHash<QString, QHash<QString, ManagedObject *>> m_found;
};

// Builds the creation keys of one row's transactions.
class RowConverter
{
public:
    RowConverter(const ReportRowSeries &rows, qsizetype row, ObjectContext &context,
                 PlanSaverObjects &objects)
        : m_rows(rows), m_row(row), m_context(context), m_objects(objects)
    {
    }

    // Picks the conversion by the row's entity. A row of any other entity gives an empty list and
    // so writes nothing. m_made is never cleared, so a converter is good for one call.
    QList<QVariantMap> convert()
    {
        const QString entity = value(EntityKey).toString();
        if (entity == DataModel::Account)
            account();
        else if (entity == DataModel::Transfer)
            transfer();
        else if (entity == DataModel::Income)
            income();
        else if (entity == DataModel::Expense)
            expense();
        else if (entity == DataModel::Debt)
            debt();
        return m_made;
    }

private:
    QVariant value(const QString &key) const { return m_rows.rowValue(m_row, key); }
    bool flag(const char *key) const { return value(QString::fromLatin1(key)).toBool(); }

    ManagedObject *named(const QString &entity)
    {
        return m_objects.retrieveEntity(entity, value(NameLookupKey).toString(), m_context);
    }

    // An envelope the row needs but its object lacks fails the save before anything is deleted,
    // rather than leaving a transaction that belongs nowhere.
    ManagedObject *required(ManagedObject *envelope, const QString &what, const ManagedObject *owner)
    {
        // The message names the owner, or the row's own lookup name when there is no owner to ask.
        if (!envelope)
            throw Exception(PlanSaveException,
                            QStringLiteral("%1 has no %2")
                                .arg(owner ? owner->value(QStringLiteral("name")).toString()
                                           : value(NameLookupKey).toString(),
                                     what));
        return envelope;
    }

    ManagedObject *primaryOf(ManagedObject *source)
    {
        return required(m_objects.primaryEnvelope(source), QStringLiteral("primary envelope"), source);
    }

    // Appends one transaction's keys and returns them for further additions. The reference points
    // into m_made, so it must not be used after the next make(), whose append may move the list.
    // The date comes from the row's date and the event date from its unmapped one, so a payment
    // moved to a pay day keeps both.
    QVariantMap &make(TransactionType type, ManagedObject *envelope, ManagedObject *destination,
                      ManagedObject *creator, const QString &name, const Decimal &amount)
    {
        QVariantMap keys{{"future", true},
                         {"fromPaymentPlan", true},
                         {"type", TransactionTypes::stored(type)},
                         {"envelope", objectValue(envelope)},
                         {"creator", objectValue(creator)},
                         {"name", name},
                         {"amount", QVariant::fromValue(amount)},
                         {"originalAmount", QVariant::fromValue(amount)},
                         {"date", value(DateKey)},
                         {"eventDate", value(UnmappedEventDateKey)}};
        if (destination)
            keys.insert(QStringLiteral("destinationEnvelope"), objectValue(destination));
        m_made.append(keys);
        return m_made.last();
    }

    void account()
    {
        const Decimal interest = decimalOf(value(InterestKey));
        const Decimal fee = decimalOf(value(AmountKey));
        // Returning before the lookups means that a row with nothing to write cannot fail for want
        // of a primary envelope. Interest of -3 with no fee stops here; interest of -3 with a fee
        // of 5 goes on and makes only the withdrawal of 5.
        if (interest.sign() <= 0 && fee.sign() <= 0)
            return;
        ManagedObject *account = named(DataModel::Account);
        ManagedObject *budget = primaryOf(account);
        // Overdraft interest (negative) makes no transaction.
        if (interest.sign() > 0)
            make(TransactionType::Deposit, budget, nullptr, account, QStringLiteral("Interest accrued"),
                 interest);
        if (fee.sign() > 0)
            make(TransactionType::Withdrawal, budget, nullptr, account, QStringLiteral("Maintenance fee"),
                 fee);
    }

    void transfer()
    {
        // The deposit row of the same transfer is its other half.
        if (!flag("isTransferWithdrawal"))
            return;
        ManagedObject *transfer = named(DataModel::Transfer);
        ManagedObject *from = primaryOf(objectOf(transfer->value(QStringLiteral("fromAccount"))));
        ManagedObject *to = primaryOf(objectOf(transfer->value(QStringLiteral("toAccount"))));
        // A single transaction holds both ends, the source as its envelope and the target as its
        // destination, so converting both rows would move the money twice.
        make(TransactionType::Transfer, from, to, transfer, m_objects.transactionEventName(transfer),
             decimalOf(value(AmountKey)));
    }

    void income()
    {
        // The primary budget's reserve row moves no money.
        if (flag("isNotational"))
            return;
        const Decimal amount = decimalOf(value(AmountKey));
        // Plain income is a deposit into the primary envelope of the income's account.
        if (!flag("isFunding")) {
            ManagedObject *income = named(DataModel::Income);
            make(TransactionType::Deposit, primaryOf(objectOf(income->value(QStringLiteral("account")))),
                 nullptr, income, m_objects.transactionEventName(income), amount);
            return;
        }
        // For a funding row the lookup name is that of a funding source, not of an income. The
        // money moves out of the primary envelope of the income's account into the source's
        // budget, so it is a transfer and not a second deposit. The income is the creator, while
        // the event name comes from the source.
        ManagedObject *source = named(DataModel::FundingSource);
        ManagedObject *income = required(objectOf(source->value(QStringLiteral("income"))), "income", source);
        ManagedObject *budget =
            required(objectOf(source->value(QStringLiteral("envelope"))), "budget", source);
        make(TransactionType::Transfer, primaryOf(objectOf(income->value(QStringLiteral("account")))), budget,
             income, m_objects.transactionEventName(source), amount);
    }

    void expense()
    {
        ManagedObject *expense = named(DataModel::Expense);
        ManagedObject *source =
            required(objectOf(expense->value(QStringLiteral("paymentSource"))), "payment source", expense);
        // Paying from an account, or from an entity derived from it, withdraws money; any other
        // payment source is charged.
        const TransactionType type =
            isKind(source, DataModel::Account) ? TransactionType::Withdrawal : TransactionType::Charge;
        make(type, primaryOf(source), nullptr, expense, m_objects.transactionEventName(expense),
             decimalOf(value(AmountKey)));
    }

    void debt()
    {
        ManagedObject *debt = named(DataModel::Debt);
        // One interest transaction per line item, found by the row's key for it: line items that
        // share a name each keep their own interest.
        for (const LineItemInterest &entry : ReportRow::interestFromVariant(value(InterestDictionaryKey))) {
            ManagedObject *lineItem =
                entry.lineItem.isEmpty() ? nullptr : m_objects.envelopeWithKey(debt, entry.lineItem);
            // Reached when the entry has no key and also when its key matches nothing. Only the
            // name is left to go by then, so entries sharing a name get the same line item.
            if (!lineItem)
                lineItem = m_objects.envelopeWithName(debt, entry.name);
            // Interest for a line item that cannot be found is passed over without failing the
            // save, unlike a missing paying account or payment envelope. The test is for zero, not
            // for sign, so a negative amount is written too.
            if (!entry.amount.isZero() && lineItem)
                make(TransactionType::Interest, lineItem, nullptr, debt, QStringLiteral("Interest accrued"),
                     entry.amount);
        }
        ManagedObject *paying = required(objectOf(debt->value(QStringLiteral("account"))),
                                         QStringLiteral("paying account"), debt);
        ManagedObject *lineItem =
            required(m_objects.paymentEnvelope(debt), QStringLiteral("payment envelope"), debt);
        // A payment of zero is still written: the ledger shows the due date.
        QVariantMap &payment =
            make(TransactionType::Payment, primaryOf(paying), lineItem, debt,
                 QStringLiteral("Payment for %1").arg(debt->value(QStringLiteral("name")).toString()),
                 decimalOf(value(AmountKey)));
        // Each pair is the transaction's key, then the row's key it is read from; the two differ
        // for the minimum and the annual fee.
        const std::pair<const char *, const char *> extras[] = {{"minimumAmount", "minimumFee"},
                                                                {"escrowAmount", "escrowAmount"},
                                                                {"annualFeeAmount", "additionalFees"}};
        for (const auto &[key, rowKey] : extras) {
            const QVariant extra = value(QString::fromLatin1(rowKey));
            // A value the row lacks adds no key, while a zero the row does hold is copied.
            if (extra.isValid())
                payment.insert(QString::fromLatin1(key), extra);
        }
    }

    const ReportRowSeries &m_rows;
    qsizetype m_row;
    ObjectContext &m_context;
    PlanSaverObjects &m_objects;
    QList<QVariantMap> m_made;
};

// Runs the function at once on the main thread. From another thread it is handed over without
// waiting, so whatever it captures must still be alive when it runs later.
void onMainThread(std::function<void()> fn)
{
    if (MainThread::isMainThread())
        fn();
    else
        MainThread::perform(std::move(fn), false);
}

void postProgress(ProgressRecorder *recorder, float step)
{
    // The recorder is optional. It is captured as a bare pointer and must outlive the queued
    // progress calls.
    if (recorder)
        onMainThread([recorder, step] { recorder->recordPlanChangeProgress(step); });
}

// Every future transaction goes: the plan's own and any the user left unapplied, as the ledger's
// plan deletion does.
QList<ManagedObject *> futureTransactions(ObjectContext &context)
{
    return context.fetch(DataModel::Transaction,
                         Predicate::compare(QStringLiteral("future"), Predicate::Operator::Equal, true));
}

} // namespace

// Only builds the keys; no transaction is created here. Raises PaymentPlanSaveException when an
// object the row depends on lacks a needed envelope or account.
QList<QVariantMap> PlanSaver::transactionsForRow(const ReportRowSeries &rows, qsizetype row,
                                                 ObjectContext &context, PlanSaverObjects &objects)
{
    return RowConverter(rows, row, context, objects).convert();
}

PlanSaver::Written PlanSaver::writePlan(DocumentServices &document, const Run &run,
                                        ProgressRecorder *recorder, PlanSaverObjects &objects)
{
    ObjectContext *main = document.managedObjectContext();
    // The clone lasts only for this call, so what the document needs afterwards has to leave
    // through Written. A missing main context and a failed clone end in the same exception.
    const std::unique_ptr<ObjectContext> work = main ? main->cloneForReport() : nullptr;
    if (!work)
        throw Exception(PlanSaveException, QStringLiteral("The document has nothing to save the plan into"));
    return writePlan(*work, run, recorder, objects);
}

PlanSaver::Written PlanSaver::writePlan(ObjectContext &copy, const Run &run, ProgressRecorder *recorder,
                                        PlanSaverObjects &objects)
{
    if (!run.rows)
        throw Exception(PlanSaveException, QStringLiteral("There is no run to save as the plan"));
    ObjectContext *work = &copy;
    // Held until the function returns, so the lookups, deletions, creations and save happen under
    // one lock.
    ObjectContext::Locker locked(*work);

    // Every row's objects are found before the old plan is touched.
    CachingObjects lookups(objects);
    // Keeps each row's keys apart so that the second pass can report progress row by row. They
    // hold pointers to objects found through this context and are to be used with it alone.
    QList<QList<QVariantMap>> planned;
    const qsizetype rowCount = run.rows->rowCount();
    planned.reserve(rowCount);
    for (qsizetype row = 0; row < rowCount; ++row)
        planned.append(transactionsForRow(*run.rows, row, *work, lookups));

    Written written;
    // The new transactions are marked future as well, so this fetch has to come before any is
    // created; later it would match them too and they would be deleted with the old plan.
    const QList<ManagedObject *> old = futureTransactions(*work);
    written.deleted = int(old.size());
    // Each deletion and each row is one equal step: 4 old transactions and 6 rows give 0.1 each,
    // adding up to about 1. The lower bound of 1 avoids dividing by zero when there are neither.
    const float step = float(1.0 / std::max<qsizetype>(1, rowCount + written.deleted));
    for (ManagedObject *transaction : old) {
        work->deleteObject(transaction);
        postProgress(recorder, step);
    }
    work->processPendingChanges();

    for (qsizetype row = 0; row < rowCount; ++row) {
        postProgress(recorder, step);
        for (const QVariantMap &keys : planned[row]) {
            Error error;
            // Throwing here leaves before save() is reached, so a plan with a transaction missing
            // is not saved.
            if (!objects.createTransaction(keys, *work, &error))
                throw Exception(PlanSaveException,
                                error ? error.localizedDescription()
                                      : QStringLiteral("A plan transaction could not be made"));
            // Counts transactions, not rows: a debt row can add several and a notational income
            // row none.
            ++written.created;
        }
        // Counting from row + 1 keeps the first row from triggering a batch on its own. A last,
        // incomplete batch is left to the save.
        if ((row + 1) % PendingChangesBatch == 0)
            work->processPendingChanges();
    }

    Error error;
    // Fills written.saved as well, which adoptPlan() needs to bring the main context up to date.
    if (!work->save(&error, &written.saved))
        throw Exception(PlanSaveException, error.localizedDescription(),
                        {{QStringLiteral("error"), error.code()}});
    return written;
}

// Must run on the main thread after a successful writePlan(). It does not read run.rows, which
// createTransactionsForDocument() has already set to null.
void PlanSaver::adoptPlan(DocumentServices &document, const Run &run, const Written &written)
{
    // Merged before the metadata changes, so the new plan is not announced while the main context
    // still lacks its transactions.
    if (ObjectContext *main = document.managedObjectContext())
        main->mergeChangesFromSave(written.saved);
    document.lockMetadata();
    document.setMetadataValue(run.plan, PaymentPlanKey);
    document.setMetadataValue(run.parameters, PaymentPlanParametersKey);
    document.setMetadataValue(Clock::nowUtc(), PaymentPlanDateKey);
    // A run without a pay-off date, or without an interest total below, passes an invalid
    // QVariant; skipping the call would leave the previous plan's figure beside the new plan.
    document.setMetadataValue(run.outtaDebtOnDate ? QVariant(*run.outtaDebtOnDate) : QVariant(),
                              PaymentPlanPayOffDateKey);
    document.setMetadataValue(run.totalInterestPaid ? QVariant::fromValue(*run.totalInterestPaid)
                                                    : QVariant(),
                              PaymentPlanTotalInterestPaidKey);
    document.setMetadataValue(false, UpgradedPlanWarningKey);
    document.unlockMetadata();
    // The flags change last, once the transactions and metadata are both in place.
    document.setPaymentPlanMayBeDirty(false);
    document.setRefreshingPaymentPlan(false);
}

// May be called from any thread. Away from the main thread it can return before adoptPlan() has
// run, so the result says what was saved, not that the document already shows it.
PlanSaver::Written PlanSaver::createTransactionsForDocument(DocumentServices &document, const Run &run,
                                                            ProgressRecorder *recorder,
                                                            PlanSaverObjects &objects)
{
    DocumentServices *target = &document;
    onMainThread([target] { target->setRefreshingPaymentPlan(true); });
    Written written;
    try {
        written = writePlan(document, run, recorder, objects);
    } catch (...) {
        // adoptPlan() is not reached on a failure, so the flag is lowered here before the
        // exception goes on to the caller.
        onMainThread([target] { target->setRefreshingPaymentPlan(false); });
        throw;
    }
    // The rows are the caller's and may be gone by the time the main thread takes the plan in.
    Run adopted = run;
    adopted.rows = nullptr;
    // The run and the result are captured by copy, but the document by pointer, so it must live
    // until the main thread has run this.
    onMainThread([target, adopted, written] { adoptPlan(*target, adopted, written); });
    return written;
}
