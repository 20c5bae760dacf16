// The pop-ups' option lists and the filters the ledger and the lists are bound to.
#include "document/CorvalenDocument.h"

#include "document/TransactionSearch.h"
#include "platform/Clock.h"

void CorvalenDocument::setPaymentPlanFilter(int filter)
{
    // The code is stored before the rebuild because updatePaymentPlanFilter takes no argument and
    // reads this member. No range check is made here; the value goes to TransactionSearch as
    // given.
    m_paymentPlanFilter = filter;
    updatePaymentPlanFilter();
}

const Predicate &CorvalenDocument::currentTransactionsPredicate()
{
    // Null means the filter was never built. The rebuild goes through the setter, so a first read
    // also emits predicateChanged; a later read only returns the stored filter.
    if (m_currentTransactionsPredicate.isNull())
        updateTransactionFilter();
    return m_currentTransactionsPredicate;
}

QStringList CorvalenDocument::compounding() const
{
    // Order matters here: a stored 1 means "annually" and 3 means "continuously", so a text
    // inserted before the end would change what existing files say.
    return {QStringLiteral("monthly"), QStringLiteral("annually"), QStringLiteral("daily"),
            QStringLiteral("continuously")};
}

QStringList CorvalenDocument::compositions() const
{
    return {QStringLiteral("sum of"), QStringLiteral("lesser of"), QStringLiteral("greater of")};
}

QStringList CorvalenDocument::ordering() const
{
    return {QStringLiteral("lowest interest rate first"), QStringLiteral("greatest interest rate first"),
            QStringLiteral("lowest balance first"), QStringLiteral("greatest balance first"),
            QStringLiteral("user defined")};
}

const Predicate &CorvalenDocument::archivedItemsPredicate()
{
    // This default is filled in without a signal, unlike the two other lazily built filters, whose
    // first read goes through their setters.
    if (m_archivedItemsPredicate.isNull())
        m_archivedItemsPredicate = unarchivedItemsPredicate();
    return m_archivedItemsPredicate;
}

void CorvalenDocument::setArchivedItemsPredicate(const Predicate &predicate)
{
    m_archivedItemsPredicate = predicate;
    // One stored filter answers to two binding names, so both are announced. The member is
    // assigned first, so a listener that reads it back during the signal gets the new filter.
    emit predicateChanged(QStringLiteral("unarchivedItemsPredicate"));
    emit predicateChanged(QStringLiteral("archivedItemsPredicate"));
}

void CorvalenDocument::setArchivedItemsPredicateToValue(int value)
{
    const QVariant stored = m_metadata.value(QStringLiteral("archivedItemsFilter"));
    // A matching stored value is not enough to stop here: with 1 stored and the filter still null,
    // returning would leave archivedItemsPredicate to fall back to unarchived items only. isValid
    // matters too, since a missing value converts to 0 and would pass for a stored 0.
    if (stored.isValid() && stored.toInt() == value && !m_archivedItemsPredicate.isNull())
        return;
    m_metadata.setValue(value, QStringLiteral("archivedItemsFilter"));
    // For 1 the result is archived == 0 or archived == 1; for 0, 2 or any other value it stays
    // archived == 0.
    Predicate predicate = unarchivedItemsPredicate();
    if (value == 1)
        predicate =
            predicate || Predicate::compare(QStringLiteral("archived"), Predicate::Operator::Equal, 1);
    setArchivedItemsPredicate(predicate);
}

Predicate CorvalenDocument::unarchivedItemsPredicate()
{
    static thread_local const Predicate unarchived =
        Predicate::compare(QStringLiteral("archived"), Predicate::Operator::Equal, 0);
    return unarchived;
}

const Predicate &CorvalenDocument::futureTransactionsPredicate()
{
    if (m_futureTransactionsPredicate.isNull())
        updatePaymentPlanFilter();
    return m_futureTransactionsPredicate;
}

void CorvalenDocument::setFutureTransactionsPredicate(const Predicate &predicate)
{
    m_futureTransactionsPredicate = predicate;
    emit predicateChanged(QStringLiteral("futureTransactionsPredicate"));
}

void CorvalenDocument::setCurrentTransactionsPredicate(const Predicate &predicate)
{
    m_currentTransactionsPredicate = predicate;
    emit predicateChanged(QStringLiteral("currentTransactionsPredicate"));
}

void CorvalenDocument::updatePaymentPlanFilter()
{
    const QString search = m_metadata.value(QStringLiteral("paymentPlanSearchFilter")).toString();
    // The plan code comes from the member, the search text from the metadata. Today's date is read
    // at each rebuild, and the getter does not rebuild a filter it already holds.
    setFutureTransactionsPredicate(
        TransactionSearch::futureTransactionsPredicate(m_paymentPlanFilter, search, Clock::today()));
}

void CorvalenDocument::updateTransactionFilter()
{
    setCurrentTransactionsPredicate(TransactionSearch::currentTransactionsPredicate(
        m_metadata.dateFilterDictionaryForKey(QStringLiteral("transactionFilter")), Clock::today()));
}
